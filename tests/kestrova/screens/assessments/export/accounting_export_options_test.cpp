/*
 * Checks the option panels for exporting to accounting services: the options they report, the pick
 * lists they fetch and the delayed customer search. SetUp loads the seeded integrations before
 * make() builds a panel, and each report from that panel is appended to reports_. The clock is
 * fake, so a search runs only when a test moves time on and asks the debouncer. Held replies let a
 * test decide in which order answers arrive.
 */
#include "kestrova/screens/assessments/export/accounting_export_options.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "tests/kestrova/screens/assessments/export/export_test_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

class AccountingExportOptionsTest : public testsupport::ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    seedIntegrations();
    loadIntegrations();
    host_ = new QWidget(&window());
    host_->setWindowFlag(Qt::Window);
    host_->resize(520, 420);
    host_->show();
  }
  void TearDown() override {
    // The panels are children of the host and are deleted with it, before the base class tears
    // down what they use.
    delete host_;
    ExportTest::TearDown();
  }
  // Works for panel types built from a container, a report callback and a parent. The returned
  // pointer belongs to host_, so callers do not delete it.
  template <typename Panel>
  Panel* make() {
    auto* panel = new Panel(container(), [this](ExportOptions options) { reports_ << options; }, host_);
    panel->resize(500, 400);
    panel->show();
    return panel;
  }
  // Types into the customer field as the user does.
  static void type(AccountingExportOptions* panel, const QString& text) {
    // Key clicks raise textEdited, which setText() does not. They add to what is in the field, so
    // a test clears it before typing a new search.
    panel->searchField()->setFocus();
    QTest::keyClicks(panel->searchField(), text);
  }
  // Moves the fake clock past the debounce and runs the search when it is due.
  bool runSearch(AccountingExportOptions* panel) {
    clock_.advanceMilliseconds(500);
    return panel->searchDebouncer().runIfDue();
  }
  size_t searches(const std::string& path) { return standin().requests("POST", path).size(); }

  QWidget* host_ = nullptr;
  QList<ExportOptions> reports_;
};

TEST_F(AccountingExportOptionsTest, XeroReportsItsDefaultsOnceBeforeItsPickListsArrive) {
  // Both lists are held back, so the first report can only come from the defaults and not from the
  // lists.
  standin().injectFault(standin::FaultKind::Hold, "GET", "/go-api/integrations/xero/account-codes");
  standin().injectFault(standin::FaultKind::Hold, "GET", "/go-api/integrations/xero/tax-rates");
  auto* panel = make<XeroExportOptions>();
  ASSERT_TRUE(waitUntil([&] { return reports_.size() == 1 && standin().heldCount() == 2; }));
  const ExportOptions defaults{{"contactId", "c-1002"}, {"accountCode", "270"}, {"taxType", "OUTPUT"}};
  EXPECT_EQ(reports_.front(), defaults);
  EXPECT_TRUE(panel->accountEntries().isEmpty());
  EXPECT_TRUE(panel->isLoading());
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return panel->pickListsLoaded(); }));
  EXPECT_FALSE(panel->isLoading());
  EXPECT_EQ(panel->accountBox()->currentText(), QStringLiteral("270 - Insurance Repairs"));
  EXPECT_EQ(panel->taxBox()->currentText(), QStringLiteral("GST on Income (10.0%)"));
  EXPECT_EQ(panel->taxBox()->itemText(2), QStringLiteral("Sales Tax (12.5%)"));
  // The lists' arrival selects the matching entries but adds no second report.
  EXPECT_EQ(reports_.size(), 1);
  // A pick-list choice reports the whole set.
  panel->accountBox()->setCurrentIndex(0);
  // QComboBox raises activated only for a user's choice, not for setCurrentIndex(), so the signal
  // is sent by hand.
  emit panel->accountBox()->activated(0);
  ASSERT_EQ(reports_.size(), 2);
  EXPECT_EQ(reports_.last().value(QStringLiteral("accountCode")).toString(), QStringLiteral("200"));
  EXPECT_EQ(reports_.last().value(QStringLiteral("contactId")).toString(), QStringLiteral("c-1002"));
}

TEST_F(AccountingExportOptionsTest, APickListAnswering500StaysEmptyWithoutAMessage) {
  standin().injectStatus("GET", "/go-api/integrations/myob/tax-codes", 500, R"({"detail": "down"})");
  auto* panel = make<MyobExportOptions>();
  ASSERT_TRUE(waitUntil([&] { return panel->pickListsLoaded(); }));
  // Only the failed list is empty. The account list still gets its three entries, and loading
  // counts as finished.
  EXPECT_EQ(panel->taxBox()->count(), 0);
  EXPECT_EQ(panel->accountBox()->count(), 3);
  EXPECT_EQ(panel->accountBox()->itemText(2), QStringLiteral("Other Income"));
  EXPECT_TRUE(toasts_.isEmpty());
  // Without defaults MYOB reports an empty set at once; grouping comes and goes.
  ASSERT_EQ(reports_.size(), 1);
  EXPECT_TRUE(reports_.front().isEmpty());
  panel->groupBox()->setCurrentIndex(2);
  emit panel->groupBox()->activated(2);
  EXPECT_EQ(reports_.last(), (ExportOptions{{"groupBy", "damageType"}}));
  // The first entry means no grouping: the key is removed from the options, not reported with an
  // empty value.
  panel->groupBox()->setCurrentIndex(0);
  emit panel->groupBox()->activated(0);
  EXPECT_TRUE(reports_.last().isEmpty());
}

TEST_F(AccountingExportOptionsTest, TheCustomerSearchSendsOneRequestAfterThePauseWithTheTextAsTyped) {
  const std::string path = "/go-api/integrations/quickbooks/customers/search";
  // Takes the stored record, switches it on and puts it back. SetUp has already loaded the
  // integrations, so they are loaded again for the change to be seen.
  standin().store().put("integration-instances", "demo-quickbooks",
                        [&] {
                          Json doc = *standin().store().get("integration-instances", "demo-quickbooks");
                          doc["isEnabled"] = true;
                          return doc;
                        }());
  loadIntegrations();
  auto* panel = make<QuickBooksExportOptions>();
  ASSERT_TRUE(waitUntil([&] { return panel->pickListsLoaded(); }));
  type(panel, QStringLiteral(" Bay "));
  // One millisecond short of the 500 ms pause nothing is due, and no request has gone out.
  clock_.advanceMilliseconds(499);
  EXPECT_FALSE(panel->searchDebouncer().runIfDue());
  EXPECT_EQ(searches(path), 0u);
  ASSERT_TRUE(runSearch(panel));
  ASSERT_TRUE(waitUntil([&] { return panel->searchesApplied() == 1; }));
  const auto sent = standin().requests("POST", path);
  ASSERT_EQ(sent.size(), 1u);
  // The blanks around the word are sent along untrimmed.
  EXPECT_EQ(Json::parse(sent.front().body), (Json{{"query", " Bay "}}));
  ASSERT_EQ(panel->searchResults().size(), 1);
  EXPECT_EQ(panel->searchResults().front().text, QStringLiteral("Bayside Strata Management"));
  panel->chooseSearchResult(0);
  EXPECT_EQ(reports_.last().value(QStringLiteral("customerId")).toString(), QStringLiteral("58"));
  // Emptying the field keeps the chosen customer.
  panel->searchField()->clear();
  // clear() changes the text without raising textEdited, so the signal is sent by hand to act as
  // the user's own deletion.
  emit panel->searchField()->textEdited(QString());
  EXPECT_EQ(panel->options().value(QStringLiteral("customerId")).toString(), QStringLiteral("58"));

  // Blanks send nothing and empty the results.
  type(panel, QStringLiteral("   "));
  // The search does fall due and runs, but the count stays at the one request made earlier.
  ASSERT_TRUE(runSearch(panel));
  settle();
  EXPECT_EQ(searches(path), 1u);
  EXPECT_TRUE(panel->searchResults().isEmpty());
}

TEST_F(AccountingExportOptionsTest, AnOlderSearchReplyArrivingLastIsDropped) {
  const std::string path = "/go-api/integrations/xero/contacts/search";
  auto* panel = make<XeroExportOptions>();
  ASSERT_TRUE(waitUntil([&] { return panel->pickListsLoaded(); }));
  standin().injectFault(standin::FaultKind::Hold, "POST", path);
  type(panel, QStringLiteral("Harbour"));
  ASSERT_TRUE(runSearch(panel));
  // The first search has to be caught by the hold before the second is typed. Otherwise the hold
  // could catch the newer request instead.
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  panel->searchField()->clear();
  type(panel, QStringLiteral("Baker"));
  ASSERT_TRUE(runSearch(panel));
  ASSERT_TRUE(waitUntil([&] { return panel->searchesApplied() == 1; }));
  standin().releaseHeld();
  // Waiting for two ended searches shows that the old reply was really processed. The applied
  // count staying at 1 then means it was dropped, not merely late.
  ASSERT_TRUE(waitUntil([&] { return panel->searchesEnded() == 2; }));
  ASSERT_EQ(panel->searchResults().size(), 1);
  EXPECT_EQ(panel->searchResults().front().text, QStringLiteral("Baker Family Trust"));
  EXPECT_EQ(panel->searchesApplied(), 1);
}

}  // namespace
