/*
 * Drives the page navigator and the file list panel through their inputs structs, with callbacks
 * that record what a host would be told. Each widget is built once per test and later states reach
 * it through setInputs, so the tests also cover the change from one file or state to the next.
 * Page picks and PDF loads finish later and are awaited with the event loop running. Deleting goes
 * through a confirmation dialog in both widgets, and the callback runs only after the confirm
 * button. The rules for status lines, icons and row actions are checked as plain functions,
 * without a fixture.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "kestrova/screens/assessments/tender/widgets/file_list_panel.h"
#include "kestrova/screens/assessments/tender/widgets/page_navigator.h"
#include "kestrova/services/measurement/pdf_document_registry.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "tests/kestrova/screens/tender/document_viewer_test_support.h"

namespace {

using namespace kestrova;
using brenk::Json;

// The recorders are fixture members, so they outlive the navigator that each test creates on its
// stack and whose callbacks capture this.
class PageNavigatorTest : public testsupport::DocumentViewerTest {
 protected:
  // Copies files_ as it is at the time of the call, so a test must fill files_ first. No delete
  // callback is set, and that is what keeps the delete button hidden.
  PageNavigatorInputs inputsFor(const brenk::AssessmentFile& file, int totalPages = 1) {
    PageNavigatorInputs inputs;
    inputs.currentFile = file;
    inputs.files = files_;
    inputs.totalPages = totalPages;
    inputs.onPageSelected = [this](int page) { picked_.push_back(page); };
    inputs.onFileSelected = [this](const brenk::AssessmentFile& chosen) { chosen_.push_back(chosen.id); };
    inputs.onDownloadFile = [this](const brenk::AssessmentFile& f) { downloads_.push_back(f.id); };
    return inputs;
  }
  QList<brenk::AssessmentFile> files_;
  std::vector<int> picked_;
  std::vector<QString> chosen_;
  std::vector<QString> downloads_;
};

TEST_F(PageNavigatorTest, CardsForOtherTypesAndSheetsForWorkbooks) {
  const auto csv = fileOf(QStringLiteral("c"), QStringLiteral("Quantities.csv"), store("k/q.csv", "a\n", "text/csv"));
  // The two-byte body is no real workbook. That is enough here, because the sheet count and names
  // reach the navigator through its inputs.
  const auto xlsx = fileOf(QStringLiteral("x"), QStringLiteral("Rates.xlsx"), store("k/r.xlsx", "PK"));
  // Has no name, only a key. The card takes its "Email" label from the key's .msg, while the name
  // shown falls back to "Unnamed file".
  const auto unnamed = fileOf(QStringLiteral("u"), std::nullopt, store("k/blob.msg", "x"));
  files_ = {csv, xlsx, unnamed};
  PageNavigator navigator(inputsFor(csv));
  EXPECT_EQ(navigator.section(), PageNavigator::Section::card);
  EXPECT_EQ(navigator.cardLabel(), QStringLiteral("CSV"));
  EXPECT_EQ(navigator.cardName(), QStringLiteral("Quantities.csv"));
  // isVisibleTo works although the navigator is never shown; isVisible would be false for both
  // buttons.
  EXPECT_FALSE(navigator.deleteButton()->isVisibleTo(&navigator));
  EXPECT_TRUE(navigator.downloadButton()->isVisibleTo(&navigator));
  navigator.downloadButton()->click();
  EXPECT_EQ(downloads_, std::vector<QString>{"c"});

  PageNavigatorInputs workbook = inputsFor(xlsx, 4);
  // Two names for four sheets: the count comes from totalPages, and the tiles without a name are
  // numbered by position, giving "Sheet 3" and "Sheet 4".
  workbook.sheetNames = QStringList{QStringLiteral("Scope"), QStringLiteral("Rates")};
  navigator.setInputs(workbook);
  EXPECT_EQ(navigator.section(), PageNavigator::Section::sheets);
  EXPECT_EQ(navigator.sectionHeading(), QStringLiteral("Sheets (4)"));
  EXPECT_EQ(navigator.sheetTileNames(), (QStringList{"Scope", "Rates", "Sheet 3", "Sheet 4"}));
  // Stays alive to the end of the test and aborts it if the model breaks Qt's model rules while
  // the inputs change below.
  QAbstractItemModelTester tester(navigator.cellView()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

  navigator.setInputs(inputsFor(unnamed));
  EXPECT_EQ(navigator.cardLabel(), QStringLiteral("Email"));
  EXPECT_EQ(navigator.cardName(), QStringLiteral("Unnamed file"));
  EXPECT_EQ(navigator.fileChooser()->itemText(2), QStringLiteral("Unnamed file"));
  // A choice whose id is not among the files picks the first one.
  navigator.chooseFileId(QStringLiteral("gone"));
  navigator.chooseFileId(QStringLiteral("x"));
  // The unknown id "gone" was reported as "c", the first entry of files_, so the host is told
  // about a choice even then.
  EXPECT_EQ(chosen_, (std::vector<QString>{"c", "x"}));
}

TEST_F(PageNavigatorTest, PicksWithinTheSettlingTimeAreReportedOnceWithTheLast) {
  const auto xlsx = fileOf(QStringLiteral("x"), QStringLiteral("Rates.xlsx"), store("k/r.xlsx", "PK"));
  files_ = {xlsx};
  PageNavigator navigator(inputsFor(xlsx, 5));
  navigator.pickPage(1);
  navigator.pickPage(3);
  navigator.pickPage(2);
  // The last pick is highlighted at once, before the host hears of it.
  EXPECT_EQ(navigator.effectiveSelectedPage(), 2);
  // The picks are held back until the settling time is over, so the host has heard nothing
  // although the highlight has already moved.
  EXPECT_TRUE(picked_.empty());
  ASSERT_TRUE(testsupport::waitUntil([&] { return !picked_.empty(); }));
  // Keeps the event loop running a little longer, so that a second, late report would still arrive
  // and fail the comparison below.
  testsupport::processEventsFor(std::chrono::milliseconds(100));
  EXPECT_EQ(picked_, std::vector<int>{2});
}

TEST_F(PageNavigatorTest, PdfThumbnailsShareOneDocumentAcrossAWorkbookDetour) {
  const auto pdf = fileOf(QStringLiteral("p"), QStringLiteral("Plans.pdf"), store("k/plans.pdf", pdfOf(24), "application/pdf"));
  const auto xlsx = fileOf(QStringLiteral("x"), QStringLiteral("Rates.xlsx"), store("k/r.xlsx", "PK"));
  files_ = {pdf, xlsx};
  // Clears the request log so that the fetch count further down starts from zero.
  standin().clearRequests();
  PageNavigator navigator(inputsFor(pdf));
  // The window is too small to show 24 cells, and the check that fewer than 24 renders were
  // started depends on this.
  navigator.resize(280, 700);
  navigator.show();
  EXPECT_TRUE(navigator.isLoading());
  ASSERT_TRUE(testsupport::waitUntil([&] { return !navigator.isLoading(); }, std::chrono::seconds(10)));
  EXPECT_EQ(navigator.pageCount(), 24);
  EXPECT_EQ(navigator.sectionHeading(), QStringLiteral("Pages (24)"));
  // Thumbnails are rendered for the cells on screen, no more than 300 dpi.
  ASSERT_TRUE(testsupport::waitUntil([&] { return navigator.thumbnails()->rendersStarted() > 0; }));
  EXPECT_LT(navigator.thumbnails()->rendersStarted(), 24);
  // 72 by 144 points are 1 by 2 inches, so 300 dpi caps the image at 300 by 600 even though the
  // target box has room for more.
  EXPECT_EQ(PdfThumbnailCache::renderSize(QSizeF(72, 144), QSize(2000, 2000)), QSize(300, 600));
  // Both sides scale by 0.2 and fill the box exactly. The cap plays no part, as 300 dpi would
  // allow a width of 2500.
  EXPECT_EQ(PdfThumbnailCache::renderSize(QSizeF(600, 800), QSize(120, 160)), QSize(120, 160));
  // The count is compared only with itself after the detour, so loads made earlier in the same
  // process do not matter.
  const int loads = sharedPdfDocumentLoadCount();
  const std::size_t fetches = seen("GET", "/s3/kestrova-files/k/plans.pdf");
  EXPECT_EQ(fetches, 1u);

  navigator.setInputs(inputsFor(xlsx, 2));
  EXPECT_EQ(navigator.section(), PageNavigator::Section::sheets);
  navigator.setInputs(inputsFor(pdf, 2));
  // There is no wait here: the document must be available at once on return. Its 24 pages also win
  // over the total of 2 passed in the inputs.
  EXPECT_FALSE(navigator.isLoading());
  EXPECT_EQ(navigator.pageCount(), 24);
  EXPECT_EQ(sharedPdfDocumentLoadCount(), loads);
  EXPECT_EQ(seen("GET", "/s3/kestrova-files/k/plans.pdf"), fetches);
}

TEST_F(PageNavigatorTest, APdfThatCannotBeReadKeepsItsPlaceholders) {
  const auto broken = fileOf(QStringLiteral("b"), QStringLiteral("Broken.pdf"), store("k/broken.pdf", "not a pdf", "application/pdf"));
  const auto xlsx = fileOf(QStringLiteral("x"), QStringLiteral("Rates.xlsx"), store("k/r.xlsx", "PK"));
  files_ = {broken, xlsx};
  PageNavigator navigator(inputsFor(broken, 3));
  ASSERT_TRUE(testsupport::waitUntil([&] { return !navigator.isLoading(); }, std::chrono::seconds(10)));
  // With no document to count, the navigator stays with the total from its inputs.
  EXPECT_EQ(navigator.pageCount(), 3);
  EXPECT_FALSE(navigator.hasDocument());
  EXPECT_EQ(logged("Error loading PDF for thumbnails: "), 1);
  // Picking a page needs only the placeholders, not a readable document.
  navigator.pickPage(2);
  EXPECT_EQ(navigator.effectiveSelectedPage(), 2);

  // A load still running when a workbook is shown leaves the sheet list in place.
  const auto slow = fileOf(QStringLiteral("s"), QStringLiteral("Slow.pdf"), store("k/slow.pdf", pdfOf(2), "application/pdf"));
  // The path is a pattern, hence the escaped dot. The delay keeps the load running while the test
  // switches to the workbook.
  standin().injectFault(standin::FaultKind::Delay, "GET", "/s3/kestrova-files/k/slow\\.pdf", 1, std::chrono::milliseconds(400));
  navigator.setInputs(inputsFor(slow));
  EXPECT_TRUE(navigator.isLoading());
  navigator.setInputs(inputsFor(xlsx, 2));
  EXPECT_FALSE(navigator.isLoading());
  EXPECT_EQ(navigator.section(), PageNavigator::Section::sheets);
  // 700 ms outlast the 400 ms delay, so the late PDF result has time to arrive. It must not
  // replace the sheets already shown.
  testsupport::processEventsFor(std::chrono::milliseconds(700));
  EXPECT_EQ(navigator.section(), PageNavigator::Section::sheets);
  EXPECT_EQ(navigator.sectionHeading(), QStringLiteral("Sheets (2)"));
}

TEST_F(PageNavigatorTest, DeleteAsksFirstNamingTheFile) {
  const auto named = fileOf(QStringLiteral("n"), QStringLiteral("Plans.csv"), store("k/n.csv", "a", "text/csv"));
  const auto unnamed = fileOf(QStringLiteral("u"), std::nullopt, store("k/u.csv", "a", "text/csv"));
  files_ = {named, unnamed};
  std::vector<QString> deleted;
  // Adds the delete callback that inputsFor leaves out; the button is visible only because of it.
  auto withDelete = [&](const brenk::AssessmentFile& file) {
    PageNavigatorInputs inputs = inputsFor(file);
    inputs.onDeleteFile = [&](const brenk::AssessmentFile& f) { deleted.push_back(f.id); };
    return inputs;
  };
  PageNavigator navigator(withDelete(named));
  ASSERT_TRUE(navigator.deleteButton()->isVisibleTo(&navigator));
  navigator.deleteButton()->click();
  ASSERT_TRUE(navigator.deleteDialog());
  EXPECT_EQ(navigator.deleteDialog()->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
            QStringLiteral("Are you sure you want to delete \"Plans.csv\"?"));
  EXPECT_EQ(navigator.deleteDialog()->findChild<QLabel*>(QStringLiteral("dialogNote"))->text(),
            QStringLiteral("This will also remove all related indexes and cannot be undone."));
  navigator.deleteDialog()->cancelButton()->click();
  // Neither opening the dialog nor cancelling it may reach the host.
  EXPECT_TRUE(deleted.empty());
  navigator.setInputs(withDelete(unnamed));
  // Opens the same dialog as the button does. For a file without a name the question says "this
  // file", not the "Unnamed file" used on the card.
  navigator.requestDelete();
  EXPECT_EQ(navigator.deleteDialog()->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
            QStringLiteral("Are you sure you want to delete \"this file\"?"));
  navigator.deleteDialog()->confirmButton()->click();
  EXPECT_EQ(deleted, std::vector<QString>{"u"});
}

// ---------------------------------------------------------------------------------------------
// File list

TEST(FileListPanelRules, StatusLinesAndIcons) {
  using brenk::ProcessingStatus;
  // The second optional says whether there is a line at all. Cancelled and notStarted do give a
  // line, but one without text, while succeeded and a missing status give none. Three different
  // statuses share the text "Processing".
  const std::pair<std::optional<ProcessingStatus>, std::optional<QString>> cases[] = {
      {ProcessingStatus::queued, QStringLiteral("Processing")},      {ProcessingStatus::inPreProcessing, QStringLiteral("Processing")},
      {ProcessingStatus::inProgress, QStringLiteral("Processing")},  {ProcessingStatus::indexing, QStringLiteral("Indexing")},
      {ProcessingStatus::summarizing, QStringLiteral("Summarizing")}, {ProcessingStatus::errored, QStringLiteral("Error")},
      {ProcessingStatus::cancelled, QString()},                        {ProcessingStatus::notStarted, QString()},
      {ProcessingStatus::succeeded, std::nullopt},                     {std::nullopt, std::nullopt}};
  for (const auto& [status, text] : cases) {
    const auto line = fileListStatusLine(status);
    // Has to be an ASSERT, because the text of both optionals is read next. A failure prints the
    // status number, or -1 when there is no status.
    ASSERT_EQ(line.has_value(), text.has_value()) << (status ? int(*status) : -1);
    if (line) {
      EXPECT_EQ(line->text, *text);
    }
  }
  EXPECT_EQ(fileListStatusLine(ProcessingStatus::errored)->kind, FileStatusLine::Kind::error);
  // Glyphs ignore the case of the extension. A .tgz file looks different from a name without an
  // extension, while .docx shares its glyph with a file that has no name.
  EXPECT_EQ(fileListIconGlyph(QStringLiteral("a.PDF")), fileListIconGlyph(QStringLiteral("b.pdf")));
  EXPECT_NE(fileListIconGlyph(QStringLiteral("a.tgz")), fileListIconGlyph(QStringLiteral("a")));
  EXPECT_EQ(fileListIconGlyph(QStringLiteral("a.docx")), fileListIconGlyph(std::nullopt));
}

TEST(FileListPanelRules, RowActionsFollowTheRowWidth) {
  using Action = FileListPanel::RowAction;
  // Returns the actions in layout order and checks on the way that each rectangle lies inside the
  // row.
  auto kinds = [](int width, bool canDelete) {
    std::vector<Action> out;
    for (const auto& [action, rect] : FileListPanel::rowActions(QRect(0, 0, width, 44), canDelete)) {
      out.push_back(action);
      EXPECT_TRUE(QRect(0, 0, width, 44).contains(rect));
    }
    return out;
  };
  // 220 is the narrowest width with separate buttons; at 219 they fold into a single menu. This
  // holds even without delete, when the menu replaces just the download button.
  EXPECT_EQ(kinds(220, true), (std::vector<Action>{Action::download, Action::remove}));
  EXPECT_EQ(kinds(219, true), std::vector<Action>{Action::menu});
  EXPECT_EQ(kinds(220, false), std::vector<Action>{Action::download});
  EXPECT_EQ(kinds(219, false), std::vector<Action>{Action::menu});
}

class FileListPanelTest : public testsupport::DocumentViewerTest {};

TEST_F(FileListPanelTest, RowsSelectDownloadAndDeleteAfterConfirmation) {
  brenk::AssessmentFile queued = fileOf(QStringLiteral("q"), QStringLiteral("Plans.pdf"));
  queued.status = brenk::ProcessingStatus::queued;
  const brenk::AssessmentFile unnamed = fileOf(QStringLiteral("u"), std::nullopt);
  std::vector<std::string> calls;
  FileListPanelInputs inputs;
  inputs.title = QStringLiteral("Files");
  inputs.onFileSelected = [&](const brenk::AssessmentFile& f) { calls.push_back("select " + f.id.toStdString()); };
  inputs.onDownloadFile = [&](const brenk::AssessmentFile& f) { calls.push_back("download " + f.id.toStdString()); };
  FileListPanel panel(inputs);
  // The panel starts without files, so the header counts zero and the empty state shows until
  // setInputs brings the list.
  EXPECT_EQ(panel.headerText(), QStringLiteral("Files (0)"));
  EXPECT_TRUE(panel.showsEmptyState());

  inputs.files = {queued, unnamed};
  panel.setInputs(inputs);
  QAbstractItemModelTester tester(panel.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(panel.headerText(), QStringLiteral("Files (2)"));
  EXPECT_FALSE(panel.showsEmptyState());
  EXPECT_EQ(panel.model()->index(1).data().toString(), QStringLiteral("Unnamed file"));
  EXPECT_FALSE(panel.model()->index(0).data(FileListModel::SelectedRole).toBool());
  // The menu offers delete only when the host has set onDeleteFile, which happens further down.
  EXPECT_EQ(panel.menuValues(), QStringList{"download"});
  // The panel needs a size and has to be shown so that visualRect returns real row positions for
  // the click.
  panel.resize(300, 400);
  panel.show();
  // The click goes to the viewport because a Qt item view receives its mouse events there, and
  // visualRect uses viewport coordinates.
  QTest::mouseClick(panel.listView()->viewport(), Qt::LeftButton, {}, panel.listView()->visualRect(panel.model()->index(0)).topLeft() + QPoint(30, 10));
  panel.trigger(1, FileListPanel::RowAction::download);
  EXPECT_EQ(calls, (std::vector<std::string>{"select q", "download u"}));

  inputs.onDeleteFile = [&](const brenk::AssessmentFile& f) { calls.push_back("delete " + f.id.toStdString()); };
  // The selected row is the one the host names in its inputs, here the second, although the click
  // above was on the first.
  inputs.selectedFile = unnamed;
  panel.setInputs(inputs);
  EXPECT_TRUE(panel.model()->index(1).data(FileListModel::SelectedRole).toBool());
  EXPECT_EQ(panel.menuValues(), (QStringList{"download", "delete"}));
  // Choosing "delete" from the menu leads to the same confirmation as the remove button.
  panel.trigger(1, FileListPanel::RowAction::menu, QStringLiteral("delete"));
  ASSERT_TRUE(panel.deleteDialog());
  EXPECT_EQ(panel.deleteDialog()->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
            QStringLiteral("Are you sure you want to delete \"this file\"?\n\nThis action cannot be undone."));
  panel.deleteDialog()->cancelButton()->click();
  // Still only the select and the download from before: asking and cancelling add no call.
  EXPECT_EQ(calls.size(), 2u);
  // The second round uses the remove action on the other row, so "delete q" also shows that the
  // dialog acts on the row just triggered and not on the cancelled one.
  panel.trigger(0, FileListPanel::RowAction::remove);
  panel.deleteDialog()->confirmButton()->click();
  EXPECT_EQ(calls.back(), "delete q");
}

}  // namespace
