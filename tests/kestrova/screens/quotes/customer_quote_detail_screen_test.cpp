#include <gtest/gtest.h>

#include <QPushButton>
#include <ctime>

#include "kestrova/screens/assessments/quotes/customer_quote_detail_screen.h"
#include "tests/kestrova/screens/quotes/quote_screen_test_support.h"

namespace {

using namespace kestrova;
using brenk::Json;
using testsupport::runSync;

class CustomerQuoteScreenTest : public testsupport::QuoteScreenTest {
 protected:
  void SetUp() override {
    QuoteScreenTest::SetUp();
    auto& store = standin().store();
    store.put("line-items", "g1", Json{{"id", "g1"}, {"name", "Roof"}, {"assessment", {{"id", "A1"}}}});
    store.put("line-items", "l1",
              Json{{"id", "l1"}, {"name", "Tiles"}, {"quantity", 3}, {"unitPrice", 10}, {"parentLineItem", {{"id", "g1"}}}});
    store.put("assessment-images", "i1", Json{{"id", "i1"}, {"name", "north.jpg"}});
  }
  // Entries in extra replace whole top-level fields of the default document and are not merged
  // into them, so passing an empty lineItemUIDs array drops g1 altogether. A null value stays in
  // the document as an explicit null. There is no link or sentAt by default, so a test that needs
  // one must pass it.
  void putQuote(const std::string& id, const std::string& status, Json extra = Json::object()) {
    Json doc{{"id", id},
             {"title", "Quote " + id},
             {"status", status},
             {"customerName", "Cy Owner"},
             {"customerEmail", "cy@x.test"},
             {"revision", 2},
             {"totalAmount", 1234.5},
             {"currency", "NZD"},
             {"createdAt", "2024-03-05T23:30:00Z"},
             {"lineItemUIDs", {"g1"}},
             {"assessmentImageUIDs", {"i1"}},
             {"assessment", {{"id", "A1"}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it) doc[it.key()] = it.value();
    standin().store().put("customer-quotes", id, doc);
  }
  // The caller owns the returned screen. A load that takes over ten seconds is reported with
  // EXPECT, which does not stop the test, so quote() can still be null in the caller after such a
  // failure.
  std::unique_ptr<CustomerQuoteDetailScreen> open(const std::string& id,
                                                  std::optional<brenk::CustomerQuoteSummary> summary = std::nullopt) {
    auto screen = std::make_unique<CustomerQuoteDetailScreen>(
        container(), CustomerQuoteDetailScreen::Inputs{QStringLiteral("A1"), QString::fromStdString(id), summary},
        recordingNavigation());
    // Set before the screen is shown, so that a handler's confirmation gets an answer from the
    // fixture and does not wait for a user.
    screen->prompts = answeringPrompts();
    screen->resize(1200, 900);
    screen->show();
    EXPECT_TRUE(testsupport::waitUntil([&] { return screen->quote() != nullptr; }, std::chrono::seconds(10)));
    settle();
    return screen;
  }
  // Polls because the screen takes on a new status some time after the action that caused it. The
  // null check lets polling go on while no quote is held.
  void waitForStatus(CustomerQuoteDetailScreen& screen, brenk::CustomerQuoteStatus status) {
    EXPECT_TRUE(testsupport::waitUntil([&] { return screen.quote() && screen.quote()->status == status; },
                                       std::chrono::seconds(10)));
    settle();
  }
  // The result follows the order of the names in this list, not the position of the cards on the
  // screen, so the tests prove which cards show but not how they are laid out. A new card goes
  // unnoticed until its object name is added here.
  static QStringList cards(QWidget* screen) {
    QStringList shown;
    for (const char* name : {"customerQuoteHeader", "customerLinkCard", "declineReasonCard", "linkedProjectCard",
                             "customerQuoteActions", "sharedFilesCard", "scopeCard"}) {
      if (visible(screen, name)) shown << QString::fromUtf8(name);
    }
    return shown;
  }
  // Gives an empty list when the actions card is hidden. Visibility is judged relative to the
  // card, so a button that exists but was hidden for the current status is left out.
  static QStringList actionButtons(QWidget* screen) {
    QStringList shown;
    if (QWidget* actions = visible(screen, "customerQuoteActions")) {
      for (auto* button : actions->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(actions)) shown << button->text();
      }
    }
    return shown;
  }
};

TEST_F(CustomerQuoteScreenTest, TheCardsAndActionsFollowTheStatus) {
  putQuote("sent", "SENT", {{"link", "https://app.kestrova.test/customer-quote/r1"}, {"sentAt", "2024-03-06T01:00:00Z"}});
  // Empty arrays replace the default g1 and i1, which makes this quote the case for the two empty
  // notes.
  putQuote("draft", "DRAFT", {{"assessmentImageUIDs", Json::array()}, {"lineItemUIDs", Json::array()}});
  putQuote("declined", "DECLINED");
  auto sent = open("sent");
  EXPECT_EQ(cards(sent.get()), (QStringList{"customerQuoteHeader", "customerLinkCard", "customerQuoteActions",
                                            "sharedFilesCard", "scopeCard"}));
  EXPECT_EQ(actionButtons(sent.get()), (QStringList{"Resend", "Send modification", "Cancel"}));
  EXPECT_EQ(labelText(sent.get(), "customerLink"), QStringLiteral("https://app.kestrova.test/customer-quote/r1"));
  EXPECT_EQ(labelText(sent.get(), "metaRevision"), QStringLiteral("Rev 2"));
  EXPECT_EQ(labelText(sent.get(), "metaSent"), QStringLiteral("Sent 2024-03-06"));
  EXPECT_EQ(labelText(sent.get(), "sharedFilesHeading"), QStringLiteral("Shared files · 1"));
  EXPECT_EQ(labelText(sent.get(), "scopeHeading"), QStringLiteral("Scope · 1 line item"));

  auto draft = open("draft");
  // A draft has neither link nor actions card, yet the scope and shared files cards stay and carry
  // a note in place of their rows.
  EXPECT_EQ(cards(draft.get()), (QStringList{"customerQuoteHeader", "sharedFilesCard", "scopeCard"}));
  EXPECT_EQ(labelText(draft.get(), "scopeHeading"), QStringLiteral("Scope · 0 line items"));
  EXPECT_EQ(labelText(draft.get(), "noScopeItems"), QStringLiteral("No line items in this quote."));
  EXPECT_EQ(labelText(draft.get(), "noSharedFiles"), QStringLiteral("No files shared with the customer."));

  auto declined = open("declined");
  // The stored document holds no decline reason, and declineReasonCard is accordingly not expected
  // here.
  EXPECT_EQ(cards(declined.get()), (QStringList{"customerQuoteHeader", "customerQuoteActions", "sharedFilesCard",
                                                "scopeCard"}));
  EXPECT_EQ(actionButtons(declined.get()), QStringList{"Send modification"});
}

// The default createdAt is 23:30 UTC on 5 March. Auckland is 13 hours ahead in March, so its local
// time is 12:30 on 6 March, and a screen that converted to local time would show 2024-03-06 in the
// second round.
TEST_F(CustomerQuoteScreenTest, DatesReadTheSameInEveryTimeZone) {
  putQuote("q", "DRAFT");
  QStringList seen;
  for (const char* zone : {"UTC", "Pacific/Auckland"}) {
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", zone);
    // Changing the variable is not enough by itself: tzset makes the C library read TZ again. It
    // is repeated after the old value is put back, so that later tests do not run in Auckland
    // time.
    tzset();
    // A new screen is opened for each zone so that its date text is produced while that zone is in
    // force.
    auto screen = open("q");
    seen << labelText(screen.get(), "metaCreated");
    qputenv("TZ", previous);
    tzset();
  }
  EXPECT_EQ(seen, (QStringList{"Created 2024-03-05", "Created 2024-03-05"}));
}

TEST_F(CustomerQuoteScreenTest, SendingAModificationSendsTheNewRevisionAndStaysOnTheOldQuote) {
  putQuote("q", "SENT", {{"link", "https://app.kestrova.test/customer-quote/old"}});
  brenk::CustomerQuoteSummary summary;
  summary.title = QStringLiteral("From the list");
  auto screen = open("q", summary);
  // The stored title is "Quote q" and open has already waited for the load, so this shows that the
  // title from the summary is kept after the full quote arrives.
  EXPECT_EQ(screen->appBar()->title(), QStringLiteral("From the list"));
  runSync(screen->handleRevise());
  ASSERT_EQ(confirmations_.size(), 1u);
  EXPECT_EQ(confirmations_[0].title, QStringLiteral("Send modification?"));
  const auto revised = requests("POST", "/go-api/customer-quotes/q/revise");
  ASSERT_EQ(revised.size(), 1u);
  // The new quote's id is not known in advance, so it is found by its revision number: the stored
  // quote is at 2, which makes its successor 3.
  std::string revision;
  for (const auto& quote : standin().store().list("customer-quotes")) {
    if (quote.value("revision", 0) == 3) revision = quote["id"].get<std::string>();
  }
  // Stops the test here if no revision 3 was stored, because the id is used below to build a path
  // and to dereference a store lookup.
  ASSERT_FALSE(revision.empty());
  EXPECT_EQ(requests("POST", "/go-api/customer-quotes/" + revision + "/send").size(), 1u);
  EXPECT_EQ(toastCount("Modification sent to customer"), 1);
  EXPECT_EQ(toastCount("New link copied to clipboard"), 1);
  // Compared with the link stored for the new revision, so copying the old quote's link would
  // fail.
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            (*standin().store().get("customer-quotes", revision))["link"].get<std::string>());
  EXPECT_EQ(screen->quote()->id, QStringLiteral("q"));
  EXPECT_FALSE(screen->isBusy());
}

TEST_F(CustomerQuoteScreenTest, AResendWithoutALinkLeavesTheClipboardAndACancelRemovesLinkAndActions) {
  putQuote("q", "SENT", {{"link", "https://app.kestrova.test/customer-quote/old"}, {"customerEmail", nullptr}});
  auto screen = open("q");
  // The reply reports success but has no link field. The resend toast must still appear, while the
  // clipboard must keep the text it held before.
  standin().overrideRoute("POST", R"(/go-api/customer-quotes/q/resend)",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            standin::StandinServer::sendJson(res, 200, Json{{"uid", "q"}, {"status", "SENT"}});
                          });
  runSync(screen->handleResend());
  EXPECT_EQ(confirmations_.back().text,
            QStringLiteral("This will rotate the share link and re-email \"Cy Owner\" with a fresh link."));
  EXPECT_EQ(toastCount("Quote re-sent to Cy Owner"), 1);
  EXPECT_EQ(toastCount("New link copied to clipboard"), 0);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
  // Removes the canned resend reply before the second half, so that cancelling is answered from
  // the stored quote again.
  standin().clearOverrides();

  answers_ = {true};
  runSync(screen->handleCancel());
  EXPECT_EQ(confirmations_.back().confirmLabel, QStringLiteral("Cancel Quote"));
  EXPECT_EQ(confirmations_.back().cancelLabel, QStringLiteral("Keep"));
  EXPECT_EQ(toastCount("Quote cancelled"), 1);
  waitForStatus(*screen, brenk::CustomerQuoteStatus::cancelled);
  EXPECT_EQ(cards(screen.get()), (QStringList{"customerQuoteHeader", "sharedFilesCard", "scopeCard"}));
}

TEST_F(CustomerQuoteScreenTest, AnAcceptedQuoteLoadsItsProjectOnceAndCreatesIt) {
  putQuote("q", "ACCEPTED");
  auto screen = open("q");
  // open waits for the quote alone. The project is loaded separately, so its own loading flag has
  // to clear before requests are counted.
  ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->linkedProject().loading; }, std::chrono::seconds(10)));
  settle();
  EXPECT_EQ(requests("GET", "/go-api/assessments/A1/project").size(), 1u);
  ASSERT_TRUE(visible(screen.get(), "noLinkedProject"));
  runSync(screen->handleCreateProject());
  const auto created = requests("POST", "/go-api/assessments/A1/project");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(Json::parse(created[0].body), Json::object());
  ASSERT_TRUE(screen->linkedProject().project);
  const QString id = screen->linkedProject().project->id;
  EXPECT_EQ(pushed_, QStringList{QStringLiteral("/vorta/projects/") + id});
  EXPECT_EQ(toastCount(QStringLiteral("Project created: Roof")), 1);
  settle();
  ASSERT_TRUE(visible(screen.get(), "viewProject"));
  screen->refresh();
  EXPECT_EQ(toastCount("Refreshing…"), 1);
  // The condition can never be true, so this simply lets 300 ms pass, giving an unwanted project
  // request time to arrive before the count below.
  testsupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(requests("GET", "/go-api/assessments/A1/project").size(), 1u) << "a refresh does not reload the project";

  // Every read fails, the client's own retries included.
  standin().injectStatus("GET", R"(/go-api/assessments/A1/project)", 500, {}, -1);
  // The project exists by now, so the failure shown comes from the injected 500 and not from a
  // missing project. The quote's own route is untouched, which is why open still succeeds.
  auto failing = open("q");
  ASSERT_TRUE(testsupport::waitUntil([&] { return failing->linkedProject().failed; }, std::chrono::seconds(10)));
  settle();
  EXPECT_EQ(labelText(failing.get(), "linkedProjectFailed"), QStringLiteral("Could not load project info."));
}

}  // namespace
