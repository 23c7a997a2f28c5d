/*
 * Walks the export dialog, its Fergus, Xero and CSV panels, the Fergus job dialog and the success
 * dialog through demo data and grabs a picture of each state. The whole walk runs once per theme,
 * and the theme's name ends each picture's name, as in "export_csv_dark". Within a pass the window
 * is 1200 wide at first and 700 for the last picture. A dialog is rejected and the events settled
 * before the next export dialog opens, because the helper finds that dialog by searching the
 * window's children.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "brenk_common/models/integrations/xero.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/export/accounting_export_options.h"
#include "kestrova/screens/assessments/export/csv_export_options.h"
#include "kestrova/screens/assessments/export/export_dialog.h"
#include "kestrova/screens/assessments/export/export_success_dialog.h"
#include "kestrova/screens/assessments/export/fergus_create_dialog.h"
#include "kestrova/screens/assessments/export/fergus_export_options.h"
#include "tests/kestrova/screens/assessments/export/export_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

class ExportScreenshotsTest : public testsupport::ExportTest {
 protected:
  // A failed ASSERT leaves the test body early with dialogs still open, so they are rejected here
  // while the window still exists; the base class destroys it.
  void TearDown() override {
    for (auto* d : window().findChildren<QDialog*>()) {
      if (d->isVisible()) d->reject();
    }
    settle();
    // The theme manager is one instance for the whole process, so without this the dark pass would
    // carry over into later tests.
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    ExportTest::TearDown();
  }
  static void shot(QWidget* widget, const QString& name) {
    // Handling one event can post others, such as layout and repaint requests, so a single round
    // could grab a half laid out widget.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    widgettest::grab(*widget, name);
  }
  ExportDialog* open() {
    // Spawned and not awaited, so that the test can go on working with the open dialog.
    brenk::spawn(ExportButton::showExportDialog(&window(), container(), QStringLiteral("a1")));
    ExportDialog* dialog = nullptr;
    // The look-up is repeated on each poll because the dialog may not exist yet. EXPECT is used
    // since ASSERT cannot stand in a function that returns a value; callers therefore check the
    // result for null.
    EXPECT_TRUE(waitUntil([&] { return (dialog = window().findChild<ExportDialog*>()) && dialog->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return dialog && dialog->optionsPanel(); }));
    return dialog;
  }
};

TEST_F(ExportScreenshotsTest, TheExportDialogsInLightAndDarkWideAndNarrow) {
  seedIntegrations();
  loadIntegrations();
  for (const char* theme : {"light", "dark"}) {
    const QString suffix = QLatin1String("_") + QLatin1String(theme);
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(
        std::nullopt, QByteArray(theme) == "dark" ? brenk::Brightness::dark : brenk::Brightness::light,
        brenk::AppStyle::material));
    resizeTo(1200);
    ExportDialog* dialog = open();
    ASSERT_TRUE(dialog);
    shot(dialog, QStringLiteral("export_fergus") + suffix);
    // Nothing has been chosen yet, so this cast also checks that the dialog starts on a Fergus
    // account.
    auto* fergus = qobject_cast<FergusExportOptions*>(dialog->optionsPanel());
    ASSERT_TRUE(fergus);
    brenk::FergusCustomer customer;
    customer.id = 2001;
    customer.customerFullName = QStringLiteral("Bayside Strata Management");
    fergus->chooseCustomer(customer);
    brenk::spawn(fergus->showCreateJobDialog());
    FergusCreateDialog* create = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (create = fergus->createDialog()) != nullptr; }));
    create->setText(QStringLiteral("jobTitle"), QStringLiteral("Gutter repair"));
    shot(create, QStringLiteral("fergus_create_job") + suffix);
    create->reject();
    settle();

    dialog->chooseValue(QStringLiteral("xero:demo-xero"));
    auto* xero = qobject_cast<AccountingExportOptions*>(dialog->optionsPanel());
    ASSERT_TRUE(xero);
    // Grabbing earlier could show the panel without its lists.
    ASSERT_TRUE(waitUntil([&] { return xero->pickListsLoaded(); }));
    shot(dialog, QStringLiteral("export_xero") + suffix);
    dialog->chooseValue(QStringLiteral("csv"));
    // The "columns" entry in the collected options is the sign that the CSV panel is ready.
    ASSERT_TRUE(waitUntil([&] { return dialog->collectedOptions().contains(QStringLiteral("columns")); }));
    shot(dialog, QStringLiteral("export_csv") + suffix);
    dialog->reject();
    settle();

    // The reply is parsed from fixed JSON, so the success dialog is shown without running an
    // export.
    auto reply = std::make_shared<brenk::XeroExportResponse>(brenk::XeroExportResponse::fromJson(
        Json{{"success", true},
             {"message", "Assessment a1 exported to Xero as quote QU-0042."},
             {"externalUrl", "https://go.xero.example.test/app/quotes/edit/xq-a1"},
             {"xeroQuoteId", "xq-a1"},
             {"quoteNumber", "QU-0042"},
             {"metadata", {{"lineItems", 8}, {"total", 2375.5}, {"currency", "AUD"}}}}));
    ExportSuccessDialog* success = ExportSuccessDialog::openFor(&window(), QStringLiteral("xero"), reply);
    ASSERT_TRUE(waitUntil([&] { return success->isVisible(); }));
    // The details start collapsed; the click brings the three metadata entries into the picture.
    success->detailsToggle()->click();
    shot(success, QStringLiteral("export_success") + suffix);
    success->reject();
    settle();

    // The window is narrowed while no dialog is open, so the next one is built for 700 from the
    // start.
    resizeTo(700);
    dialog = open();
    ASSERT_TRUE(dialog);
    dialog->chooseValue(QStringLiteral("csv"));
    ASSERT_TRUE(waitUntil([&] { return dialog->collectedOptions().contains(QStringLiteral("columns")); }));
    EXPECT_LE(dialog->width(), 700);
    shot(dialog, QStringLiteral("export_csv_700") + suffix);
    dialog->reject();
    settle();
  }
}

}  // namespace
