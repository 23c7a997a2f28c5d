#include <gtest/gtest.h>

#include <QTest>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/providers/customer_quote_providers.h"
#include "kestrova/services/providers/quote_request_providers.h"
#include "kestrova/widgets/shared/create_customer_quote_dialog.h"
#include "kestrova/widgets/shared/create_quote_request_dialog.h"
#include "tests/kestrova/services/handlers/creation_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

class QuoteDialogsTest : public testsupport::CreationSessionTest {
 protected:
  void SetUp() override {
    CreationSessionTest::SetUp();
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    window_.resize(1200, 900);
    window_.show();
    signInAnn();
    standin().store().put("assessments", "a-1", {{"id", "a-1"}, {"name", "Harbour House"}});
    // The third item gets no name, which is what the "Unnamed item" fallback is checked with.
    for (const char* id : {"li-1", "li-2", "li-3"}) {
      auto item = std::make_shared<brenk::LineItem>(QString::fromLatin1(id));
      if (std::string(id) != "li-3") item->name = QStringLiteral("Replace roof tiles ") + id;
      items_ << item;
    }
  }
  template <typename Dialog>
  std::unique_ptr<Dialog> open(QStringList preselected) {
    // With preselected ids the dialog shows a note with their number; with an empty list it offers
    // a tick box for each item.
    auto d = std::make_unique<Dialog>(container(), items_, QStringLiteral("a-1"), preselected, &window_);
    d->setAttachmentPicker([this](QWidget*, brenk::ProviderContainer&, QString, QStringList, QStringList)
                               -> QCoro::Task<std::optional<QuoteAttachmentSelection>> {
      co_return std::optional<QuoteAttachmentSelection>(picked_);
    });
    d->QDialog::show();
    return d;
  }
  void submit(QuoteDialogBase& d) {
    d.submitButton()->click();
    // Covers each way a submit can end: a refused form is not submitting, a failed request stops
    // submitting, and a success closes the dialog. The caller checks which of these happened.
    ASSERT_TRUE(waitUntil([&] { return !d.isSubmitting() || !d.isVisible(); }));
  }
  void fill(CreateCustomerQuoteDialog& d, const char* email) {
    // The spaces around the title are there to be trimmed; the request must carry "Roof Repair
    // Quote".
    d.titleField()->setText(QStringLiteral("  Roof Repair Quote "));
    d.customerNameField()->setText(QStringLiteral("Jane Smith"));
    d.customerEmailField()->setText(QString::fromLatin1(email));
  }

  // The rows a list holder shows once it has loaded (none while it loads or failed).
  template <typename Row>
  std::optional<QList<Row>> shown(const brenk::FutureProviderFamily<QList<Row>, QString>& family) {
    const auto value = container().read(family(QStringLiteral("a-1")));
    // A reload in progress counts as nothing shown, even if earlier rows are at hand, so a wait
    // built on this sees settled rows.
    if (value.isLoading() || !value.hasValue()) return std::nullopt;
    return *value.valueOrNull();
  }

  QWidget window_;
  QList<std::shared_ptr<brenk::LineItem>> items_;
  // The answer of the replaced attachment picker.
  std::optional<QuoteAttachmentSelection> picked_;
};

}  // namespace

TEST(QuoteDialogRules, EmailAddressesAndCountedTexts) {
  struct Case {
    const char* email;
    bool valid;
  };
  // The accepted addresses show that dots, plus, underscore and hyphen may stand before the @ and
  // a hyphen in the domain. The domain has one dot, so "mail.example.com" is refused, and its
  // ending needs at least two letters: "c" is too short and "c0m" contains a digit.
  const Case cases[] = {{"jane@example.com", true},     {"j.a+ne_1-x@my-site.co", true}, {"jane@mail.example.com", false},
                        {"jane@example.c", false},       {"jane@@example.com", false},   {"jane@example.com.", false},
                        {"jané@example.com", false},     {"@example.com", false},        {"jane@example.c0m", false}};
  // The table holds UTF-8, and the address with the accented letter has to be decoded as such to
  // be refused for that letter.
  for (const Case& c : cases) EXPECT_EQ(QuoteDialogBase::isValidEmail(QString::fromUtf8(c.email)), c.valid) << c.email;
  // A count of one keeps the noun as given; five adds an "s".
  EXPECT_EQ(QuoteDialogBase::countedText(1, "line item", "selected"), QStringLiteral("1 line item selected"));
  EXPECT_EQ(QuoteDialogBase::countedText(5, "file", "attached"), QStringLiteral("5 files attached"));
}

TEST_F(QuoteDialogsTest, CustomerQuoteIsCreatedThenSentAndAFailedSendIsRetriedAlone) {
  // The subscription is held to the end of the test, so that the list is in use when the dialog's
  // success has to make it load again.
  auto list = container().subscribe(customerQuotesProvider(QStringLiteral("a-1")));
  ASSERT_TRUE(waitUntil([&] { return shown(customerQuotesProvider).has_value(); }));
  EXPECT_TRUE(shown(customerQuotesProvider)->isEmpty());
  auto d = open<CreateCustomerQuoteDialog>({});
  ASSERT_EQ(d->lineItemTicks().size(), 3);
  EXPECT_FALSE(d->preselectionNote());
  EXPECT_EQ(d->lineItemTicks()[2]->text(), QStringLiteral("Unnamed item"));
  EXPECT_EQ(d->counterChip()->text(), QStringLiteral("0 / 3"));

  // Validation first; then the empty selection; no request either way.
  d->customerEmailField()->setText(QStringLiteral("jane@mail.example.com"));
  // All three fields are wrong here, and each gets its own message in one go, so validation does
  // not stop at the first.
  submit(*d);
  EXPECT_EQ(d->titleMessage()->text(), QStringLiteral("Title is required"));
  EXPECT_EQ(d->customerNameMessage()->text(), QStringLiteral("Customer name is required"));
  EXPECT_EQ(d->customerEmailMessage()->text(), QStringLiteral("Enter a valid email address"));
  // Editing a field takes its own message away and leaves the others.
  QTest::keyClicks(d->titleField(), "R");
  EXPECT_TRUE(d->titleMessage()->isHidden());
  EXPECT_FALSE(d->titleField()->property("error").toBool());
  EXPECT_FALSE(d->customerNameMessage()->isHidden());
  EXPECT_FALSE(d->customerEmailMessage()->isHidden());
  QCoreApplication::processEvents();  // lays the form out again
  widgettest::grab(*d, "customer_quote_dialog_messages");
  QTest::keyClicks(d->customerEmailField(), "m");
  EXPECT_TRUE(d->customerEmailMessage()->isHidden());
  EXPECT_FALSE(d->customerNameMessage()->isHidden());
  // The address is valid once its spaces are trimmed. With the fields in order, the submit gets as
  // far as the check for line items, whose message belongs to the whole form and not to one field.
  fill(*d, " jane@example.com ");
  submit(*d);
  EXPECT_EQ(d->errorText(), QStringLiteral("Select at least one line item."));
  EXPECT_TRUE(sent("POST", "/go-api/assessments/a-1/customer-quotes").empty());

  // The second item is ticked before the first, so the request must list li-2 ahead of li-1: the
  // order of ticking counts, not that of the list.
  d->lineItemTicks()[1]->click();
  d->lineItemTicks()[0]->click();
  EXPECT_EQ(d->counterChip()->text(), QStringLiteral("2 / 3"));
  picked_ = QuoteAttachmentSelection{{"f-3", "f-1", "f-2"}, {"i-2", "i-1"}};
  d->attachButton()->click();
  // Three files and two images are counted together, and the text calls them all files.
  ASSERT_TRUE(waitUntil([&] { return d->attachmentsText()->text() == QStringLiteral("5 files attached"); }));
  d->notesField()->setPlainText(QStringLiteral("  Access via side gate  "));
  widgettest::grab(*d, "customer_quote_dialog");

  // The creation goes through and the sending is refused, which leaves a quote that exists but has
  // not been sent. The refusal is used up by this submit; the next send is answered normally.
  standin().injectStatus("POST", R"(/go-api/customer-quotes/[^/]+/send)", 400, R"({"error":"mail server down"})");
  submit(*d);
  const auto creates = sent("POST", "/go-api/assessments/a-1/customer-quotes");
  ASSERT_EQ(creates.size(), 1u);
  Json body = creates[0].jsonBody();
  // The id arrays are taken out and compared by themselves, so that the remaining body can be
  // compared as one string, keys in order.
  const std::vector<std::string> files = body["assessmentFileUIDs"];
  const std::vector<std::string> images = body["assessmentImageUIDs"];
  body.erase("assessmentFileUIDs");
  body.erase("assessmentImageUIDs");
  EXPECT_EQ(body.dump(), R"({"title":"Roof Repair Quote","customerName":"Jane Smith","customerEmail":"jane@example.com",)"
                         R"("lineItemUIDs":["li-2","li-1"],"notes":"Access via side gate"})");
  EXPECT_EQ(files, (std::vector<std::string>{"f-3", "f-1", "f-2"})) << "sent in the order chosen";
  EXPECT_EQ(images, (std::vector<std::string>{"i-2", "i-1"}));
  EXPECT_TRUE(d->isVisible());
  EXPECT_FALSE(d->errorText().isEmpty());
  EXPECT_FALSE(d->errorText().contains("Exception: ")) << d->errorText().toStdString();
  // The id kept from the creation is what lets the next submit skip that step and go straight to
  // sending.
  ASSERT_TRUE(d->createdQuoteId());
  EXPECT_FALSE(d->titleField()->isEnabled()) << "what was created stays as it was sent";

  submit(*d);
  EXPECT_EQ(sent("POST", "/go-api/assessments/a-1/customer-quotes").size(), 1u) << "not created twice";
  // One send was refused and one accepted, both for the same quote id.
  EXPECT_EQ(sent("POST", "/go-api/customer-quotes/" + d->createdQuoteId()->toStdString() + "/send").size(), 2u);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  ASSERT_TRUE(d->link());
  EXPECT_TRUE(d->link()->startsWith("https://app.kestrova.test/")) << d->link()->toStdString();
  // The assessment's list holder loaded again and shows the quote as sent.
  ASSERT_TRUE(waitUntil([&] {
    // The reload runs after the dialog has closed, so the list is polled until its single row has
    // the status sent, not merely until a row exists.
    const auto rows = shown(customerQuotesProvider);
    return rows && rows->size() == 1 && rows->at(0).status == brenk::CustomerQuoteStatus::sent;
  }));
  EXPECT_EQ(shown(customerQuotesProvider)->at(0).id, *d->createdQuoteId());
}

TEST_F(QuoteDialogsTest, APreselectedCustomerQuoteShowsTheNoteAndASendWithoutLinkGivesEmptyText) {
  // Replaces the normal answer with one that has the id from the path and a status but no link.
  standin().overrideRoute("POST", R"(/go-api/customer-quotes/([^/]+)/send)",
                          [](const standin::Request&, standin::Response& res, const standin::Params& p) {
                            standin::StandinServer::sendJson(res, 200, Json{{"uid", p[0]}, {"status", "SENT"}});
                          });
  auto d = open<CreateCustomerQuoteDialog>({"li-3"});
  ASSERT_TRUE(d->preselectionNote());
  EXPECT_EQ(d->preselectionNote()->text(), QStringLiteral("1 line item selected"));
  // Line items chosen beforehand cannot be changed here, so there are no tick boxes, and the
  // submit works without any ticking.
  EXPECT_TRUE(d->lineItemTicks().isEmpty());
  fill(*d, "jane@example.com");
  submit(*d);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  // An empty text inside the optional means the quote was sent and no link came back; an optional
  // without a value would not show that the send succeeded.
  EXPECT_EQ(d->link(), std::optional<QString>(QString()));
}

TEST_F(QuoteDialogsTest, QuoteRequestSendsOneCreateAndKeepsEverythingOnFailure) {
  auto list = container().subscribe(quoteRequestsProvider(QStringLiteral("a-1")));
  ASSERT_TRUE(waitUntil([&] { return shown(quoteRequestsProvider).has_value(); }));
  auto d = open<CreateQuoteRequestDialog>({"li-1", "li-2"});
  EXPECT_EQ(d->preselectionNote()->text(), QStringLiteral("2 line items selected"));
  // The title is the only field filled in before this form is sent; the notes may stay blank.
  submit(*d);
  EXPECT_EQ(d->titleMessage()->text(), QStringLiteral("Title is required"));
  EXPECT_FALSE(d->titleMessage()->isHidden());
  QTest::keyClicks(d->titleField(), "Roofing scope");
  EXPECT_TRUE(d->titleMessage()->isHidden());
  // Blank notes are trimmed to nothing and then left out: the body below has no "notes" key, and
  // the created request has no notes.
  d->notesField()->setPlainText(QStringLiteral("   "));
  // With images alone, the body has no key for files, instead of an empty array.
  picked_ = QuoteAttachmentSelection{{}, {"i-9"}};
  d->attachButton()->click();
  ASSERT_TRUE(waitUntil([&] { return d->attachmentsText()->text() == QStringLiteral("1 file attached"); }));
  QCoreApplication::processEvents();
  widgettest::grab(*d, "quote_request_dialog");

  // The refused request creates nothing, so here the whole creation is repeated on the next
  // submit, and the title and attachments must still be in place for it.
  standin().injectStatus("POST", "/go-api/assessments/a-1/quote-requests", 400,
                         R"({"error":"contractors unavailable"})");
  submit(*d);
  EXPECT_TRUE(d->isVisible());
  EXPECT_FALSE(d->errorText().isEmpty());
  EXPECT_EQ(d->titleField()->text(), QStringLiteral("Roofing scope"));
  EXPECT_EQ(d->attachmentsText()->text(), QStringLiteral("1 file attached"));

  submit(*d);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  const auto creates = sent("POST", "/go-api/assessments/a-1/quote-requests");
  // The log counts the refused request as well as the accepted one, so two creations were asked
  // for and the second body is the one compared.
  ASSERT_EQ(creates.size(), 2u);
  EXPECT_EQ(creates[1].jsonBody().dump(),
            R"({"title":"Roofing scope","lineItemUIDs":["li-1","li-2"],"assessmentImageUIDs":["i-9"]})");
  ASSERT_TRUE(d->created());
  // The refused attempt stored no record, so the first entry in the store is the one the dialog
  // reports.
  EXPECT_EQ(d->created()->id.toStdString(), standin().store().list("quote-requests")[0]["id"].get<std::string>());
  EXPECT_EQ(d->created()->status, brenk::QuoteRequestStatus::open);
  EXPECT_FALSE(d->created()->notes);
  // The created request shows in the assessment's list.
  ASSERT_TRUE(waitUntil([&] {
    const auto rows = shown(quoteRequestsProvider);
    return rows && rows->size() == 1;
  }));
  EXPECT_EQ(shown(quoteRequestsProvider)->at(0).id, d->created()->id);
  EXPECT_EQ(shown(quoteRequestsProvider)->at(0).title, QStringLiteral("Roofing scope"));

  // Closing creates nothing.
  auto e = open<CreateQuoteRequestDialog>({"li-1"});
  e->closeButton()->click();
  EXPECT_EQ(e->result(), QDialog::Rejected);
  // Still the two requests from before: closing the second dialog has added none.
  EXPECT_EQ(sent("POST", "/go-api/assessments/a-1/quote-requests").size(), 2u);
}
