/*
 * Takes the export dialog from choosing a target, through the options its panel collects, to the
 * request sent and the reply shown. open() starts the dialog as a user would and leaves it
 * running, so each test waits for the state it needs before acting. Service exports end in a
 * success dialog or a failure toast, while CSV exports go through a save prompt that the fixture
 * answers. Other tests call the request and file name functions directly, without a dialog.
 * Whether integrations are loaded before or after opening matters, since it decides the first
 * selection.
 */
#include "kestrova/screens/assessments/export/export_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "brenk_common/utils/spawn.h"
#include "kestrova/screens/assessments/export/csv_export_options.h"
#include "kestrova/screens/assessments/export/export_neighbour.h"
#include "kestrova/screens/assessments/export/export_requests.h"
#include "kestrova/screens/assessments/export/export_success_dialog.h"
#include "kestrova/screens/assessments/export/fergus_export_options.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"
#include "kestrova/screens/settings/widgets/integration_cards/integration_panel_parts.h"
#include "tests/kestrova/screens/assessments/export/export_test_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// The fields of one CSV line (every field quoted, "" inside a field).
QStringList csvFields(const QString& line) {
  // Walks the line once, with quoted telling whether a comma belongs to the text or ends the
  // field. The line "a,b",c gives the two fields a,b and c.
  QStringList out;
  QString field;
  bool quoted = false;
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (quoted) {
      // A doubled quote has to be tested before a closing one. In "6"" pipe" the first inner quote
      // adds one quote to the field and the second is skipped, giving 6" pipe. Tested the other
      // way round, the field would close after the 6.
      if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
        field += c;
        ++i;
      } else if (c == QLatin1Char('"')) {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == QLatin1Char('"')) {
      quoted = true;
    } else if (c == QLatin1Char(',')) {
      out << field;
      field.clear();
    } else {
      field += c;
    }
  }
  // The last field has no comma after it, so it is added here. An empty line therefore gives one
  // empty field, and "a," gives two.
  out << field;
  return out;
}

class ExportDialogTest : public testsupport::ExportTest {
 protected:
  void TearDown() override {
    // Dialogs are closed while the container and window still exist, because the spawned openers
    // are still waiting on them.
    closeDialogs();
    ExportTest::TearDown();
  }
  // Closes every dialog on show as the user would (so the openers' waits end), then drops them.
  void closeDialogs() {
    for (auto* d : window().findChildren<QDialog*>()) {
      if (d->isVisible()) d->reject();
    }
    // The openers get time to resume after their dialogs were rejected, and only then are the
    // dialogs deleted. The second loop searches afresh, since some of those found before may be
    // gone by now.
    settle();
    for (auto* d : window().findChildren<QDialog*>()) delete d;
  }
  ExportDialog* open() {
    // The opener is spawned and not waited for, because it goes on until the dialog is closed and
    // the test has to act on the dialog before that.
    brenk::spawn(ExportButton::showExportDialog(&window(), container(), QStringLiteral("a1")));
    ExportDialog* dialog = nullptr;
    // The pointer is assigned inside the condition. While no dialog exists it is null, and
    // visibility is not asked.
    EXPECT_TRUE(waitUntil([&] { return (dialog = window().findChild<ExportDialog*>()) && dialog->isVisible(); }));
    return dialog;
  }
  // Returns the entries in the order shown, with " *" added where the item's data under UserRole +
  // 1 is true, so one comparison covers names, order and stars.
  static QStringList boxLabels(ExportDialog* dialog) {
    QStringList out;
    for (int i = 0; i < dialog->targetBox()->count(); ++i) {
      out << dialog->targetBox()->itemText(i) +
                 (dialog->targetBox()->itemData(i, Qt::UserRole + 1).toBool() ? QStringLiteral(" *") : QString());
    }
    return out;
  }
  ExportSuccessDialog* successDialog() {
    ExportSuccessDialog* found = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (found = window().findChild<ExportSuccessDialog*>()) && found->isVisible(); }));
    return found;
  }
};

TEST_F(ExportDialogTest, ListsTheEnabledAccountsWithTheDefaultsStarredAndCsvLast) {
  seedIntegrations();
  loadIntegrations();
  ExportDialog* dialog = open();
  EXPECT_EQ(boxLabels(dialog), (QStringList{"Fergus - Main Office *", "Fergus - Branch", "Xero *", "MYOB *", "CSV Export"}));
  // Loaded before the dialog opened: the first account is chosen, its panel on show.
  ASSERT_TRUE(waitUntil([&] { return dialog->selectedKey().has_value(); }));
  EXPECT_EQ(dialog->selectedKey(), QStringLiteral("fergus"));
  EXPECT_EQ(dialog->selectedInstanceId(), QStringLiteral("demo-fergus-main"));
  // The value joins service and account as "fergus:demo-fergus-main", which tells two accounts of
  // one service apart. CSV has no account, so its value is just "csv".
  EXPECT_EQ(dialog->dropdownValue(), QStringLiteral("fergus:demo-fergus-main"));
  EXPECT_TRUE(qobject_cast<FergusExportOptions*>(dialog->optionsPanel()));
}

TEST_F(ExportDialogTest, OpenedBeforeTheIntegrationsArriveItKeepsCsv) {
  seedIntegrations();
  // The integrations are seeded but not loaded, so at first the dialog has only CSV to offer. The
  // other targets arrive later and must not move the selection.
  ExportDialog* dialog = open();
  ASSERT_TRUE(waitUntil([&] { return dialog->targets().size() == 5; }));
  EXPECT_EQ(dialog->selectedKey(), QStringLiteral("csv"));
  EXPECT_EQ(dialog->dropdownValue(), QStringLiteral("csv"));
  EXPECT_TRUE(qobject_cast<CsvExportOptions*>(dialog->optionsPanel()));
  EXPECT_EQ(standin().requests("GET", "/go-api/integrations").size(), 1u);
}

TEST_F(ExportDialogTest, EveryChangeOfEntryClearsTheOptionsAndBuildsThePanelAnew) {
  seedIntegrations();
  loadIntegrations();
  ExportDialog* dialog = open();
  ASSERT_TRUE(waitUntil([&] { return dialog->selectedKey().has_value(); }));
  dialog->chooseValue(QStringLiteral("xero:demo-xero"));
  // Choosing an entry does not fill the options by itself. They arrive when the new panel reports
  // its three defaults, so the test has to wait.
  ASSERT_TRUE(waitUntil([&] { return dialog->collectedOptions().size() == 3; }));
  // A QPointer turns null if the old panel is deleted. A raw pointer could by chance equal the
  // address of a new panel and spoil the comparison below.
  QPointer<QWidget> xero = dialog->optionsPanel();
  dialog->chooseValue(QStringLiteral("csv"));
  // This is checked straight after the choice, before the new panel's first report fills the
  // options again.
  EXPECT_TRUE(dialog->collectedOptions().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return dialog->collectedOptions().contains(QStringLiteral("columns")); }));
  dialog->chooseValue(QStringLiteral("xero:demo-xero"));
  EXPECT_TRUE(dialog->collectedOptions().isEmpty());
  EXPECT_NE(dialog->optionsPanel(), xero.data());
  ASSERT_TRUE(waitUntil([&] { return dialog->collectedOptions().size() == 3; }));
  EXPECT_EQ(dialog->collectedOptions().value(QStringLiteral("contactId")).toString(), QStringLiteral("c-1002"));
  // Two accounts of one service: a new panel too.
  dialog->chooseValue(QStringLiteral("fergus:demo-fergus-main"));
  QPointer<QWidget> main = dialog->optionsPanel();
  dialog->chooseValue(QStringLiteral("fergus:demo-fergus-branch"));
  EXPECT_NE(dialog->optionsPanel(), main.data());
  EXPECT_EQ(dialog->dropdownValue(), QStringLiteral("fergus:demo-fergus-branch"));
}

TEST_F(ExportDialogTest, CsvExportSavesTheServicesFileWithTheChosenColumns) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("scope.csv"));
  // This is the path the save prompt will answer with, so it is set before the export starts.
  save_->answer = path;
  ExportDialog* dialog = open();
  ASSERT_TRUE(waitUntil([&] { return qobject_cast<CsvExportOptions*>(dialog->optionsPanel()); }));
  auto* csv = qobject_cast<CsvExportOptions*>(dialog->optionsPanel());
  // The Name column is ticked but locked, so an export always has it.
  EXPECT_FALSE(csv->columnBox(QStringLiteral("Name"))->isEnabled());
  // Margin is not among the default columns. One click adds it, and it comes last in both the
  // query and the file.
  csv->columnBox(QStringLiteral("Margin"))->click();
  dialog->exportButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toasted(QStringLiteral("CSV export completed successfully")); }));
  EXPECT_FALSE(window().findChild<ExportDialog*>() && window().findChild<ExportDialog*>()->isVisible());

  const auto sent = standin().requests("GET", "/go-api/assessments/a1/line-items-csv");
  ASSERT_EQ(sent.size(), 1u);
  // Blanks inside column names are encoded as %20, while the commas between the names stay as they
  // are.
  EXPECT_EQ(sent.front().query, "columns=Name,Type,Quantity,Unit,Unit%20Price,Total%20Cost,Source,Margin&hideLeafItems=false");
  EXPECT_EQ(save_->offered, QStringLiteral("lineitems_a1.csv"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file ends with a line break, which would leave an empty last piece, so empty parts are
  // skipped before counting.
  QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1 + 8);  // the header and the eight demo line items
  EXPECT_EQ(csvFields(lines[0]), (QStringList{"Name", "Type", "Quantity", "Unit", "Unit Price", "Total Cost", "Source",
                                             "Margin"}));
  QStringList names;
  for (int i = 1; i < lines.size(); ++i) names << csvFields(lines[i]).front();
  EXPECT_TRUE(names.contains(QStringLiteral("Replace dented gutter section")));
  // names starts at the first line after the header, so an index in it is one less than in lines:
  // names[0] comes from lines[1].
  const QStringList gutter = csvFields(lines[names.indexOf(QStringLiteral("Replace dented gutter section")) + 1]);
  EXPECT_EQ(gutter[1], QStringLiteral("Material"));
  EXPECT_EQ(gutter[2], QStringLiteral("6"));
  // Position 7 is the added Margin column, written as the fraction 0.2 and not as a percentage.
  EXPECT_EQ(gutter[7], QStringLiteral("0.2"));
}

TEST_F(ExportDialogTest, CancelledSaveWritesNothingAndStillCloses) {
  QTemporaryDir dir;
  // An empty answer stands for a user who cancels the save prompt.
  save_->answer.reset();
  ExportDialog* dialog = open();
  ASSERT_TRUE(waitUntil([&] { return dialog->collectedOptions().contains(QStringLiteral("columns")); }));
  dialog->exportButton()->click();
  // The toast comes after a cancelled save too, so it marks the end of the export and does not
  // prove that a file was written.
  ASSERT_TRUE(waitUntil([&] { return toasted(QStringLiteral("CSV export completed successfully")); }));
  EXPECT_EQ(save_->calls, 1);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportDialogTest, ServiceExportsSendTheirRequest) {
  seedIntegrations();
  loadIntegrations();
  // The rows cover how each service wants its request. Xero takes the options beside assessmentId,
  // while the others nest them under overrides. Fergus ids are collected as text and sent as
  // numbers, so "2001" becomes 2001. A null string and a missing account both lead to the path
  // without an instance. With no options at all, the overrides key is left out.
  const struct {
    const char* key;
    std::optional<QString> instance;
    ExportOptions options;
    const char* path;
    Json body;
  } rows[] = {
      {"xero", QStringLiteral("demo-xero"),
       {{"contactId", "c-1"}, {"accountCode", "200"}, {"taxType", "OUTPUT"}},
       "/go-api/integrations/xero/instances/demo-xero/export/a1",
       {{"assessmentId", "a1"}, {"contactId", "c-1"}, {"accountCode", "200"}, {"taxType", "OUTPUT"}}},
      {"myob", QStringLiteral("demo-myob"),
       {{"customerUid", "m-cu-1"}, {"taxCodeUid", "m-tx-1"}},
       "/go-api/integrations/myob/instances/demo-myob/export/a1",
       {{"assessmentId", "a1"}, {"overrides", {{"customerUid", "m-cu-1"}, {"taxCodeUid", "m-tx-1"}}}}},
      {"quickbooks", QString(),
       {{"itemId", "2"}, {"groupBy", "location"}},
       "/go-api/integrations/quickbooks/export/a1",
       {{"assessmentId", "a1"}, {"overrides", {{"itemId", "2"}, {"groupBy", "location"}}}}},
      {"fergus", QStringLiteral("demo-fergus-branch"),
       {{"customerId", "2001"}, {"siteId", "3001"}, {"jobId", "4001"}},
       "/go-api/integrations/fergus/instances/demo-fergus-branch/export/a1",
       {{"assessmentId", "a1"}, {"overrides", {{"customerId", 2001}, {"siteId", 3001}, {"jobId", 4001}}}}},
      {"fergus", std::nullopt, {}, "/go-api/integrations/fergus/export/a1", {{"assessmentId", "a1"}}},
  };
  for (const auto& row : rows) {
    // Each row starts with an empty log, so the count of one below belongs to that row alone.
    standin().clearRequests();
    const auto reply = runSync(sendServiceExport(container(), QString::fromLatin1(row.key), row.instance,
                                                 QStringLiteral("a1"), row.options));
    ASSERT_TRUE(reply) << row.path;
    EXPECT_TRUE(reply->success) << row.path;
    const auto sent = standin().requests("POST", row.path);
    ASSERT_EQ(sent.size(), 1u) << row.path;
    EXPECT_EQ(Json::parse(sent.front().body), row.body) << row.path;
  }
  // A Fergus id that is not a decimal integer is never sent.
  standin().clearRequests();
  // The id is refused as a whole: taking only its leading digits would send 12, which could be
  // another customer.
  EXPECT_ANY_THROW(runSync(sendServiceExport(container(), QStringLiteral("fergus"), std::nullopt, QStringLiteral("a1"),
                                             {{"customerId", "12a"}})));
  EXPECT_TRUE(standin().requests("POST", "/go-api/integrations/fergus/export/a1").empty());
}

TEST_F(ExportDialogTest, XeroDefaultsReachTheServiceAndItsReplyOpensTheSuccessDialog) {
  seedIntegrations();
  loadIntegrations();
  ExportDialog* dialog = open();
  ASSERT_TRUE(waitUntil([&] { return dialog->selectedKey().has_value(); }));
  dialog->chooseValue(QStringLiteral("xero:demo-xero"));
  auto* panel = qobject_cast<AccountingExportOptions*>(dialog->optionsPanel());
  ASSERT_TRUE(panel);
  // Both conditions are needed: the pick lists are in and the three defaults have reached the
  // dialog. The export then starts from a settled panel.
  ASSERT_TRUE(waitUntil([&] { return panel->pickListsLoaded() && dialog->collectedOptions().size() == 3; }));
  settle();
  dialog->exportButton()->click();
  ExportSuccessDialog* success = successDialog();
  ASSERT_TRUE(success);
  // The user chose nothing but the account, so the contact, account code and tax type in this
  // request are the panel's reported defaults.
  const auto sent = standin().requests("POST", "/go-api/integrations/xero/instances/demo-xero/export/a1");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Json::parse(sent.front().body),
            (Json{{"assessmentId", "a1"}, {"contactId", "c-1002"}, {"accountCode", "270"}, {"taxType", "OUTPUT"}}));
  EXPECT_FALSE(window().findChild<ExportDialog*>() && window().findChild<ExportDialog*>()->isVisible());
  // The next lines read the first two rows by index, so too few rows have to end the test here.
  ASSERT_GE(success->rows().size(), 2);
  EXPECT_EQ(success->rows()[0].label, QStringLiteral("View in Xero"));
  EXPECT_EQ(success->rows()[1].label, QStringLiteral("Xero Quote ID"));
  EXPECT_EQ(success->rows()[1].value, QStringLiteral("xq-a1"));
  EXPECT_FALSE(success->detailsExpanded());
}

TEST_F(ExportDialogTest, FailedExportsKeepTheDialogOpenWithItsSelection) {
  seedIntegrations();
  loadIntegrations();
  ExportDialog* dialog = open();
  ASSERT_TRUE(waitUntil([&] { return dialog->selectedKey().has_value(); }));
  dialog->chooseValue(QStringLiteral("xero:demo-xero"));
  ASSERT_TRUE(waitUntil([&] { return dialog->collectedOptions().size() == 3; }));
  const std::string path = "/go-api/integrations/xero/instances/demo-xero/export/a1";
  // An HTTP success status is not enough. An answer with success false shows its own message, or a
  // stock sentence if it has none. The 202 answer has no success entry, so it counts as a failure
  // and its body is quoted in the toast.
  const struct {
    int status;
    const char* body;
    const char* toast;
  } rows[] = {
      {200, R"({"success": false, "message": "Contact is archived"})", "Export failed: Contact is archived"},
      {200, R"({"success": false})", "Export failed: The service did not complete the export."},
      {202, R"({"queued": true})", "Export failed: Exception: Failed to export assessment: {\"queued\": true}"},
  };
  for (const auto& row : rows) {
    // Old toasts are removed so that the wait below can only be met by this round's answer.
    toasts_.clear();
    standin().injectStatus("POST", path, row.status, row.body);
    dialog->exportButton()->click();
    // The toast alone is not enough to go on: the buttons are checked next, and they are usable
    // again only when the export has ended.
    ASSERT_TRUE(waitUntil([&] { return !toasts_.isEmpty() && !dialog->isExporting(); })) << row.toast;
    EXPECT_EQ(toasts_.last(), QString::fromUtf8(row.toast));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->selectedKey(), QStringLiteral("xero"));
    EXPECT_EQ(dialog->collectedOptions().size(), 3);
    EXPECT_TRUE(dialog->exportButton()->isEnabled());
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());
    EXPECT_FALSE(window().findChild<ExportSuccessDialog*>());
  }
  toasts_.clear();
  standin().injectStatus("POST", path, 500, R"({"detail": "Xero is down"})", -1);
  dialog->exportButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !toasts_.isEmpty() && !dialog->isExporting(); }));
  // For an error status only the start of the message is compared, since the rest comes from the
  // error itself.
  EXPECT_TRUE(toasts_.last().startsWith(QStringLiteral("Export failed: "))) << toasts_.last().toStdString();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(window().findChild<ExportSuccessDialog*>());
  standin().clearFaults();
}

TEST_F(ExportDialogTest, CsvFileNamesAreBareNames) {
  // The name comes from a response header and has to end up as a bare file name. Folders before
  // the last slash or backslash are cut off and control characters are dropped. A missing or empty
  // name, or "..", gives lineitems_export.csv. The control character literal is split in two
  // because "b" is a hex digit and would otherwise be read as part of \x1f.
  const struct {
    const char* header;
    const char* name;
  } rows[] = {
      {"attachment; filename=\"scope of works.csv\"", "scope of works.csv"},
      {"attachment; filename=scope.csv; size=10", "scope.csv; size=10"},
      {"", "lineitems_export.csv"},
      {"attachment", "lineitems_export.csv"},
      {"attachment; filename=\"\"", "lineitems_export.csv"},
      {"attachment; filename=\"../../home/ann/.bashrc\"", ".bashrc"},
      {"attachment; filename=\"C:\\Users\\ann\\scope.csv\"", "scope.csv"},
      {"attachment; filename=\"..\"", "lineitems_export.csv"},
      {"attachment; filename=\"a\x01\x1f" "b.csv\"", "ab.csv"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(csvExportFileName(QString::fromLatin1(row.header)), QString::fromLatin1(row.name)) << row.header;
  }
  // The slash in the id is encoded as %2F, so "a/1" stays one path segment and does not become
  // two.
  const QString url = csvExportUrl(QStringLiteral("a/1"), {{"columns", defaultCsvExportColumns()}, {"hideLeafItems", true}});
  EXPECT_TRUE(url.endsWith(QStringLiteral("/go-api/assessments/a%2F1/line-items-csv?columns=Name,Type,Quantity,Unit,"
                                          "Unit%20Price,Total%20Cost,Source&hideLeafItems=true")))
      << url.toStdString();
}

TEST_F(ExportDialogTest, BothWorkspacesMountTheExportButtonAndDialog) {
  // The neighbours are shared by the whole program. A copy is kept and put back at the end, so
  // that other tests find them as they were.
  const WorkspaceNeighbours saved = workspaceNeighbours();
  installExportNeighbours();
  QWidget* button = workspaceNeighbours().exportButton(container(), QStringLiteral("a1"), &window());
  ASSERT_TRUE(qobject_cast<ExportButton*>(button));
  EXPECT_EQ(button->toolTip(), QStringLiteral("Export"));
  qobject_cast<ExportButton*>(button)->click();
  ASSERT_TRUE(waitUntil([&] { return window().findChild<ExportDialog*>() != nullptr; }));
  EXPECT_EQ(window().findChild<ExportDialog*>()->assessmentId(), QStringLiteral("a1"));
  // The first dialog has to be gone before the second opener runs, or the wait below would be met
  // by the old one.
  closeDialogs();
  brenk::spawn(workspaceNeighbours().showExportDialog(&window(), container(), QStringLiteral("a1")));
  ASSERT_TRUE(waitUntil([&] { return window().findChild<ExportDialog*>() != nullptr; }));
  delete button;
  workspaceNeighbours() = saved;
}

}  // namespace
