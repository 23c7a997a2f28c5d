#include "kestrova/screens/settings/tabs/rate_book_tab.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QToolButton>

#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/user_files_providers.h"
#include "tests/kestrova/screens/settings/settings_test_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

TEST(RateBookTexts, PagingAndPrices) {
  EXPECT_EQ(rateBookShowingText(0, 50, 120), QStringLiteral("Showing 1\u201350 of 120"));
  EXPECT_EQ(rateBookShowingText(2, 20, 120), QStringLiteral("Showing 101\u2013120 of 120"));
  EXPECT_EQ(rateBookShowingText(0, 0, 0), QStringLiteral("Showing 1\u20131 of 0"));
  const std::pair<qint64, int> pages[] = {{0, 1}, {50, 1}, {51, 2}, {120, 3}, {49950, 999}, {60000, 999}};
  for (const auto& [total, count] : pages) EXPECT_EQ(rateBookPageCount(total), count) << total;
  EXPECT_EQ(rateBookPrice(12.5), QStringLiteral("$12.50"));
  EXPECT_EQ(rateBookPrice(std::nullopt), QStringLiteral("\u2014"));
}

class RateBookTabTest : public testsupport::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    signInToDashboard();
  }
  void TearDown() override {
    tab_.reset();
    SettingsTest::TearDown();
  }
  void putProducts(int count, const std::string& owner = "user:u-ann", const std::string& prefix = "p") {
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Item %03d", i + 1);
      Json p{{"id", prefix + std::to_string(i + 1)}, {"name", name}, {"price", 10 + i * 0.5}, {"category", "Roofing"},
             {"owner", owner}};
      if (i % 2 == 0) p["brand"] = "Stramit";
      standin().store().put("user-products", p["id"].get<std::string>(), p);
    }
  }
  std::vector<standin::RecordedRequest> loads() { return standin().requests("GET", "/go-api/user-products"); }
  RateBookTab* open(int width = 1280, const QString& scope = QStringLiteral("user"), bool canWrite = true) {
    tab_ = std::make_unique<RateBookTab>(container(), scope, canWrite, nullptr);
    tab_->resize(width, 900);
    tab_->show();
    EXPECT_TRUE(waitUntil([&] { return !tab_->isLoading(); }));
    settle();
    return tab_.get();
  }
  // Waits for the next load to end and gives its query.
  std::string nextQuery(std::size_t before) {
    EXPECT_TRUE(waitUntil([&] { return loads().size() > before && !tab_->isLoading(); }));
    settle();
    return loads().empty() ? std::string() : loads().back().query;
  }
  QString label(const QString& name) {
    auto* l = shownChild<QLabel>(tab_.get(), name);
    return l ? l->text() : QString();
  }
  std::unique_ptr<RateBookTab> tab_;
};

TEST_F(RateBookTabTest, PagesOfFiftyWithTheirRangeAndTheLastPageStopsTheNextButton) {
  putProducts(120);
  RateBookTab* tab = open();
  EXPECT_EQ(loads().front().query, "offset=0&limit=50&sort_by=name&sort_dir=asc&scope=user");
  EXPECT_EQ(tab->findChildren<QWidget*>(QStringLiteral("rateBookRow")).size(), 50);
  EXPECT_EQ(label(QStringLiteral("rateBookShowing")), QStringLiteral("Showing 1\u201350 of 120"));
  EXPECT_EQ(label(QStringLiteral("rateBookPage")), QStringLiteral("Page 1 of 3"));
  EXPECT_FALSE(shownChild<QToolButton>(tab, QStringLiteral("rateBookPrevious"))->isEnabled());
  // A missing brand shows a dash, the price two decimals.
  EXPECT_TRUE(showsText(tab, QStringLiteral("\u2014")));
  EXPECT_TRUE(showsText(tab, QStringLiteral("$10.50")));
  if (!qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR").isEmpty()) {
    tab->grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR") + QStringLiteral("/rate_book_1280_light.png"));
  }
  for (int page = 2; page <= 3; ++page) {
    const std::size_t before = loads().size();
    shownChild<QToolButton>(tab, QStringLiteral("rateBookNext"))->click();
    nextQuery(before);
  }
  EXPECT_EQ(loads().back().query, "offset=100&limit=50&sort_by=name&sort_dir=asc&scope=user");
  EXPECT_EQ(label(QStringLiteral("rateBookShowing")), QStringLiteral("Showing 101\u2013120 of 120"));
  EXPECT_EQ(label(QStringLiteral("rateBookPage")), QStringLiteral("Page 3 of 3"));
  EXPECT_FALSE(shownChild<QToolButton>(tab, QStringLiteral("rateBookNext"))->isEnabled());

  // The change counter reloads the same page.
  const std::size_t before = loads().size();
  raiseChangeCounter(container(), userProductsVersionProvider);
  EXPECT_EQ(nextQuery(before), "offset=100&limit=50&sort_by=name&sort_dir=asc&scope=user");

  // A failed refresh keeps the rows under the error banner.
  standin().injectStatus("GET", "/go-api/user-products", 500, R"({"message":"down"})", -1);
  const std::size_t failing = loads().size();
  shownChild<QToolButton>(tab, QStringLiteral("rateBookRefresh"))->click();
  ASSERT_TRUE(waitUntil([&] { return loads().size() > failing && !tab->isLoading() && tab->errorMessage(); }));
  settle();
  EXPECT_TRUE(tab->errorMessage()->startsWith(QStringLiteral("Failed to load products: ")));
  EXPECT_TRUE(shownChild<QLabel>(tab, QStringLiteral("rateBookError")));
  EXPECT_EQ(tab->findChildren<QWidget*>(QStringLiteral("rateBookRow")).size(), 20);
  standin().clearFaults();
}

TEST_F(RateBookTabTest, HeaderClicksSortFromPageOneAndTheSearchWaitsForThePause) {
  putProducts(60);
  RateBookTab* tab = open();
  shownChild<QToolButton>(tab, QStringLiteral("rateBookNext"))->click();
  nextQuery(loads().size() - 1);
  struct Click {
    const char* key;
    const char* query;
  };
  const Click clicks[] = {
      {"name", "offset=0&limit=50&sort_by=name&sort_dir=desc&scope=user"},
      {"price", "offset=0&limit=50&sort_by=price&sort_dir=asc&scope=user"},
      {"price", "offset=0&limit=50&sort_by=price&sort_dir=desc&scope=user"},
  };
  for (const Click& c : clicks) {
    const std::size_t before = loads().size();
    shownChild<QPushButton>(tab, QStringLiteral("rateBookHeader_") + QString::fromLatin1(c.key))->click();
    EXPECT_EQ(nextQuery(before), c.query) << c.key;
  }
  EXPECT_TRUE(shownChild<QPushButton>(tab, QStringLiteral("rateBookHeader_price"))->text().endsWith(QStringLiteral("\u2193")));

  // Typing quickly: one request after the last key.
  const std::size_t before = loads().size();
  for (const char* text : {"I", "It", "Ite", "Item 00"}) {
    tab->searchField()->setText(QString::fromLatin1(text));
    clock_->advanceMilliseconds(100);
    EXPECT_FALSE(tab->runDueSearch());
  }
  clock_->advanceMilliseconds(200);
  EXPECT_TRUE(tab->runDueSearch());
  EXPECT_EQ(nextQuery(before), "offset=0&limit=50&sort_by=price&sort_dir=desc&q=Item%2000&scope=user");
  EXPECT_EQ(loads().size(), before + 1);
  EXPECT_EQ(tab->totalCount(), 9);
  tab->searchField()->clear();
  clock_->advanceMilliseconds(300);
  EXPECT_TRUE(tab->runDueSearch());
  EXPECT_EQ(nextQuery(before + 1), "offset=0&limit=50&sort_by=price&sort_dir=desc&scope=user");
}

TEST_F(RateBookTabTest, AUserWhoJoinsACompanyWhileShownIsResetAndReloaded) {
  putProducts(70);
  RateBookTab* tab = open();
  shownChild<QToolButton>(tab, QStringLiteral("rateBookNext"))->click();
  nextQuery(loads().size() - 1);
  ASSERT_EQ(tab->currentPage(), 1);
  shownChild<QCheckBox>(tab, QStringLiteral("rateBookRowSelect"))->setChecked(true);
  EXPECT_EQ(tab->selectedIds().size(), 1);
  const std::size_t before = loads().size();
  giveAnnCompany("USER");
  container().invalidate(companyRoleProvider);
  EXPECT_EQ(nextQuery(before), "offset=0&limit=50&sort_by=name&sort_dir=asc&scope=user");
  EXPECT_EQ(tab->currentPage(), 0);
  EXPECT_TRUE(tab->selectedIds().isEmpty());
}

TEST_F(RateBookTabTest, CardsBelowTabletWidthAndAnEmptyBook) {
  putProducts(3);
  useDarkTheme();
  RateBookTab* tab = open(500);
  resizeTo(500);
  tab->resize(500, 900);
  settle();
  EXPECT_TRUE(tab->showsCards());
  EXPECT_EQ(tab->findChildren<QWidget*>(QStringLiteral("rateBookCard")).size(), 3);
  EXPECT_TRUE(tab->findChildren<QWidget*>(QStringLiteral("rateBookRow")).isEmpty());
  const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) tab->grab().save(dir + QStringLiteral("/rate_book_cards_500_dark.png"));

  giveAnnCompany("USER");  // a company without products
  auto empty = std::make_unique<RateBookTab>(container(), QStringLiteral("company"), false, nullptr);
  empty->resize(900, 600);
  empty->show();
  ASSERT_TRUE(waitUntil([&] { return !empty->isLoading(); }));
  settle();
  EXPECT_TRUE(showsText(empty.get(), QStringLiteral("No products found")));
  EXPECT_TRUE(showsText(empty.get(), QStringLiteral("Only company owners and admins can modify company rates.")));
  EXPECT_FALSE(shownChild<QLabel>(empty.get(), QStringLiteral("rateBookShowing")));
}

}  // namespace
