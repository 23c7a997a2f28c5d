#include "kestrova/services/shared/searchable_dropdown_controller.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <map>
#include <QCoroTimer>
#include <utility>
#include <vector>

#include "tests/support/fake_clock.h"
#include "tests/support/run_sync.h"

using kestrova::SearchableDropdownController;
using testsupport::waitUntil;

namespace {

// A service-like catalogue: `total` items per query named "<query>-<n>", answered after a delay
// that the test sets per query.
struct Catalogue {
  int total = 120;
  std::map<QString, int> delayMs;
  std::vector<std::pair<QString, int>> calls;
  int answers = 0;  // calls that have handed back their page or failure
  bool fail = false;

  SearchableDropdownController<QString>::Loader loader() {
    return [this](QString query, int offset) -> QCoro::Task<QList<QString>> {
      calls.emplace_back(query, offset);
      const int delay = delayMs.count(query) ? delayMs[query] : 0;
      const bool failing = fail;
      const int count = total;
      QTimer timer;
      timer.setSingleShot(true);
      timer.start(delay);
      co_await timer;
      ++answers;
      if (failing) throw brenk::Error(QStringLiteral("catalogue offline"));
      QList<QString> page;
      for (int i = offset; i < std::min(count, offset + 50); ++i) page << query + QStringLiteral("-%1").arg(i);
      co_return QList<QString>(page);
    };
  }
};

class SearchableDropdownControllerTest : public ::testing::Test {
 protected:
  std::unique_ptr<SearchableDropdownController<QString>> make() {
    SearchableDropdownController<QString>::Options options;
    options.debounce.clock = &clock_;
    options.debounce.useTimer = false;
    auto controller = std::make_unique<SearchableDropdownController<QString>>(catalogue_.loader(), options);
    controller->setOnError([this](const QString& text) { errors_ << text; });
    return controller;
  }
  bool settle(SearchableDropdownController<QString>& c) {
    return waitUntil([&] { return !c.loading(); });
  }

  testsupport::FakeClock clock_;
  Catalogue catalogue_;
  QStringList errors_;
};

}  // namespace

TEST_F(SearchableDropdownControllerTest, ScrollingPastEightyPercentLoadsTheNextPageUntilAShortPage) {
  auto c = make();
  c->reset();
  c->loadFirstPageIfEmpty();
  ASSERT_TRUE(settle(*c));
  EXPECT_EQ(c->items().size(), 50);
  EXPECT_TRUE(c->hasMore());

  c->scrolled(79, 100);  // below 80 %: nothing
  EXPECT_FALSE(c->loading());
  c->scrolled(80, 100);
  EXPECT_TRUE(c->loading());
  c->scrolled(95, 100);  // one page at a time
  ASSERT_TRUE(settle(*c));
  c->scrolled(100, 100);
  ASSERT_TRUE(settle(*c));

  // 50 + 50 + 20: the short page ends the list; further scrolling asks for nothing.
  EXPECT_EQ(c->items().size(), 120);
  EXPECT_EQ(c->offset(), 120);
  EXPECT_FALSE(c->hasMore());
  c->scrolled(100, 100);
  EXPECT_FALSE(c->loading());
  const std::vector<std::pair<QString, int>> expected{{"", 0}, {"", 50}, {"", 100}};
  EXPECT_EQ(catalogue_.calls, expected);
  EXPECT_EQ(c->items().back(), QStringLiteral("-119"));
}

TEST_F(SearchableDropdownControllerTest, TypingWaitsFiveHundredMillisecondsAfterTheLastEdit) {
  auto c = make();
  c->reset();
  c->loadFirstPageIfEmpty();
  ASSERT_TRUE(settle(*c));
  catalogue_.calls.clear();

  c->searchChanged(QStringLiteral("r"));
  clock_.advanceMilliseconds(300);
  EXPECT_FALSE(c->runDueSearch());
  c->searchChanged(QStringLiteral("ro"));  // restarts the wait
  clock_.advanceMilliseconds(499);
  EXPECT_FALSE(c->runDueSearch());
  EXPECT_TRUE(catalogue_.calls.empty());
  clock_.advanceMilliseconds(1);
  EXPECT_TRUE(c->runDueSearch());
  ASSERT_TRUE(settle(*c));
  const std::vector<std::pair<QString, int>> once{{"ro", 0}};
  EXPECT_EQ(catalogue_.calls, once);
  EXPECT_EQ(c->currentQuery(), QStringLiteral("ro"));

  // Typing and erasing back to the searched text: the search runs but asks for nothing.
  c->searchChanged(QStringLiteral("roo"));
  clock_.advanceMilliseconds(200);
  c->searchChanged(QStringLiteral("ro"));
  clock_.advanceMilliseconds(500);
  EXPECT_TRUE(c->runDueSearch());
  EXPECT_EQ(catalogue_.calls, once);

  // The search key runs at once and drops the pending wait.
  c->searchChanged(QStringLiteral("x"));
  c->searchSubmitted(QStringLiteral("slate"));
  EXPECT_FALSE(c->searchPending());
  ASSERT_TRUE(settle(*c));
  EXPECT_EQ(catalogue_.calls.back(), std::make_pair(QStringLiteral("slate"), 0));
}

TEST_F(SearchableDropdownControllerTest, APageOfAnEarlierQueryIsDroppedAndTheCurrentQueryLoadsAfterIt) {
  catalogue_.delayMs[QString()] = 200;
  auto c = make();
  c->reset();
  c->loadFirstPageIfEmpty();
  ASSERT_TRUE(c->loading());
  c->searchSubmitted(QStringLiteral("tile"));  // while the first page is still on its way
  EXPECT_TRUE(c->items().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return !c->loading() && !c->items().isEmpty(); }));

  const std::vector<std::pair<QString, int>> expected{{"", 0}, {"tile", 0}};
  EXPECT_EQ(catalogue_.calls, expected);
  ASSERT_EQ(c->items().size(), 50);
  for (const QString& item : c->items()) EXPECT_TRUE(item.startsWith(QStringLiteral("tile-"))) << item.toStdString();
  EXPECT_EQ(c->offset(), 50);

  // Reopening starts over with the empty query; a page still due for "tile" is dropped.
  catalogue_.delayMs[QStringLiteral("tile")] = 200;
  c->scrolled(100, 100);
  c->reset();
  EXPECT_TRUE(c->items().isEmpty());
  EXPECT_EQ(c->currentQuery(), QString());
  ASSERT_TRUE(waitUntil([&] { return !c->loading() && !c->items().isEmpty(); }));
  for (const QString& item : c->items()) EXPECT_TRUE(item.startsWith(QStringLiteral("-"))) << item.toStdString();
}

TEST_F(SearchableDropdownControllerTest, AFailingPageReportsTheErrorAndKeepsWhatWasLoaded) {
  auto c = make();
  c->reset();
  catalogue_.fail = true;
  c->loadFirstPageIfEmpty();
  ASSERT_TRUE(settle(*c));
  EXPECT_TRUE(c->items().isEmpty());
  EXPECT_EQ(errors_, QStringList{QStringLiteral("Error loading items: Exception: catalogue offline")});
  // Another try is possible: the flag was cleared.
  catalogue_.fail = false;
  c->loadFirstPageIfEmpty();
  ASSERT_TRUE(settle(*c));
  EXPECT_EQ(c->items().size(), 50);
}

TEST_F(SearchableDropdownControllerTest, AControllerDestroyedMidLoadIgnoresThePage) {
  catalogue_.delayMs[QString()] = 50;
  int changes = 0;
  {
    auto c = make();
    c->setOnChanged([&] { ++changes; });
    c->reset();
    c->loadFirstPageIfEmpty();
  }
  const int before = changes;
  // The page is handed back to a controller that is gone; what it would do with it comes at once.
  ASSERT_TRUE(waitUntil([&] { return catalogue_.answers == 1; }));
  testsupport::nextTurn();
  EXPECT_EQ(changes, before);
  EXPECT_EQ(catalogue_.calls.size(), 1u);
}
