/*
 * Checks the dialog shown after an export: the rows and buttons a service's reply brings, what its
 * copy buttons put on the clipboard, and which links it opens. The dialog tests parse a reply from
 * JSON, open the dialog with it and act on its buttons. Toasts and opened links land in lists that
 * the base fixture fills, so a test clears a list when earlier entries would blur the result. The
 * last test calls the text helpers directly.
 */
#include "kestrova/screens/assessments/export/export_success_dialog.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "brenk_common/models/integrations/fergus.h"
#include "brenk_common/models/integrations/quickbooks.h"
#include "brenk_common/models/integrations/xero.h"
#include "tests/kestrova/screens/assessments/export/export_test_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

class ExportSuccessDialogTest : public testsupport::ExportTest {
 protected:
  // The dialogs are children of the window, so they are deleted before the base class destroys it.
  // findChildren returns a list of its own, which stays valid while the children go.
  void TearDown() override {
    for (auto* d : window().findChildren<ExportSuccessDialog*>()) delete d;
    ExportTest::TearDown();
  }
  ExportSuccessDialog* show(const QString& key, std::shared_ptr<const brenk::ExportResponse> reply) {
    ExportSuccessDialog* dialog = ExportSuccessDialog::openFor(&window(), key, std::move(reply));
    EXPECT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    return dialog;
  }
  // Joins each row into one string, so a single comparison covers labels, values and order: label
  // "Xero Quote ID" with value "xq-9" gives "Xero Quote ID=xq-9".
  static QStringList labels(const QList<ExportSuccessDialog::Row>& rows) {
    QStringList out;
    for (const auto& row : rows) out << row.label + QStringLiteral("=") + row.value;
    return out;
  }
};

TEST_F(ExportSuccessDialogTest, ShowsEachServicesRowsAndCopiesTheirValues) {
  // With neither an external address nor metadata in the reply, the dialog has no open button and
  // no details toggle.
  auto xero = std::make_shared<brenk::XeroExportResponse>(brenk::XeroExportResponse::fromJson(
      Json{{"success", true}, {"message", "Quote created in Xero"}, {"xeroQuoteId", "xq-9"}}));
  ExportSuccessDialog* dialog = show(QStringLiteral("xero"), xero);
  EXPECT_EQ(labels(dialog->rows()), QStringList{"Xero Quote ID=xq-9"});
  EXPECT_FALSE(dialog->openButton());
  EXPECT_FALSE(dialog->detailsToggle());
  dialog->copyButton(QStringLiteral("Xero Quote ID"))->click();
  ASSERT_TRUE(waitUntil([&] { return toasted(QStringLiteral("Copied to clipboard")); }));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("xq-9"));
  dialog->closeButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));

  // The reply holds an invoice id too, yet the link is the only row expected, labelled with the
  // service key as passed in.
  auto qb = std::make_shared<brenk::QuickBooksExportResponse>(brenk::QuickBooksExportResponse::fromJson(
      Json{{"success", true},
           {"message", "Invoice created"},
           {"externalUrl", "https://quickbooks.example.test/inv/7"},
           {"quickBooksInvoiceId", "qb-7"},
           {"metadata", {{"lineItems", 12}, {"taxes", {{"GST", 10}}}, {"note", "ok"}}}}));
  dialog = show(QStringLiteral("quickbooks"), qb);
  EXPECT_EQ(labels(dialog->rows()), QStringList{"View in quickbooks=https://quickbooks.example.test/inv/7"});
  ASSERT_TRUE(dialog->detailsToggle());
  EXPECT_FALSE(dialog->detailsExpanded());
  // The detail rows can be read while still collapsed. They keep the reply's order, "taxes" before
  // "note", and a nested object appears as compact JSON.
  EXPECT_EQ(labels(dialog->detailRows()), (QStringList{"lineItems=12", "taxes={\"GST\":10}", "note=ok"}));
  dialog->detailsToggle()->click();
  EXPECT_TRUE(dialog->detailsExpanded());
  screenshot(QStringLiteral("export_success_quickbooks"));
  // The Xero part left the same toast in the list; without clearing it the wait below would
  // succeed at once, perhaps before the new copy.
  toasts_.clear();
  dialog->copyButton(QStringLiteral("lineItems"))->click();
  ASSERT_TRUE(waitUntil([&] { return toasted(QStringLiteral("Copied to clipboard")); }));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("12"));
  dialog->openButton()->click();
  ASSERT_EQ(opened_.size(), 1);
  EXPECT_EQ(opened_.front(), QUrl(QStringLiteral("https://quickbooks.example.test/inv/7")));

  // Empty metadata counts as none, so no toggle is expected, while each of the two ids gets its
  // own row.
  auto fergus = std::make_shared<brenk::FergusExportResponse>(brenk::FergusExportResponse::fromJson(
      Json{{"success", true}, {"message", "Job exported"}, {"fergusJobId", "fj-1"}, {"fergusQuoteId", "fq-2"},
           {"metadata", Json::object()}}));
  dialog = show(QStringLiteral("fergus"), fergus);
  EXPECT_EQ(labels(dialog->rows()), (QStringList{"Fergus Job ID=fj-1", "Fergus Quote ID=fq-2"}));
  EXPECT_FALSE(dialog->detailsToggle());
}

TEST_F(ExportSuccessDialogTest, OnlyWebAddressesAreOpened) {
  // The fixture's opener stands where the browser is; the rule before it is the program's.
  const struct {
    const char* address;
    bool opens;
  } rows[] = {{"https://xero.example.test/q/1", true},
              {"http://localhost:8080/q/1", true},
              {"javascript:alert(1)", false},
              {"file:///etc/passwd", false},
              {"xero://quote/1", false}};
  for (const auto& row : rows) {
    opened_.clear();
    auto reply = std::make_shared<brenk::XeroExportResponse>(
        brenk::XeroExportResponse::fromJson(Json{{"success", true}, {"externalUrl", row.address}}));
    ExportSuccessDialog* dialog = show(QStringLiteral("xero"), reply);
    // The button is there for refused addresses as well; the refusal comes only when the address
    // is to be opened.
    ASSERT_TRUE(dialog->openButton()) << row.address;
    dialog->openButton()->click();
    auto* link = dialog->findChild<QLabel*>(QStringLiteral("exportLink"));
    ASSERT_TRUE(link);
    // Emits the signal a click on the link would send, so the label's own path to the opener is
    // covered.
    emit link->linkActivated(QString::fromLatin1(row.address));
    EXPECT_EQ(opened_.size(), row.opens ? 2 : 0) << row.address;
    delete dialog;
  }
}

TEST_F(ExportSuccessDialogTest, MetadataValuesReadAsWritten) {
  // A plain string comes out without quotes, but a string inside an array keeps them, as the
  // [1,"a"] case shows.
  EXPECT_EQ(exportMetadataText(Json("text")), QStringLiteral("text"));
  EXPECT_EQ(exportMetadataText(Json(42)), QStringLiteral("42"));
  EXPECT_EQ(exportMetadataText(Json(12.5)), QStringLiteral("12.5"));
  EXPECT_EQ(exportMetadataText(Json(true)), QStringLiteral("true"));
  EXPECT_EQ(exportMetadataText(Json::array({1, "a"})), QStringLiteral("[1,\"a\"]"));
  // The key "myob" comes back unchanged, while "fergus" gets its display name.
  EXPECT_EQ(exportIntegrationName(QStringLiteral("myob")), QStringLiteral("myob"));
  EXPECT_EQ(exportIntegrationName(QStringLiteral("fergus")), QStringLiteral("Fergus"));
}

}  // namespace
