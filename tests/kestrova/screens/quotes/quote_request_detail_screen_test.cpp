#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "kestrova/screens/assessments/quotes/contractor_card.h"
#include "kestrova/screens/assessments/quotes/quote_comparison_view.h"
#include "kestrova/screens/assessments/quotes/quote_request_detail_screen.h"
#include "kestrova/screens/files/file_viewer_item.h"
#include "tests/kestrova/screens/quotes/quote_screen_test_support.h"

namespace {

using namespace kestrova;
using brenk::Json;
using testsupport::runSync;

// Adds a small scope tree and shortcuts for requests and contractor quotes to the shared quote
// fixture. The helpers bypass the API, so the documents can have states such as CLOSED or APPLIED
// without walking through the steps that lead there.
class QuoteRequestScreenTest : public testsupport::QuoteScreenTest {
 protected:
  // The base set-up has to run first: it signs Ann in and stores assessment A1, which the items
  // below refer to.
  void SetUp() override {
    QuoteScreenTest::SetUp();
    auto& store = standin().store();
    // The extra keys are written last and therefore win over the defaults: g1 starts as "Item g1"
    // and ends as "Roof". A null parent leaves the parentLineItem key out altogether, which makes
    // the item a root.
    const auto item = [&](const char* id, const char* parent, Json extra = Json::object()) {
      Json doc{{"id", id}, {"name", std::string("Item ") + id}, {"assessment", {{"id", "A1"}}}};
      if (parent) doc["parentLineItem"] = Json{{"id", parent}};
      for (auto it = extra.begin(); it != extra.end(); ++it) doc[it.key()] = it.value();
      store.put("line-items", id, doc);
    };
    // Two roots: g1 holds l1, l2 and l3, g2 holds l4. The gaps matter to the price test: l3 has no
    // quantity, and g2 has children but no lineItemType.
    item("g1", nullptr, {{"name", "Roof"}, {"lineItemType", "GROUP"}});
    item("l1", "g1", {{"quantity", 4}, {"orderKey", 1}});
    item("l2", "g1", {{"quantity", 2.5}, {"orderKey", 2}});
    item("l3", "g1", {{"orderKey", 3}});
    item("g2", nullptr, {{"name", "Fence"}});
    item("l4", "g2", {{"quantity", 1}});
  }

  // Stores a request whose scope is the given ids. As in the items, extra keys replace defaults of
  // the same name. Storing an id again replaces nothing on an open screen until that screen
  // reloads.
  void putRequest(const std::string& id, const std::string& status, Json lineItems, Json extra = Json::object()) {
    Json doc{{"id", id},
             {"title", "Request " + id},
             {"status", status},
             {"createdAt", "2025-03-07T22:30:00Z"},
             {"lineItemUIDs", lineItems},
             {"assessment", {{"id", "A1"}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it) doc[it.key()] = it.value();
    standin().store().put("quote-requests", id, doc);
  }
  void putContractor(const std::string& id, const std::string& request, const std::string& status,
                     std::optional<std::string> email, Json extra = Json::object()) {
    Json doc{{"id", id}, {"contractorName", "Name " + id}, {"status", status}, {"inviteRef", "ref-" + id},
             {"quoteRequest", {{"id", request}}}};
    // Without an address the key is missing rather than empty. The card test relies on this to
    // tell an open contractor that can be sent the invite again from one that cannot.
    if (email) doc["contractorEmail"] = *email;
    for (auto it = extra.begin(); it != extra.end(); ++it) doc[it.key()] = it.value();
    standin().store().put("contractor-quotes", id, doc);
  }

  // Returns once the request has loaded and the event queue has been turned a few times, so
  // callers can read labels at once. The request must already be in the store, otherwise the wait
  // runs into its ten seconds and fails. The assessment id is passed in both cases; withAssessment
  // decides whether the assessment object comes along too.
  std::unique_ptr<QuoteRequestDetailScreen> open(const QString& id, bool withAssessment = true, bool canGoBack = true) {
    QuoteRequestDetailScreen::Inputs inputs{QStringLiteral("A1"), id, std::nullopt, std::nullopt};
    if (withAssessment) inputs.assessment = brenk::Assessment(QStringLiteral("A1"));
    auto screen = std::make_unique<QuoteRequestDetailScreen>(container(), std::move(inputs),
                                                             recordingNavigation(canGoBack));
    // Put in place before the screen is shown, so no handler can reach the prompts the screen was
    // built with.
    screen->prompts = answeringPrompts();
    screen->resize(1200, 900);
    screen->show();
    EXPECT_TRUE(testsupport::waitUntil([&] { return screen->request() != nullptr; }, std::chrono::seconds(10)));
    settle();
    return screen;
  }
  // Waits for the request's next load to reach the screen.
  void waitForReload(QuoteRequestDetailScreen& screen, const std::function<bool(const brenk::QuoteRequest&)>& done) {
    // The condition must be false for the request now on screen, or the wait ends at once on the
    // old data. The null check comes first because done takes a reference.
    EXPECT_TRUE(testsupport::waitUntil([&] { return screen.request() && done(*screen.request()); },
                                       std::chrono::seconds(10)));
    settle();
  }
  // Gives null when the screen has no card for that contractor. Tests call it anew after a change
  // instead of keeping the pointer across a rebuild.
  static ContractorCard* card(QWidget* screen, const QString& id) {
    return screen->findChild<ContractorCard*>(QStringLiteral("contractorCard_") + id);
  }
};

TEST_F(QuoteRequestScreenTest, ShowsHeaderSharedFilesAndScopeAndManagesTheSharedFiles) {
  // The scope names one id, g1, which has three children. The header and the scope heading both
  // say "1 line item", so they count the ids of the request and not the items below them.
  putRequest("Q1", "OPEN", {"g1"}, {{"notes", "Access from the lane"}});
  standin().store().put("assessment-files", "f1", Json{{"id", "f1"}, {"name", "plan.pdf"}});
  standin().store().put("assessment-files", "f2", Json{{"id", "f2"}, {"name", "rates.xlsx"}});
  standin().store().put("assessment-images", "i1", Json{{"id", "i1"}, {"name", "north.jpg"}});
  // Opened without the assessment object: the shared files need no more than its id, as the picker
  // check below shows.
  auto screen = open(QStringLiteral("Q1"), false);
  EXPECT_EQ(screen->appBar()->title(), QStringLiteral("Request Q1"));
  // The stored time is 22:30 UTC on the 7th, which is already the 8th at UTC+2. The header is
  // expected to show the 7th.
  EXPECT_EQ(labelText(screen.get(), "headerMeta"), QStringLiteral("Created 2025-03-07 · 1 line item"));
  EXPECT_EQ(labelText(screen.get(), "headerNotes"), QStringLiteral("Access from the lane"));
  EXPECT_EQ(labelText(screen.get(), "sharedFilesHeading"), QStringLiteral("Shared files · 0"));
  EXPECT_EQ(labelText(screen.get(), "noSharedFiles"), QStringLiteral("No files are shared with contractors yet."));
  EXPECT_EQ(labelText(screen.get(), "scopeHeading"), QStringLiteral("Scope · 1 line item"));
  EXPECT_TRUE(visible(screen.get(), "scopeList"));
  EXPECT_EQ(labelText(screen.get(), "noContractors"), QString());

  // The picker's choice goes out in its order and the chips show images before files.
  std::optional<QuoteAttachmentSelection> choice = QuoteAttachmentSelection{};
  // f2 before f1 is deliberate: a sorted list would come out as f1, f2, so the body check below
  // can tell whether the picker's order was kept.
  choice->fileIds = {QStringLiteral("f2"), QStringLiteral("f1")};
  choice->imageIds = {QStringLiteral("i1")};
  // Starts with a dummy entry, so finding it empty afterwards proves that the picker was called
  // and was given no preselected files.
  QStringList preselectedFiles{QStringLiteral("none")};
  // Captures by reference: the test changes choice later and the same picker then answers
  // differently.
  screen->pickAttachments = [&](QWidget*, QString assessment, QStringList files, QStringList)
      -> QCoro::Task<std::optional<QuoteAttachmentSelection>> {
    EXPECT_EQ(assessment, QStringLiteral("A1"));
    preselectedFiles = files;
    co_return choice;
  };
  runSync(screen->handleManageAttachments());
  EXPECT_TRUE(preselectedFiles.isEmpty());
  const auto puts = requests("PUT", "/go-api/quote-requests/Q1/attachments");
  ASSERT_EQ(puts.size(), 1u);
  const Json body = Json::parse(puts[0].body);
  // Two keys and no more, so a field added to the body by accident fails here.
  EXPECT_EQ(body.size(), 2u);
  EXPECT_EQ(body["assessmentImageUIDs"], Json::array({"i1"}));
  EXPECT_EQ(body["assessmentFileUIDs"], Json::array({"f2", "f1"}));
  EXPECT_EQ(toastCount("Shared files updated"), 1);
  // The PUT has been answered by now, but the heading and the chips change with the following
  // load. Two files plus one image make the three that the heading counts.
  waitForReload(*screen, [](const brenk::QuoteRequest& r) { return r.files.size() == 2; });
  EXPECT_EQ(labelText(screen.get(), "sharedFilesHeading"), QStringLiteral("Shared files · 3"));
  // The chips share one object name and are told apart by their attachmentKind property and their
  // position.
  const auto chips = screen->findChildren<QPushButton*>(QStringLiteral("quoteAttachmentChip"));
  ASSERT_EQ(chips.size(), 3);
  EXPECT_EQ(chips[0]->property("attachmentKind").toString(), QStringLiteral("image"));
  EXPECT_EQ(chips[1]->property("attachmentKind").toString(), QStringLiteral("file"));
  chips[0]->click();
  ASSERT_EQ(pushed_, QStringList{QStringLiteral("/file-preview")});
  // The pointer form of any_cast gives null for another type instead of throwing, so a wrong extra
  // fails the next assertion cleanly.
  const auto* item = std::any_cast<FileViewerItem>(&pushedExtras_[0]);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->id, QStringLiteral("i1"));
  EXPECT_FALSE(item->assessmentFile);

  // A cancelled picker changes nothing.
  choice.reset();
  runSync(screen->handleManageAttachments());
  EXPECT_EQ(requests("PUT", "/go-api/quote-requests/Q1/attachments").size(), 1u);
}

TEST_F(QuoteRequestScreenTest, SideBySideNeedsASubmissionAndTheAssessment) {
  putRequest("Q1", "OPEN", {"g1"});
  // An open contractor has not priced anything, so there is nothing to compare and the segment is
  // disabled.
  putContractor("c1", "Q1", "OPEN", "pat@x.test");
  auto screen = open(QStringLiteral("Q1"), false);
  auto* sideBySide = visible<QPushButton>(screen.get(), "sideBySideSegment");
  ASSERT_TRUE(sideBySide);
  EXPECT_FALSE(sideBySide->isEnabled());

  // Goes into the store behind the screen's back; the button stays as it was until refreshPrices
  // loads the request again.
  putContractor("c2", "Q1", "SUBMITTED", std::nullopt);
  screen->refreshPrices();
  EXPECT_EQ(toastCount("Refreshing contractor prices…"), 1);
  waitForReload(*screen, [](const brenk::QuoteRequest& r) { return r.contractorQuotes.size() == 2; });
  // Looked up again rather than reused, so the check does not depend on the button surviving the
  // reload.
  sideBySide = visible<QPushButton>(screen.get(), "sideBySideSegment");
  ASSERT_TRUE(sideBySide);
  EXPECT_TRUE(sideBySide->isEnabled());
  sideBySide->click();
  settle();
  // The view does switch without an assessment, but a placeholder takes the place of the
  // comparison.
  EXPECT_EQ(screen->contractorView(), ContractorView::sideBySide);
  EXPECT_TRUE(visible(screen.get(), "noAssessment"));
  EXPECT_FALSE(screen->comparisonView());

  // The stored data is the same as for the first screen; the assessment object is the one input
  // that differs, so it alone accounts for the comparison appearing.
  auto withAssessment = open(QStringLiteral("Q1"), true);
  withAssessment->setContractorView(ContractorView::sideBySide);
  settle();
  ASSERT_TRUE(withAssessment->comparisonView());
  EXPECT_EQ(withAssessment->findChild<QWidget*>(QStringLiteral("comparisonBox"))->height(), 600);
}

TEST_F(QuoteRequestScreenTest, AClosedRequestOffersOnlyDeleteAndADeleteGoesBackOnlyWhenItCan) {
  putRequest("Q1", "CLOSED", {"g1"});
  // The last argument makes canGoBack answer false, as for a page opened directly with nothing
  // beneath it.
  auto stays = open(QStringLiteral("Q1"), true, false);
  EXPECT_TRUE(stays->addContractorButton()->isVisibleTo(stays.get()));
  QStringList entries;
  for (QAction* action : stays->actionsButton()->menu()->actions()) entries << action->text();
  EXPECT_EQ(entries, QStringList{QStringLiteral("Delete")});
  // No answer is queued, so the confirmation is answered with yes.
  runSync(stays->handleDeleteQuoteRequest());
  ASSERT_EQ(confirmations_.size(), 1u);
  EXPECT_EQ(confirmations_[0].title, QStringLiteral("Delete quote request?"));
  EXPECT_TRUE(confirmations_[0].destructive);
  EXPECT_EQ(toastCount("Quote request deleted"), 1);
  // The delete itself went through, as the toast shows; just the step back is left out.
  EXPECT_EQ(backs_, 0);

  putRequest("Q2", "OPEN", {"g1"});
  auto goesBack = open(QStringLiteral("Q2"));
  entries.clear();
  for (QAction* action : goesBack->actionsButton()->menu()->actions()) entries << action->text();
  EXPECT_EQ(entries, (QStringList{QStringLiteral("Close"), QStringLiteral("Delete")}));
  // One refusal for two attempts: the first delete takes the false and sends nothing, the second
  // finds the queue empty, gets a yes and sends the DELETE. That is why the count goes from 0 to
  // 1.
  answers_ = {false};
  runSync(goesBack->handleDeleteQuoteRequest());
  EXPECT_EQ(requests("DELETE", "/go-api/quote-requests/Q2").size(), 0u);
  runSync(goesBack->handleDeleteQuoteRequest());
  EXPECT_EQ(requests("DELETE", "/go-api/quote-requests/Q2").size(), 1u);
  EXPECT_EQ(backs_, 1);
}

TEST_F(QuoteRequestScreenTest, ContractorCardsShowTheActionsOfTheirStatusAndThePricesAgainstTheScope) {
  // Both groups are in scope, although the quotes below price nothing under g2. Its row must still
  // appear, with a zero sum.
  putRequest("Q1", "OPEN", {"g1", "g2"});
  putContractor("open-mail", "Q1", "OPEN", "a@x.test");
  putContractor("open", "Q1", "OPEN", std::nullopt);
  // The line for l1 has a unit price without a quantity, the line for l2 has both, and l3 is not
  // quoted. There is no totalAmount, which is what keeps the totals off this card.
  putContractor("sub", "Q1", "SUBMITTED", "s@x.test",
                {{"quoteLines", Json::array({{{"sourceLineItemUID", "l1"}, {"unitPrice", 12.5}},
                                             {{"sourceLineItemUID", "l2"}, {"unitPrice", 10}, {"quantity", 2.5}}})}});
  putContractor("app", "Q1", "APPLIED", "p@x.test",
                {{"totalAmount", 99},
                 {"notes", "Two weeks"},
                 {"quoteLines", Json::array({{{"sourceLineItemUID", "l1"}, {"totalPrice", 99}}})}});
  auto screen = open(QStringLiteral("Q1"));

  // One row for each contractor. A null apply means that no apply button may be visible, and
  // chevron tells whether the card has a submission to fold.
  const struct {
    const char* id;
    QStringList actions;
    const char* apply;
    bool chevron;
  } cases[] = {
      {"open-mail", {"copyLink", "resendInvite", "sendEmail", "removeContractor"}, nullptr, false},
      {"open", {"copyLink", "sendEmail", "removeContractor"}, nullptr, false},
      {"sub", {"copyLink", "resendInvite", "sendEmail", "removeContractor"}, "Apply Quote", true},
      {"app", {"copyLink", "sendEmail"}, "Reapply", true},
  };
  // The pairs show the rules: an open contractor gets resendInvite only with an address, and an
  // applied one has neither resendInvite nor removeContractor although it has an address.
  for (const auto& c : cases) {
    ContractorCard* shown = card(screen.get(), c.id);
    ASSERT_TRUE(shown) << c.id;
    EXPECT_EQ(shown->width(), 340);
    QStringList actions;
    // Buttons hidden within the card are skipped, and the object names are compared in child
    // order, so moving a button on the card changes this list. The apply button and the chevrons
    // are no tool buttons and are checked separately.
    for (auto* button : shown->findChildren<QToolButton*>()) {
      if (button->isVisibleTo(shown)) actions << button->objectName();
    }
    EXPECT_EQ(actions, c.actions) << c.id;
    auto* apply = visible<QPushButton>(shown, "applyQuote");
    // Both sides fall back to an empty string, so one comparison covers a missing button as well
    // as a wrong caption.
    EXPECT_EQ(apply ? apply->text() : QString(), c.apply ? QString::fromUtf8(c.apply) : QString()) << c.id;
    EXPECT_EQ(visible(shown, "chevronUp") != nullptr, c.chevron) << c.id;
  }

  ContractorCard* submitted = card(screen.get(), "sub");
  // The 4 beside l1 comes from the scope's line item, as the quote line names no quantity. For l2
  // the amount is 10 × 2.5 = 25.00. An item without a quote line shows a dash in both columns, not
  // a zero.
  const struct {
    const char* row;
    const char* unit;
    const char* amount;
  } rows[] = {{"l1", "$12.50 × 4", "$12.50"}, {"l2", "$10.00 × 2.50", "$25.00"}, {"l3", "—", "—"}};
  for (const auto& r : rows) {
    EXPECT_EQ(labelText(submitted, QStringLiteral("submissionRow_%1_unit").arg(r.row)), QString::fromUtf8(r.unit)) << r.row;
    EXPECT_EQ(labelText(submitted, QStringLiteral("submissionRow_%1_amount").arg(r.row)), QString::fromUtf8(r.amount))
        << r.row;
  }
  // The group adds up its children's amounts: 12.50 + 25.00, with nothing for the unquoted l3,
  // gives 37.50. A group with no priced child shows 0.00 where a single item would show a dash.
  EXPECT_EQ(labelText(submitted, "submissionRow_g1_amount"), QStringLiteral("$37.50"));
  EXPECT_EQ(labelText(submitted, "submissionRow_g2_amount"), QStringLiteral("$0.00"));
  EXPECT_EQ(labelText(submitted, "contractorTotal"), QString());
  EXPECT_EQ(labelText(submitted, "submissionTotal"), QString());
  ContractorCard* applied = card(screen.get(), "app");
  // This line was quoted as a total without a unit price, so the unit column has a dash while the
  // amount is known.
  EXPECT_EQ(labelText(applied, "submissionRow_l1_unit"), QStringLiteral("—"));
  EXPECT_EQ(labelText(applied, "submissionRow_l1_amount"), QStringLiteral("$99.00"));
  EXPECT_EQ(labelText(applied, "contractorTotal"), QStringLiteral("$99.00"));
  EXPECT_EQ(labelText(applied, "submissionTotal"), QStringLiteral("Total: $99.00"));
  EXPECT_EQ(labelText(applied, "contractorNotes"), QStringLiteral("Two weeks"));

  // A header tap folds the submission away and back.
  screen->toggleSubmission(QStringLiteral("sub"));
  settle();
  EXPECT_FALSE(visible(card(screen.get(), "sub"), "submissionDetail"));
  EXPECT_TRUE(visible(card(screen.get(), "sub"), "chevronDown"));
  screen->toggleSubmission(QStringLiteral("sub"));
  settle();
  EXPECT_TRUE(visible(card(screen.get(), "sub"), "submissionDetail"));
}

TEST_F(QuoteRequestScreenTest, AddingAContractorSendsTheTrimmedNameAloneAndCopiesItsLink) {
  putRequest("Q1", "OPEN", {"g1"});
  auto screen = open(QStringLiteral("Q1"));
  // Spaces around the name and nothing but spaces in the other field. The body is compared as a
  // whole object, so it fails if the blank field is sent in any form.
  contractorEntry_ = {QStringLiteral("  Ann "), QStringLiteral("   ")};
  runSync(screen->handleAddContractor());
  const auto posts = requests("POST", "/go-api/quote-requests/Q1/contractors");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(Json::parse(posts[0].body), (Json{{"name", "Ann"}}));
  // The fixture's set-up put "untouched" on the clipboard, so a link found there was placed by
  // this add.
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("https://app.kestrova.test/quote/")));
  EXPECT_EQ(toastCount("Contractor added — link copied to clipboard"), 1);
  waitForReload(*screen, [](const brenk::QuoteRequest& r) { return r.contractorQuotes.size() == 1; });

  // Resend names the e-mail, else the name; the e-mail action only announces itself.
  const QString id = screen->request()->contractorQuotes[0]->id;
  runSync(screen->handleResendInvite(id));
  // Ann was added without an address, so the toast falls back to her name.
  EXPECT_EQ(toastCount("Invite resent to Ann"), 1);
  runSync(screen->handleSendEmail(id));
  EXPECT_EQ(notices_, QStringList{QStringLiteral("Coming soon: Sending custom emails to Ann is coming soon.")});

  // The share dialog gets the invite link of this contractor, fixed to anyone with the link.
  runSync(screen->copyContractorLink(id));
  ASSERT_EQ(shared_.size(), 1u);
  ASSERT_TRUE(shared_[0].linkSection);
  EXPECT_FALSE(shared_[0].linkSection->canChangeMode);
  EXPECT_EQ(shared_[0].linkSection->initialMode, ShareLinkMode::publicLink);
  EXPECT_EQ(shared_[0].linkSection->publicDescription, QStringLiteral("Anyone with this link can submit a quote"));
  // The share prompt merely recorded its configuration, so the test runs the link callback itself.
  // It must produce the same link that adding the contractor copied.
  EXPECT_EQ(runSync(shared_[0].linkSection->createPublicLink()), QGuiApplication::clipboard()->text());

  // A refused add reports the failure.
  standin().injectStatus("POST", R"(/go-api/quote-requests/Q1/contractors)", 400);
  runSync(screen->handleAddContractor());
  // Stops the test here if no toast came, since back() on an empty list is undefined.
  ASSERT_FALSE(toasts_.isEmpty());
  EXPECT_TRUE(toasts_.back().startsWith(QStringLiteral("Failed to add contractor: "))) << toasts_.back().toStdString();

  // Removing asks first and drops the contractor.
  answers_ = {true};
  runSync(screen->handleRemoveContractor(id));
  EXPECT_EQ(confirmations_.back().title, QStringLiteral("Remove contractor?"));
  EXPECT_EQ(toastCount("Contractor removed"), 1);
  waitForReload(*screen, [](const brenk::QuoteRequest& r) { return r.contractorQuotes.isEmpty(); });
  EXPECT_TRUE(visible(screen.get(), "noContractors"));
}

TEST_F(QuoteRequestScreenTest, ApplyingFromACardNamesThePreviousContractorAndDisablesEveryApplyMeanwhile) {
  putRequest("Q1", "OPEN", {"g1"});
  // The two statuses are what the test needs: "sub" can be applied, and "app" is the contractor
  // that loses its mark when that happens.
  putContractor("sub", "Q1", "SUBMITTED", std::nullopt,
                {{"quoteLines", Json::array({{{"sourceLineItemUID", "l1"}, {"unitPrice", 12.5}}})}});
  putContractor("app", "Q1", "APPLIED", std::nullopt,
                {{"appliedAt", "2025-03-08T00:00:00Z"},
                 {"quoteLines", Json::array({{{"sourceLineItemUID", "l1"}, {"totalPrice", 99}}})}});
  auto screen = open(QStringLiteral("Q1"));
  bool sawApplying = false;
  // The message carries the "Exception: " prefix on purpose, so the toast check further down can
  // see that it is removed before the user reads it.
  standin().overrideRoute("POST", R"(/go-api/contractor-quotes/sub/apply)",
                          [&](const standin::Request&, standin::Response& res, const standin::Params&) {
                            standin::StandinServer::sendError(res, 409, "REFUSED", "Exception: refused");
                          });
  screen->prompts.confirm = [&](QWidget*, QuoteConfirmation asked) -> QCoro::Task<bool> {
    confirmations_.push_back(asked);
    co_return true;
  };
  // The answer waits at the stand-in until the screen has been looked at while it applies.
  standin().injectFault(standin::FaultKind::Hold, "POST", R"(/go-api/contractor-quotes/sub/apply)");
  // The task starts running at the call and suspends when it has to wait, so control comes back
  // here with the request on its way. Running it to its end at this point would hang on the held
  // answer.
  auto task = screen->confirmApplyContractor(QStringLiteral("sub"));
  // A held request proves that the screen has passed the confirmation and is really applying. The
  // events processed next let the cards take on that state.
  ASSERT_TRUE(testsupport::waitUntil([&] { return standin().heldCount() == 1; }));
  QCoreApplication::processEvents();
  // The findings are gathered in a flag and asserted after the release, so a failed look does not
  // leave the test with the answer still held and the task unfinished.
  sawApplying = screen->applyingContractorQuoteId() == QStringLiteral("sub");
  // The other contractor's button must be disabled as well, so a second apply cannot start while
  // the first is under way.
  for (const char* id : {"sub", "app"}) {
    auto* apply = visible<QPushButton>(card(screen.get(), id), "applyQuote");
    sawApplying = sawApplying && apply && !apply->isEnabled();
  }
  sawApplying = sawApplying && visible(card(screen.get(), "sub"), "buttonSpinner");
  standin().releaseHeld();
  runSync(std::move(task));
  EXPECT_TRUE(sawApplying);
  ASSERT_EQ(confirmations_.size(), 1u);
  EXPECT_EQ(confirmations_[0].title, QStringLiteral("Apply quote?"));
  EXPECT_TRUE(confirmations_[0].text.endsWith(QStringLiteral("Name app will no longer be marked as applied.")));
  // A refusal has to clear the applying id too, or the apply buttons would stay disabled for good.
  EXPECT_FALSE(screen->applyingContractorQuoteId());
  ASSERT_FALSE(toasts_.isEmpty());
  EXPECT_FALSE(toasts_.back().contains(QStringLiteral("Exception: "))) << toasts_.back().toStdString();
  EXPECT_TRUE(toasts_.back().contains(QStringLiteral("refused"))) << toasts_.back().toStdString();
  EXPECT_TRUE(visible<QPushButton>(card(screen.get(), "sub"), "applyQuote")->isEnabled());

  standin().clearOverrides();
  runSync(screen->confirmApplyContractor(QStringLiteral("sub")));
  EXPECT_EQ(toastCount("Quote from Name sub applied"), 1);
  // Old and new load both have two contractors, so the size alone would be met by the old data;
  // the applied status marks the new one.
  waitForReload(*screen, [](const brenk::QuoteRequest& r) {
    return r.contractorQuotes.size() == 2 && r.contractorQuotes[0]->status == brenk::ContractorQuoteStatus::applied;
  });
  EXPECT_EQ(visible<QPushButton>(card(screen.get(), "sub"), "applyQuote")->text(), QStringLiteral("Reapply"));
}

TEST_F(QuoteRequestScreenTest, AFailedLoadShowsTheErrorWithRetryAndHidesTheRequestActions) {
  // Built by hand because open() waits for a request, and this id has none yet.
  auto screen = std::make_unique<QuoteRequestDetailScreen>(
      container(), QuoteRequestDetailScreen::Inputs{QStringLiteral("A1"), QStringLiteral("missing"), std::nullopt,
                                                    std::nullopt},
      recordingNavigation());
  screen->show();
  ASSERT_TRUE(testsupport::waitUntil([&] { return visible(screen.get(), "quoteErrorView") != nullptr; },
                                     std::chrono::seconds(10)));
  // With no request there is no title to show, so the bar falls back to a general one. Refresh
  // stays enabled as another way to try again.
  EXPECT_EQ(screen->appBar()->title(), QStringLiteral("Quote Request"));
  EXPECT_FALSE(screen->addContractorButton()->isVisibleTo(screen.get()));
  EXPECT_FALSE(screen->actionsButton()->isVisibleTo(screen.get()));
  EXPECT_TRUE(screen->appBar()->refreshButton()->isEnabled());
  // Stored under the id the screen asked for, so the retry loads what the first attempt could not
  // find.
  putRequest("missing", "OPEN", {"g1"});
  visible<QPushButton>(screen.get(), "quoteRetry")->click();
  ASSERT_TRUE(testsupport::waitUntil([&] { return screen->request() != nullptr; }, std::chrono::seconds(10)));
  EXPECT_EQ(screen->appBar()->title(), QStringLiteral("Request missing"));
}

}  // namespace
