/*
 * Drives a searchable drop-down through its box, sheet and search field, then checks the value,
 * the shown text, the loader's calls and the reported changes. The fixture's loader filters an
 * in-memory list and records each query with its offset, which tells a fresh search from a request
 * for a next page. Rows come from a coroutine, so a test waits for the expected row count before
 * it touches a row. The sheet pointer is null while the drop-down is closed, and the tests use
 * that to tell open from closed.
 */
#include "kestrova/widgets/searchable_dropdown.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <utility>
#include <vector>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "tests/kestrova/widgets/screenshot_support.h"
#include "tests/support/run_sync.h"

using kestrova::SearchableDropdown;
using testsupport::waitUntil;

namespace {

class SearchableDropdownTest : public ::testing::Test {
 protected:
  // The theme manager is shared by the whole process, so a fixed light theme is applied before
  // anything is shown; otherwise the look would depend on the test that ran before.
  void SetUp() override {
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    window_.resize(900, 700);
    window_.show();
  }

  // A drop-down over `names`, searched by a case-blind part of the name, 50 to a page. Each row
  // is a label whose "selected" property tells whether the drop-down marked it as chosen.
  std::unique_ptr<SearchableDropdown<QString>> make(QStringList names) {
    SearchableDropdown<QString>::Options options;
    options.label = QStringLiteral("Property");
    options.hint = QStringLiteral("Select a property");
    // The names are copied into the loader, but the fixture is captured by pointer: a drop-down
    // must be gone before the fixture is.
    options.loader = [this, names](QString query, int offset) -> QCoro::Task<QList<QString>> {
      // Recorded before filtering, so a search that finds nothing still counts as a call.
      calls_.emplace_back(query, offset);
      QStringList found;
      for (const QString& name : names) {
        if (name.contains(query, Qt::CaseInsensitive)) found << name;
      }
      // With 120 matches, offset 50 gives entries 50 to 99 and offset 100 the last 20; an offset
      // past the end gives an empty page.
      co_return QList<QString>(found.mid(offset, 50));
    };
    options.itemLabel = [](const QString& name) { return name; };
    options.itemBuilder = [](const QString& name, bool selected) -> QWidget* {
      auto* row = new QLabel(name);
      row->setFixedHeight(32);
      row->setProperty("selected", selected);
      return row;
    };
    // The window is the Qt parent, yet the caller owns the result. Deleting it first is fine, as a
    // QWidget takes itself out of its parent; the window must not go first, or both would delete
    // it.
    auto dropdown = std::make_unique<SearchableDropdown<QString>>(options, &window_);
    dropdown->setOnChanged([this](const QString& name) { changes_ << name; });
    dropdown->show();
    return dropdown;
  }

  // The built label is looked up as a descendant, because the sheet's row is a widget around it
  // and not the label itself.
  static QString rowText(kestrova::DropdownSheet& sheet, size_t i) {
    return sheet.rows().at(i)->findChild<QLabel*>()->text();
  }
  static bool rowSelected(kestrova::DropdownSheet& sheet, size_t i) {
    return sheet.rows().at(i)->findChild<QLabel*>()->property("selected").toBool();
  }

  QWidget window_;
  // Query and offset of each loader call, in order.
  std::vector<std::pair<QString, int>> calls_;
  QStringList changes_;
};

}  // namespace

TEST_F(SearchableDropdownTest, AChosenRowBecomesTheValueAndEveryOpeningSearchesAfresh) {
  auto d = make({"Harbour House", "Hill Farm", "Quay Loft"});
  EXPECT_EQ(d->shownText(), QStringLiteral("Select a property"));

  // The sheet must exist right after the click, while its rows may come later; hence a plain check
  // first and a wait after it.
  QTest::mouseClick(d->box(), Qt::LeftButton);
  ASSERT_TRUE(d->sheet());
  ASSERT_TRUE(waitUntil([&] { return d->sheet()->rows().size() == 3; }));
  EXPECT_FALSE(d->sheet()->showsSpinnerRow()) << "a short page is the last";
  EXPECT_EQ(rowText(*d->sheet(), 1), QStringLiteral("Hill Farm"));
  QCoreApplication::processEvents();
  widgettest::grab(*d->sheet(), "searchable_dropdown_sheet");

  QTest::mouseClick(d->sheet()->rows()[1], Qt::LeftButton);
  EXPECT_FALSE(d->sheet());
  EXPECT_EQ(d->value(), std::optional<QString>("Hill Farm"));
  EXPECT_EQ(d->shownText(), QStringLiteral("Hill Farm"));
  EXPECT_EQ(changes_, QStringList{"Hill Farm"});

  // Reopened with the keyboard: the empty query again, the chosen row marked.
  d->box()->setFocus();
  QTest::keyClick(d->box(), Qt::Key_Return);
  ASSERT_TRUE(d->sheet());
  ASSERT_TRUE(waitUntil([&] { return d->sheet()->rows().size() == 3; }));
  // Comparing the whole list also shows that choosing a row started no load of its own.
  EXPECT_EQ(calls_, (std::vector<std::pair<QString, int>>{{"", 0}, {"", 0}}));
  EXPECT_FALSE(rowSelected(*d->sheet(), 0));
  EXPECT_TRUE(rowSelected(*d->sheet(), 1));

  // The search key searches at once; nothing found shows the empty state.
  QTest::keyClicks(d->sheet()->searchField(), "h");
  QTest::keyClick(d->sheet()->searchField(), Qt::Key_Return);
  // "h" is found in Harbour House and Hill Farm but not in Quay Loft, hence two rows.
  ASSERT_TRUE(waitUntil([&] { return d->sheet()->rows().size() == 2; }));
  EXPECT_EQ(calls_.back(), (std::pair<QString, int>("h", 0)));
  QTest::keyClicks(d->sheet()->searchField(), "zz");
  QTest::keyClick(d->sheet()->searchField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return d->sheet()->showsEmptyState(); }));
  EXPECT_TRUE(d->sheet()->rows().empty());

  // Closing keeps the value and reports no change.
  d->sheet()->closeButton()->click();
  EXPECT_FALSE(d->sheet());
  EXPECT_EQ(d->value(), std::optional<QString>("Hill Farm"));
  EXPECT_EQ(changes_.size(), 1);
}

TEST_F(SearchableDropdownTest, ScrollingToTheEndLoadsTheNextPageAndADisabledFieldStaysClosed) {
  QStringList names;
  for (int i = 0; i < 120; ++i) names << QStringLiteral("Unit %1").arg(i);
  auto d = make(names);
  QTest::mouseClick(d->box(), Qt::LeftButton);
  ASSERT_TRUE(d->sheet());
  ASSERT_TRUE(waitUntil([&] { return d->sheet()->rows().size() == 50; }));
  EXPECT_TRUE(d->sheet()->showsSpinnerRow());
  // Laid out and shown, the full page loads nothing more until it is scrolled (the view reacts
  // to its scroll range as it changes).
  QScrollBar* bar = d->sheet()->results()->verticalScrollBar();
  // Before layout the scroll range is 0 to 0, and setting the bar to its maximum would then scroll
  // nothing.
  ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
  // One more turn of the event loop gives an unwanted load the chance to start, so the count below
  // means something.
  testsupport::nextTurn();
  EXPECT_EQ(calls_.size(), 1u);
  bar->setValue(bar->maximum());
  ASSERT_TRUE(waitUntil([&] { return d->sheet()->rows().size() == 100; }));
  EXPECT_EQ(calls_.back(), (std::pair<QString, int>("", 50)));
  d->sheet()->reject();

  d->setFieldEnabled(false);
  // Taken after the sheet is closed, so the mouse and keyboard attempts are measured against a
  // settled count.
  const size_t loads = calls_.size();
  QTest::mouseClick(d->box(), Qt::LeftButton);
  d->box()->setFocus();
  QTest::keyClick(d->box(), Qt::Key_Space);
  EXPECT_FALSE(d->sheet());
  EXPECT_EQ(calls_.size(), loads);
}
