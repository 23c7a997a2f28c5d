#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include "brenk_common/navigation/route_match.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/quotes/customer_quotes_tab.h"
#include "kestrova/screens/assessments/quotes/quote_requests_tab.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/shared/customer_quote_presentation.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/services/handlers/creation_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// Holds the parent window and the places where results are collected. The tabs are owned by the
// test bodies and end before window_, so a tab never outlives its parent here.
class QuoteTabsTest : public testsupport::CreationSessionTest {
 protected:
  void SetUp() override {
    CreationSessionTest::SetUp();
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    window_.resize(900, 700);
    window_.show();
    signInAnn();
    standin().store().put("assessments", "A", {{"id", "A"}, {"name", "Harbour House"}});
    assessment_ = brenk::Assessment(QStringLiteral("A"));
    assessment_.name = QStringLiteral("Harbour House");
    // The toast centre is shared by the whole process. With window_ as the context object the
    // connection ends together with the window, so later toasts do not call into a finished test.
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &window_,
            [this](ToastKind, const QString& text) { toasts_ << text; });
  }
  // Overwrites "id" and "assessment" in the given fields, so a test can leave them out and the
  // record still belongs to assessment A. It must run before the tab is opened to be part of the
  // first load.
  void putCustomerQuote(const std::string& id, Json fields) {
    fields["id"] = id;
    fields["assessment"] = {{"id", "A"}};
    standin().store().put("customer-quotes", id, fields);
  }
  // Stores the request and one contractor quote per contractor, since the counts in a row come
  // from those separate records. The first `submitted` of them are SUBMITTED and the rest OPEN:
  // with 3 and 2, Q2-c0 and Q2-c1 are submitted and Q2-c2 is open.
  void putQuoteRequest(const std::string& id, const std::string& title, const std::string& status,
                       int contractors, int submitted) {
    standin().store().put("quote-requests", id,
                          {{"id", id}, {"title", title}, {"status", status}, {"assessment", {{"id", "A"}}},
                           {"createdAt", "2025-03-01T10:00:00Z"}});
    for (int i = 0; i < contractors; ++i) {
      const std::string cq = id + "-c" + std::to_string(i);
      standin().store().put("contractor-quotes", cq,
                            {{"id", cq}, {"quoteRequest", {{"id", id}}}, {"contractorName", "Builder " + cq},
                             {"status", i < submitted ? "SUBMITTED" : "OPEN"}});
    }
  }
  // Builds either tab in the same way. The push callback is set before the tab is shown, and it
  // records the navigation instead of performing it, so the tab stays in place after a row is
  // clicked.
  template <typename Tab>
  std::unique_ptr<Tab> open() {
    auto tab = std::make_unique<Tab>(container(), assessment_, &window_);
    tab->setPush([this](const QString& location, std::any extra) {
      pushed_ = location;
      pushedExtra_ = std::move(extra);
    });
    tab->resize(800, 560);
    tab->show();
    return tab;
  }
  static QString textOf(QWidget* row, const char* name) {
    auto* label = row->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
  }
  // Presses a button of the confirmation the tab opened.
  bool answer(QWidget& tab, bool confirm) {
    // The dialog appears some time after the task has started, so this waits for it. Only a
    // visible dialog counts, because one answered earlier may still be a child of the tab. The
    // result is false when none shows up, and callers assert on that.
    ConfirmationDialog* dialog = nullptr;
    if (!waitUntil([&] {
          for (auto* shown : tab.findChildren<ConfirmationDialog*>()) {
            if (shown->isVisible()) dialog = shown;
          }
          return dialog != nullptr;
        })) {
      return false;
    }
    (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
    return true;
  }

  QWidget window_;
  brenk::Assessment assessment_;
  QString pushed_;
  std::any pushedExtra_;
  QStringList toasts_;
};

TEST_F(QuoteTabsTest, CustomerQuoteRowsShowCustomerRevisionAmountAndDeclineMark) {
  // Covers the full row: both name and e-mail, a later revision and an amount. The currency is in
  // lower case on purpose of the check below, where 1234.5 with "nzd" must read "$1,234.50",
  // grouped and filled up to two decimals.
  putCustomerQuote("C1", {{"title", "Roof repair"}, {"customerName", "Jane Smith"}, {"customerEmail", "jane@x.test"},
                          {"status", "SENT"}, {"revision", 2}, {"totalAmount", 1234.5}, {"currency", "nzd"},
                          {"createdAt", "2025-03-01T10:00:00Z"}});
  // Has no e-mail and no amount, so the customer line must be the bare name without a separator
  // and the amount label must be absent, not zero.
  putCustomerQuote("C2", {{"title", "Gutters"}, {"customerName", "Tom"}, {"status", "DECLINED"}, {"revision", 1},
                          {"declineReason", "Too dear"}, {"createdAt", "2025-03-01T10:00:00Z"}});
  // Carries a decline reason although it is ACCEPTED. The mark must follow the status and not the
  // mere presence of a reason.
  putCustomerQuote("C3", {{"title", "Fence"}, {"customerName", "Ana"}, {"status", "ACCEPTED"}, {"revision", 1},
                          {"declineReason", "left over"}, {"totalAmount", 1000}, {"currency", "EUR"},
                          {"createdAt", "2025-03-01T10:00:00Z"}});
  auto tab = open<CustomerQuotesTab>();
  // The rows are read by index below, so the test also expects them in the order C1, C2, C3. All
  // three have the same creation time.
  ASSERT_TRUE(waitUntil([&] { return tab->rows().size() == 3; }));
  auto* count = tab->findChild<QLabel*>(QStringLiteral("quoteTabCount"));
  ASSERT_TRUE(count);
  EXPECT_EQ(count->text(), QStringLiteral("3 customer quotes"));
  QWidget* sent = tab->rows()[0];
  EXPECT_EQ(textOf(sent, "customerQuoteCustomer"), QStringLiteral("Jane Smith · jane@x.test"));
  EXPECT_EQ(textOf(sent, "customerQuoteRevision"), QStringLiteral("Rev 2"));
  EXPECT_EQ(textOf(sent, "customerQuoteAmount"), QStringLiteral("$1,234.50"));
  EXPECT_EQ(sent->findChild<CustomerQuoteStatusPill*>()->label(), QStringLiteral("SENT"));
  QWidget* declined = tab->rows()[1];
  EXPECT_EQ(textOf(declined, "customerQuoteCustomer"), QStringLiteral("Tom"));
  EXPECT_EQ(textOf(declined, "customerQuoteAmount"), QStringLiteral("<none>"));
  EXPECT_TRUE(declined->findChild<QLabel*>(QStringLiteral("customerQuoteDeclineMark")));
  QWidget* accepted = tab->rows()[2];
  EXPECT_EQ(textOf(accepted, "customerQuoteAmount"), QString::fromUtf8("€1,000.00"));
  EXPECT_FALSE(accepted->findChild<QLabel*>(QStringLiteral("customerQuoteDeclineMark")))
      << "a reason on another status shows nothing";
  widgettest::grab(*tab, "customer_quotes_tab");

  // A click on the row itself must navigate to that quote's own page, so the path has to end in C2
  // and not in the id of another row.
  QTest::mouseClick(declined, Qt::LeftButton, {}, QPoint(40, 10));
  EXPECT_EQ(pushed_, QStringLiteral("/assessments/A/customer-quotes/C2"));
  // The pointer form of any_cast gives null on a wrong type instead of throwing, so the assertion
  // can report it. The extra hands over the summary and the assessment that the tab already holds.
  const auto* extra = std::any_cast<brenk::RouteExtraMap>(&pushedExtra_);
  ASSERT_TRUE(extra);
  EXPECT_EQ(std::any_cast<brenk::CustomerQuoteSummary>(extra->at("summary")).title, QStringLiteral("Gutters"));
  EXPECT_EQ(std::any_cast<brenk::Assessment>(extra->at("assessment")).id, QStringLiteral("A"));
}

TEST_F(QuoteTabsTest, CustomerQuotesEmptyAndErrorWithRetry) {
  // The fault is set before the tab opens, so the very first load fails and the error page is the
  // first thing shown.
  standin().injectStatus("GET", R"(/go-api/assessments/A/customer-quotes)", 500, R"({"error":"quotes offline"})", -1);
  auto tab = open<CustomerQuotesTab>();
  QPushButton* retry = nullptr;
  // The search result is assigned inside the condition, so the wait ends with the button already
  // in hand.
  ASSERT_TRUE(waitUntil([&] { return (retry = tab->findChild<QPushButton*>(QStringLiteral("customerQuotesRetry"))); }));
  auto* title = tab->findChild<QLabel*>(QStringLiteral("pageMessageTitle"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), QStringLiteral("Failed to load customer quotes"));
  // The fault has to go before the click, or the retry would fail in the same way. No quotes were
  // put, so a successful retry ends in the empty state with a count of 0.
  standin().clearFaults();
  retry->click();
  ASSERT_TRUE(waitUntil([&] { return tab->findChild<QWidget*>(QStringLiteral("customerQuotesEmpty")) != nullptr; }));
  EXPECT_EQ(tab->findChild<QLabel*>(QStringLiteral("quoteTabCount"))->text(), QStringLiteral("0 customer quotes"));
}

TEST_F(QuoteTabsTest, QuoteRequestRowsCountsAndMenus) {
  // One contractor checks the singular "contractor", and three check the plural. The differing
  // submitted numbers show that each row counts its own contractor quotes and not those of the
  // other request.
  putQuoteRequest("Q1", "Roof scope", "OPEN", 1, 0);
  putQuoteRequest("Q2", "Old fence", "CLOSED", 3, 2);
  auto tab = open<QuoteRequestsTab>();
  ASSERT_TRUE(waitUntil([&] { return tab->rows().size() == 2; }));
  EXPECT_EQ(tab->findChild<QLabel*>(QStringLiteral("quoteTabCount"))->text(), QStringLiteral("2 quote requests"));
  EXPECT_EQ(textOf(tab->rows()[0], "quoteRequestCounts"), QStringLiteral("1 contractor · 0 submitted"));
  EXPECT_EQ(textOf(tab->rows()[1], "quoteRequestCounts"), QStringLiteral("3 contractors · 2 submitted"));
  EXPECT_EQ(textOf(tab->rows()[1], "quoteRequestStatus"), QStringLiteral("CLOSED"));
  // Reads the action texts from the menu behind the row's button without opening it, as an open
  // popup menu would need its own event handling.
  auto menuTexts = [&](QWidget* row) {
    QStringList texts;
    for (QAction* a : row->findChild<QToolButton*>(QStringLiteral("quoteRequestActions"))->menu()->actions()) {
      texts << a->text();
    }
    return texts;
  };
  // Closing is offered for an open request only. One that is already closed can just be deleted.
  EXPECT_EQ(menuTexts(tab->rows()[0]), (QStringList{"Close", "Delete"}));
  EXPECT_EQ(menuTexts(tab->rows()[1]), (QStringList{"Delete"}));
  widgettest::grab(*tab, "quote_requests_tab");

  QTest::mouseClick(tab->rows()[0], Qt::LeftButton, {}, QPoint(40, 10));
  EXPECT_EQ(pushed_, QStringLiteral("/assessments/A/quotes/Q1"));
  const auto* extra = std::any_cast<brenk::RouteExtraMap>(&pushedExtra_);
  ASSERT_TRUE(extra);
  EXPECT_EQ(std::any_cast<brenk::QuoteRequestSummary>(extra->at("summary")).id, QStringLiteral("Q1"));
  EXPECT_EQ(std::any_cast<brenk::Assessment>(extra->at("assessment")).name, QStringLiteral("Harbour House"));
}

TEST_F(QuoteTabsTest, CloseAndDeleteAskFirstAndReport) {
  putQuoteRequest("Q1", "Roof scope", "OPEN", 1, 0);
  auto tab = open<QuoteRequestsTab>();
  ASSERT_TRUE(waitUntil([&] { return tab->rows().size() == 1; }));
  // The actions are called directly with a hand-made summary. The id decides which request is
  // addressed, so it has to match the stored record.
  brenk::QuoteRequestSummary q1;
  q1.id = QStringLiteral("Q1");
  q1.title = QStringLiteral("Roof scope");

  // Cancel, then a dismissed dialog: nothing is sent.
  const auto closing = testsupport::startTask(tab->closeRequest(q1));
  ASSERT_TRUE(answer(*tab, false));
  // Started after the first dialog was answered, so the visible dialog found below belongs to the
  // deletion.
  const auto deleting = testsupport::startTask(tab->deleteRequest(q1));
  ConfirmationDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (auto* shown : tab->findChildren<ConfirmationDialog*>()) {
      if (shown->isVisible()) dialog = shown;
    }
    return dialog != nullptr;
  }));
  // reject() is what Escape or closing the window leads to. It must count as a "no" just like the
  // cancel button.
  dialog->reject();
  // Both tasks must have ended before the checks below. Otherwise an empty request list could
  // simply mean that nothing had been sent yet.
  ASSERT_TRUE(waitUntil([&] { return closing->done && deleting->done; }));
  EXPECT_TRUE(sent("POST", "/go-api/quote-requests/Q1/close").empty());
  EXPECT_TRUE(sent("DELETE", "/go-api/quote-requests/Q1").empty());
  EXPECT_TRUE(toasts_.isEmpty());

  brenk::spawn(tab->closeRequest(q1));
  ASSERT_TRUE(answer(*tab, true));
  ASSERT_TRUE(waitUntil([&] { return toasts_.contains(QStringLiteral("Quote request closed")); }));
  EXPECT_EQ(sent("POST", "/go-api/quote-requests/Q1/close").size(), 1u);
  // The row changes only once the list shows the new state. The size is tested first, so rows()[0]
  // is not read while the list is empty during a reload.
  ASSERT_TRUE(waitUntil([&] {
    return tab->rows().size() == 1 && textOf(tab->rows()[0], "quoteRequestStatus") == QStringLiteral("CLOSED");
  }));

  standin().injectStatus("DELETE", R"(/go-api/quote-requests/Q1)", 500, R"({"error":"locked"})", -1);
  brenk::spawn(tab->deleteRequest(q1));
  ASSERT_TRUE(answer(*tab, true));
  // The first toast is the one about closing, so a count of two means that the failed deletion has
  // reported and that its text is toasts_[1].
  ASSERT_TRUE(waitUntil([&] { return toasts_.size() == 2; }));
  standin().clearFaults();
  EXPECT_TRUE(toasts_[1].startsWith(QStringLiteral("Failed to delete quote request: "))) << toasts_[1].toStdString();
  // The message shows the cause in plain words, without the prefix of the exception type.
  EXPECT_FALSE(toasts_[1].contains(QStringLiteral("Exception: ")));

  // The same deletion again, now without the fault. It shows that a failed attempt leaves the tab
  // able to try once more.
  brenk::spawn(tab->deleteRequest(q1));
  ASSERT_TRUE(answer(*tab, true));
  ASSERT_TRUE(waitUntil([&] { return toasts_.contains(QStringLiteral("Quote request deleted")); }));
  // The refused deletion counts as a request too, so at least two must have arrived: one that
  // failed and one that succeeded.
  EXPECT_GE(sent("DELETE", "/go-api/quote-requests/Q1").size(), 2u);
}

// Takes the tab away while its confirmation is still open and then confirms. The waiting task must
// end without touching the destroyed tab, sending the request or showing a toast.
TEST_F(QuoteTabsTest, NoToastWhenTheTabIsGoneBeforeTheAnswer) {
  putQuoteRequest("Q1", "Roof scope", "OPEN", 0, 0);
  auto tab = open<QuoteRequestsTab>();
  ASSERT_TRUE(waitUntil([&] { return tab->rows().size() == 1; }));
  EXPECT_EQ(textOf(tab->rows()[0], "quoteRequestCounts"), QStringLiteral("0 contractors · 0 submitted"));
  brenk::QuoteRequestSummary q1;
  q1.id = QStringLiteral("Q1");
  // The title is left empty to see how the dialog words it. The stored record still has its own
  // title, which the dialog must not fetch.
  q1.title = QString();
  const auto closing = testsupport::startTask(tab->closeRequest(q1));
  ConfirmationDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (auto* shown : tab->findChildren<ConfirmationDialog*>()) {
      if (shown->isVisible()) dialog = shown;
    }
    return dialog != nullptr;
  }));
  bool quotesEmptyTitle = false;
  // The labels are searched by the start of their text, so the check does not depend on which
  // label holds the sentence.
  for (QLabel* l : dialog->findChildren<QLabel*>()) quotesEmptyTitle |= l->text().startsWith(QStringLiteral("Closing \"\" stops"));
  EXPECT_TRUE(quotesEmptyTitle) << "an empty title is quoted as an empty pair";
  // A QPointer turns null when its object is destroyed, so the assertion after the reset proves
  // that the dialog really survived.
  QPointer<ConfirmationDialog> guard = dialog;
  // As a child of the tab the dialog would be destroyed with it. The window flags are passed along
  // because setParent() with a parent alone would reset them and turn the dialog into a plain
  // child widget.
  dialog->setParent(&window_, dialog->windowFlags());  // the dialog outlives the tab
  tab.reset();
  ASSERT_TRUE(guard);
  guard->confirmButton()->click();
  // The task must finish even though its tab is gone. Only then do the empty request list and the
  // empty toast list prove anything.
  ASSERT_TRUE(waitUntil([&] { return closing->done; }));
  EXPECT_TRUE(sent("POST", "/go-api/quote-requests/Q1/close").empty());
  EXPECT_TRUE(toasts_.isEmpty());
}

}  // namespace
