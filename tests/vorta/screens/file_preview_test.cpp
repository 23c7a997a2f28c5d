#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPdfView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include "brenk_common/services/file_download.h"
#include "brenk_common/widgets/markdown_view.h"
#include "brenk_common/widgets/spreadsheet_table.h"
#include "brenk_common/widgets/viewer_states.h"
#include "brenk_common/widgets/zoomable_image_canvas.h"
#include "brenk_common/widgets/save_file_dialog.h"
#include "tests/brenk_common/documents/workbook_fixtures.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/pdf_samples.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/screens/file_preview/docx_preview.h"
#include "vorta/screens/file_preview/image_preview.h"
#include "vorta/screens/file_preview/markdown_preview.h"
#include "vorta/screens/file_preview/pdf_preview.h"
#include "vorta/screens/file_preview/spreadsheet_preview.h"
#include "vorta/screens/file_preview/unsupported_preview.h"
#include "vorta/screens/file_preview_screen.h"
#include "vorta/services/spreadsheet_preview_reader.h"
#include "vorta/widgets/file_kind_glyph.h"
#include "vorta/widgets/snack_bar_host.h"

using namespace vorta;
using testsupport::waitUntil;

namespace {

QByteArray pngBytes(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0x3B, 0x82, 0xF6));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Makes a ZIP with word/document.xml as its one entry. The body goes into the XML unescaped, so it
// must be well-formed and use the w prefix declared here.
QByteArray docxBytes(const QString& body) {
  return brenk::documents::writeZip(
      {{QStringLiteral("word/document.xml"),
        (QStringLiteral("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>") + body +
         QStringLiteral("</w:body></w:document>"))
            .toUtf8()}});
}

// The save dialog's answer, and how often it was asked.
class PreviewSaveDialog : public brenk::SaveFileDialog {
 public:
  QCoro::Task<std::optional<QString>> pickSavePath(QString, QString suggestedName) override {
    asked.append(suggestedName);
    co_return std::optional<QString>(answer);
  }
  // Empty stands for a cancelled dialog. It is read when the question is asked, so a test can
  // change it between two downloads.
  std::optional<QString> answer;
  QStringList asked;
};

class FilePreviewTest : public vortatest::TaskViewTest {
 protected:
  void SetUp() override {
    TaskViewTest::SetUp();
    openStorage();
    showWindow(1000, 760);
  }
  void TearDown() override {
    // The save dialog is set for the whole process; a test's replacement must not stay behind and
    // answer for the next test.
    brenk::setSaveFileDialog(nullptr);
    TaskViewTest::TearDown();
  }

  // A preview item over bytes stored at `key` (none stored when `bytes` is null).
  FilePreviewItem item(const QString& key, const QByteArray& bytes, std::optional<QString> contentType = std::nullopt,
                       const QString& name = {}) {
    // Null and empty differ: QByteArray() stores nothing, whereas an array made from "" is not
    // null and would be stored as an empty object.
    if (!bytes.isNull()) standin().objects().put("kestrova-files", key.toStdString(), bytes.toStdString());
    // Built even when nothing was stored, which gives a test a reference to a file that is not
    // there.
    auto object = std::make_shared<brenk::S3Object>(QStringLiteral("obj-") + key);
    object->bucket = QStringLiteral("kestrova-files");
    object->key = key;
    object->contentType = std::move(contentType);
    object->size = bytes.size();
    // Without a name, the last part of the key is used: "docs/plans.pdf" gives "plans.pdf", and
    // "content/sha256/ef56" gives "ef56".
    return FilePreviewItem{QStringLiteral("file-") + key, name.isEmpty() ? key.section(QLatin1Char('/'), -1) : name, std::nullopt,
                           object};
  }

  template <typename V>
  V* show(V* view) {
    // setParent() hides a widget, so show() has to follow it. The window owns the view from here
    // on, though a test may delete it sooner.
    view->setParent(window_.get());
    view->setGeometry(window_->rect());
    view->show();
    return view;
  }
  FilePreviewScreen* openScreen(const FilePreviewItem& preview) {
    return show(new FilePreviewScreen(brenk::ScreenNavigation{}, preview));
  }
  // Waits until the viewer's frame leaves its loading page.
  template <typename V>
  bool settled(V* viewer) {
    // An error page ends the wait as well, so a test that needs content has to check the page or
    // the text afterwards.
    return waitUntil([viewer] { return viewer->frame().page() != PreviewFrame::Page::loading; });
  }
  // Waits until whatever viewer the screen shows has loaded.
  bool settledScreen(FilePreviewScreen* screen) {
    QWidget* viewer = screen->body()->viewer();
    // settled() needs the concrete class to reach frame(), so the casts try one class after
    // another. The viewer for unsupported files matches none of them and counts as ready at once.
    if (auto* v = qobject_cast<PdfPreview*>(viewer)) return settled(v);
    if (auto* v = qobject_cast<ImagePreview*>(viewer)) return settled(v);
    if (auto* v = qobject_cast<MarkdownPreview*>(viewer)) return settled(v);
    if (auto* v = qobject_cast<DocxPreview*>(viewer)) return settled(v);
    if (auto* v = qobject_cast<SpreadsheetPreview*>(viewer)) return settled(v);
    return true;
  }
  QString snackText() {
    SnackBarHost* host = SnackBarHost::of(window_.get());
    return host ? host->text() : QString();
  }
};

// One row of the table below: the content type and key that go in, and the viewer, badge and icon
// glyph that must come out.
struct KindCase {
  const char* name;
  std::optional<QString> contentType;
  QString key;
  QString viewer;  // object name of the viewer
  QString badge;
  char16_t glyph;
};

TEST_F(FilePreviewTest, TheKindPicksTheViewerAndTheKeyGivesTheBadge) {
  // In the first row type and key disagree: the type picks the text viewer, while the badge BIN
  // comes from the key. Where the key has no extension, the badge comes from the type, as with
  // DOCX, or stays empty when there is no type either.
  const KindCase cases[] = {
      {"plain text by type", QStringLiteral("text/plain"), QStringLiteral("docs/readme.bin"), QStringLiteral("markdown_preview"), "BIN", 0xEF42},
      {"plain text by key", std::nullopt, QStringLiteral("docs/notes.txt"), QStringLiteral("markdown_preview"), "TXT", 0xEF42},
      {"mp3", QStringLiteral("audio/mpeg"), QStringLiteral("a/walk.mp3"), QStringLiteral("unsupported_preview"), "MP3", 0xE1B8},
      {"mp4 video counts as audio", QStringLiteral("video/mp4"), QStringLiteral("a/clip.mp4"), QStringLiteral("unsupported_preview"), "MP4", 0xE1B8},
      {"webm by key", std::nullopt, QStringLiteral("a/clip.webm"), QStringLiteral("unsupported_preview"), "WEBM", 0xE1B8},
      {"content address, no type", std::nullopt, QStringLiteral("content/sha256/ab12"), QStringLiteral("unsupported_preview"), "", 0xE24D},
      {"docx under a content address",
       QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"), QStringLiteral("content/sha256/cd34"),
       QStringLiteral("docx_preview"), "DOCX", 0xE873},
  };
  for (const KindCase& c : cases) {
    // The name ends in .pdf in each round, yet no row expects a PDF viewer or badge: the name must
    // play no part. The single byte is no valid Word document, but the toolbar has to be there on
    // an error page too.
    FilePreviewScreen* screen = openScreen(item(c.key, QByteArray("x"), c.contentType, QStringLiteral("named.pdf")));
    ASSERT_TRUE(settledScreen(screen)) << c.name;
    QWidget* viewer = screen->body()->viewer();
    EXPECT_EQ(viewer->objectName(), c.viewer) << c.name;
    auto* toolbar = viewer->findChild<PreviewToolbar*>();
    ASSERT_TRUE(toolbar) << c.name;
    EXPECT_EQ(toolbar->badgeText(), c.badge) << c.name;
    EXPECT_EQ(toolbar->findChild<QLabel*>(QStringLiteral("preview_kind_icon"))->property("glyph").toInt(), c.glyph) << c.name;
    if (c.viewer == QLatin1String("unsupported_preview")) {
      EXPECT_EQ(viewer->findChild<QLabel*>(QStringLiteral("unsupported_notice"))->text(),
                QStringLiteral("Preview not available for this file type"));
      EXPECT_EQ(viewer->findChild<QLabel*>(QStringLiteral("unsupported_icon"))->property("glyph").toInt(), c.glyph) << c.name;
    }
    delete screen;
  }
}

TEST_F(FilePreviewTest, AnItemWithoutAStoredObjectIsUnsupportedAndCannotBeDownloaded) {
  auto dialog = std::make_shared<PreviewSaveDialog>();
  brenk::setSaveFileDialog(dialog);
  FilePreviewScreen* screen = openScreen(FilePreviewItem{QStringLiteral("f0"), QStringLiteral("report.pdf"), std::nullopt, nullptr});
  EXPECT_EQ(screen->body()->kind(), VortaFileType::unsupported);
  EXPECT_FALSE(screen->downloadButton()->isEnabled());
  auto* unsupported = qobject_cast<UnsupportedPreview*>(screen->body()->viewer());
  ASSERT_TRUE(unsupported);
  // This button stays enabled, unlike the one of the screen. Pressing it must have no effect: no
  // download starts and the save dialog is not asked.
  EXPECT_TRUE(unsupported->downloadButton()->isEnabled());
  QTest::mouseClick(unsupported->downloadButton(), Qt::LeftButton);
  EXPECT_FALSE(screen->downloading());
  EXPECT_TRUE(dialog->asked.isEmpty());
}

TEST_F(FilePreviewTest, ADownloadSavesOnceSaysSoAndAFailureSaysWhy) {
  auto dialog = std::make_shared<PreviewSaveDialog>();
  brenk::setSaveFileDialog(dialog);
  QTemporaryDir dir;
  dialog->answer = dir.filePath(QStringLiteral("walk.mp3"));
  FilePreviewScreen* screen = openScreen(item(QStringLiteral("a/walk.mp3"), QByteArray("ID3 sound"), QStringLiteral("audio/mpeg")));
  // The call returns while the download is still running, which gives the test the moment to check
  // the disabled button and to ask a second time.
  screen->downloadFile();
  EXPECT_TRUE(screen->downloading());
  EXPECT_FALSE(screen->downloadButton()->isEnabled());
  screen->downloadFile();  // a second press while one runs does nothing
  ASSERT_TRUE(waitUntil([&] { return !screen->downloading(); }));
  EXPECT_EQ(dialog->asked, QStringList{QStringLiteral("walk.mp3")});
  EXPECT_EQ(snackText(), QStringLiteral("Saved walk.mp3"));
  QFile saved(*dialog->answer);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("ID3 sound"));

  // The old message goes first; otherwise its text would still be there, and a silent cancel could
  // not be told from it.
  SnackBarHost::of(window_.get())->dismiss();
  dialog->answer.reset();
  screen->downloadFile();
  ASSERT_TRUE(waitUntil([&] { return !screen->downloading(); }));
  EXPECT_EQ(snackText(), QString()) << "a cancelled dialog says nothing";
  EXPECT_TRUE(screen->downloadButton()->isEnabled());

  // The object is described but has no bytes in the store. The dialog's answer is still empty
  // here, yet the outcome must be a failure message and not the silence of a cancel.
  FilePreviewScreen* missing = openScreen(item(QStringLiteral("a/gone.mp3"), QByteArray(), QStringLiteral("audio/mpeg")));
  missing->downloadFile();
  ASSERT_TRUE(waitUntil([&] { return !missing->downloading(); }));
  EXPECT_TRUE(snackText().startsWith(QStringLiteral("Save failed: "))) << snackText().toStdString();
}

TEST_F(FilePreviewTest, APdfPagesZoomsAboutItsCentreAndFitsTo100) {
  auto* pdf = show(new PdfPreview(item(QStringLiteral("docs/plans.pdf"), testsupport::samplePlanPdf(QSizeF(612, 792), 3))));
  ASSERT_TRUE(waitUntil([&] { return pdf->pageCount() == 3; }));
  EXPECT_EQ(pdf->frame().toolbar()->badgeText(), QStringLiteral("PDF"));
  EXPECT_EQ(pdf->pageText(), QStringLiteral("Page 1 of 3"));
  EXPECT_FALSE(pdf->previousButton()->isEnabled());
  EXPECT_TRUE(pdf->nextButton()->isEnabled());
  EXPECT_TRUE(pdf->pageBar()->isVisible());

  QTest::mouseClick(pdf->nextButton(), Qt::LeftButton);
  EXPECT_EQ(pdf->pageText(), QStringLiteral("Page 2 of 3"));
  EXPECT_TRUE(pdf->previousButton()->isEnabled());
  EXPECT_TRUE(pdf->navigating()) << "the view's own reports are ignored while it scrolls there";
  EXPECT_EQ(pdf->navigationTimer()->interval(), 500);
  EXPECT_TRUE(pdf->navigationTimer()->isActive());
  // Restarting with 0 replaces the 500 ms interval, so the timer fires once the event loop runs
  // and the test need not sit through the half second. The page must still be the second one
  // afterwards.
  pdf->navigationTimer()->start(0);  // the spell ends when the timer fires
  ASSERT_TRUE(waitUntil([&] { return !pdf->navigating(); }));
  EXPECT_EQ(pdf->pageText(), QStringLiteral("Page 2 of 3"));
  // goToPage() counts from 0 and the text from 1, so this is the last of the three pages and there
  // is no next one.
  pdf->goToPage(2);
  EXPECT_FALSE(pdf->nextButton()->isEnabled());

  pdf->zoomIn();
  pdf->zoomIn();
  EXPECT_DOUBLE_EQ(pdf->pageView()->zoomFactor(), 1.5);
  EXPECT_EQ(pdf->percentText(), QStringLiteral("150%")) << "the pill follows the view";
  // Set on the view itself and not through the zoom buttons: the pill must follow, rounding 1.234
  // to 123%.
  pdf->pageView()->setZoomFactor(1.234);
  EXPECT_EQ(pdf->percentText(), QStringLiteral("123%"));
  // The steps are 0.25, so twenty of them would lead from 1.234 to 6.234; the zoom stops at its
  // upper bound of 4.0.
  for (int i = 0; i < 20; ++i) pdf->zoomIn();
  EXPECT_DOUBLE_EQ(pdf->zoom(), 4.0);
  QTest::mouseClick(pdf->findChild<QPushButton*>(QStringLiteral("zoom_fit")), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(pdf->pageView()->zoomFactor(), 1.0);
  EXPECT_EQ(pdf->percentText(), QStringLiteral("100%"));
}

TEST_F(FilePreviewTest, APdfThatCannotBeReadSaysSoWithoutAPageBarAndRetries) {
  // Stored and starting like a PDF, but without any content behind the header, so the failure
  // comes from reading the document and not from fetching it.
  auto* broken = show(new PdfPreview(item(QStringLiteral("docs/broken.pdf"), QByteArray("%PDF-1.4 nothing else"))));
  ASSERT_TRUE(waitUntil([&] { return broken->frame().page() == PreviewFrame::Page::error; }));
  EXPECT_EQ(broken->frame().errorText(), QStringLiteral("Unable to display this PDF"));
  EXPECT_FALSE(broken->pageBar()->isVisible());
  ASSERT_TRUE(broken->frame().errorView()->retryButton());
  EXPECT_EQ(broken->frame().errorView()->retryButton()->text(), QStringLiteral("Retry"));
  auto* fresh = show(new PdfPreview(item(QStringLiteral("docs/one.pdf"), testsupport::samplePlanPdf(QSizeF(612, 792), 1))));
  ASSERT_TRUE(waitUntil([&] { return fresh->pageCount() == 1; }));
  EXPECT_EQ(fresh->pageText(), QStringLiteral("Page 1 of 1"));
  EXPECT_FALSE(fresh->previousButton()->isEnabled());
  EXPECT_FALSE(fresh->nextButton()->isEnabled());
  fresh->zoomOut();
  EXPECT_EQ(fresh->percentText(), QStringLiteral("75%"));

  // Nothing to wait for: without an object the error text is there by the time show() returns.
  auto* missing = show(new PdfPreview(FilePreviewItem{QStringLiteral("f"), QStringLiteral("x.pdf"), std::nullopt, nullptr}));
  EXPECT_EQ(missing->frame().errorText(), QStringLiteral("No PDF file attached"));
  missing->zoomIn();  // before the document is ready: ignored
  EXPECT_DOUBLE_EQ(missing->zoom(), 1.0);
}

TEST_F(FilePreviewTest, TheImageButtonsStepThePercentageWithinTheBoundsAndDropThePanning) {
  auto* image = show(new ImagePreview(item(QStringLiteral("pics/roof.png"), pngBytes(64, 48))));
  ASSERT_TRUE(settled(image));
  ASSERT_EQ(image->frame().page(), PreviewFrame::Page::content);
  EXPECT_EQ(image->percentText(), QStringLiteral("100%"));
  auto* zoomOut = image->findChild<QToolButton*>(QStringLiteral("zoom_out"));
  // Two clicks lead from 100% over 75% to 50%; the third stays there, at the lower bound. Twenty
  // steps up would then give 550% and stop at 400%.
  QTest::mouseClick(zoomOut, Qt::LeftButton);
  QTest::mouseClick(zoomOut, Qt::LeftButton);
  EXPECT_EQ(image->findChild<QLabel*>(QStringLiteral("zoom_percent"))->text(), QStringLiteral("50%"));
  QTest::mouseClick(zoomOut, Qt::LeftButton);
  EXPECT_EQ(image->percentText(), QStringLiteral("50%"));
  for (int i = 0; i < 20; ++i) image->zoomIn();
  EXPECT_EQ(image->percentText(), QStringLiteral("400%"));

  brenk::ZoomableImageCanvas* canvas = image->canvas();
  QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(canvas, QPoint(160, 130));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(160, 130));
  EXPECT_NE(canvas->viewTransform().dx(), 0.0) << "dragging pans";
  // Changes the canvas alone, so its scale and the pill's percentage disagree until the next
  // button step.
  canvas->gestureZoom(1.5, QPointF(50, 50));
  EXPECT_EQ(image->percentText(), QStringLiteral("400%")) << "gestures leave the pill";
  // The step starts from the pill's 400% and not from the gesture's scale: 4.0 less 0.25 is 3.75.
  // The expected transform is a bare scale, so the offsets left by the drag and the gesture must
  // be gone.
  image->zoomOut();
  EXPECT_EQ(canvas->viewTransform(), QTransform::fromScale(3.75, 3.75)) << "back to the top-left corner";
}

TEST_F(FilePreviewTest, WordAndMarkdownShowTheirTextOrSayWhatIsWrong) {
  // A paragraph with a run but no text reads without error and yields nothing, so the notice must
  // show and not an error.
  auto* empty = show(new DocxPreview(item(QStringLiteral("docs/blank.docx"), docxBytes(QStringLiteral("<w:p><w:r/></w:p>")))));
  ASSERT_TRUE(settled(empty));
  EXPECT_TRUE(empty->emptyLabel()->isVisible());
  EXPECT_EQ(empty->emptyLabel()->text(), QStringLiteral("No document content found"));

  auto* words = show(new DocxPreview(item(QStringLiteral("docs/notes.docx"),
                                          docxBytes(QStringLiteral("<w:p><w:r><w:t>Roof</w:t><w:tab/><w:t>ok</w:t></w:r></w:p>")))));
  ASSERT_TRUE(settled(words));
  EXPECT_EQ(words->textView()->toPlainText(), QStringLiteral("Roof\tok"));

  auto* legacy = show(new DocxPreview(item(QStringLiteral("docs/old.doc"), QByteArray("\xD0\xCF\x11\xE0 legacy"))));
  ASSERT_TRUE(settled(legacy));
  EXPECT_TRUE(legacy->frame().errorText().startsWith(QStringLiteral("Failed to load document: Invalid ZIP container"))) << legacy->frame().errorText().toStdString();

  // The byte 0xFF cannot occur in UTF-8. The text is shown all the same, with U+FFFD in its place.
  auto* markdown = show(new MarkdownPreview(item(QStringLiteral("docs/notes.md"), QByteArray("# Notes\n\nbad \xFF byte"))));
  ASSERT_TRUE(settled(markdown));
  ASSERT_TRUE(markdown->text());
  EXPECT_TRUE(markdown->text()->contains(QStringLiteral("bad \uFFFD byte")));
  EXPECT_EQ(markdown->frame().toolbar()->badgeText(), QStringLiteral("MD"));
}

TEST_F(FilePreviewTest, AWorkbookShowsItsSheetPickerAndKeepsTheScrollAcrossSheets) {
  testsupport::ScopedLogBuffer log;
  testsupport::WorkbookParts parts;
  parts.sheetNames = {QStringLiteral("Rates"), QStringLiteral("Notes")};
  QString many;
  // Enough rows for the table to scroll to 40. Column B is left out and must come back as an empty
  // string. A cell of type "s" holds an index into the shared strings, here 0 for "Tiles", and one
  // of type "b" a boolean, here 1 for TRUE.
  for (int r = 1; r <= 200; ++r) many += QStringLiteral("<row><c r=\"A%1\" t=\"s\"><v>0</v></c><c r=\"C%1\" t=\"b\"><v>1</v></c></row>").arg(r);
  QString notes;
  // The two text parts of an inline string are joined to "inline". The cells start at column B, so
  // column A comes out empty. The sheet is as long as the first, which keeps scroll position 40
  // valid.
  for (int r = 1; r <= 200; ++r) notes += QStringLiteral("<row><c r=\"B%1\" t=\"inlineStr\"><is><t>in</t><t>line</t></is></c></row>").arg(r);
  parts.sheetXml = {many, notes};
  parts.sharedStrings = QStringLiteral("<si><t>Tiles</t></si>");
  auto* sheet = show(new SpreadsheetPreview(item(QStringLiteral("docs/rates.xlsx"), testsupport::makeWorkbook(parts))));
  ASSERT_TRUE(settled(sheet));
  ASSERT_EQ(sheet->frame().page(), PreviewFrame::Page::content) << sheet->frame().errorText().toStdString();
  EXPECT_TRUE(sheet->showsSheetPicker());
  EXPECT_EQ(sheet->sheetPicker()->count(), 2);
  EXPECT_EQ(sheet->currentSheetRows().first(), (QStringList{"Tiles", "", "TRUE"})) << "read by the module's own reader";
  // A warning is expected although the workbook shows: one reader gives up and another one takes
  // over.
  bool warned = false;
  for (const auto& record : log->bufferedRecords()) {
    warned = warned || QString::fromStdString(record.value("message", std::string())).startsWith(QStringLiteral("Spreadsheet reader failed"));
  }
  EXPECT_TRUE(warned) << "the legacy reader's refusal is logged";
  sheet->table()->verticalScrollBar()->setValue(40);
  sheet->sheetPicker()->setCurrentIndex(1);
  // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user, so
  // the test emits it by hand.
  emit sheet->sheetPicker()->activated(1);
  EXPECT_EQ(sheet->currentSheetRows().first(), (QStringList{"", "inline"}));
  EXPECT_EQ(sheet->table()->verticalScrollBar()->value(), 40) << "the scroll position is the viewer's";

  // The extension must count in capitals too, and the final newline must not add a third row.
  auto* csv = show(new SpreadsheetPreview(item(QStringLiteral("docs/list.CSV"), QByteArray("a;b\n1;2\n"))));
  ASSERT_TRUE(settled(csv));
  EXPECT_TRUE(csv->isCsv());
  EXPECT_FALSE(csv->showsSheetPicker());
  EXPECT_EQ(csv->currentSheetRows(), (QList<QStringList>{{"a", "b"}, {"1", "2"}}));
  EXPECT_EQ(csv->contentState(), QStringLiteral("table"));
  EXPECT_EQ(csv->table()->sheetModel()->cellText(1, 1), QStringLiteral("2")) << "the table shows the file's cells";

  // The key has no extension, and the type text/csv alone does not make the file a CSV: the bytes
  // go to a workbook reader, which expects a ZIP.
  auto* addressed = show(new SpreadsheetPreview(item(QStringLiteral("content/sha256/ef56"), QByteArray("a,b\n"), QStringLiteral("text/csv"))));
  ASSERT_TRUE(settled(addressed));
  EXPECT_TRUE(addressed->frame().errorText().startsWith(QStringLiteral("Failed to load spreadsheet: Invalid ZIP container")))
      << addressed->frame().errorText().toStdString();
}

struct CsvCase {
  const char* name;
  QByteArray bytes;
  QList<QStringList> rows;
};

TEST(PreviewCsv, SplitsAtTheFirstLinesSeparatorAndDecodesUtf8OrSingleBytes) {
  // In the tie, "a,b;c" has one comma and one semicolon; the comma wins and the cells are "a" and
  // "b;c". In the row before it, both semicolons stand inside quotes and count for nothing, so the
  // single comma decides. The last row holds a byte that is not valid UTF-8 there and is read as
  // Latin-1.
  const CsvCase cases[] = {
      {"comma", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
      {"semicolon", "Name;Town\nRen\xC3\xA9;Li\xC3\xA8ge\n", {{"Name", "Town"}, {"Ren\u00E9", "Li\u00E8ge"}}},
      {"tab", "a\tb\n1\t2\n", {{"a", "b"}, {"1", "2"}}},
      {"bar", "a|b\n1|2\n", {{"a", "b"}, {"1", "2"}}},
      {"quoted separator and doubled quote", "\"x,y\",\"say \"\"hi\"\"\"\n", {{"x,y", "say \"hi\""}}},
      {"separators inside quotes do not count", "\"a;b;c\",d\n", {{"a;b;c", "d"}}},
      {"a tie goes to the comma", "a,b;c\n", {{"a", "b;c"}}},
      {"Latin-1 byte", "caf\xE9\n", {{"caf\u00E9"}}},
  };
  for (const CsvCase& c : cases) {
    const PreviewSheets sheets = readPreviewCsv(c.bytes);
    EXPECT_EQ(sheets.names, QStringList{QStringLiteral("Sheet 1")}) << c.name;
    ASSERT_TRUE(sheets.csv) << c.name;
    EXPECT_EQ(sheets.csv->toRows(), c.rows) << c.name;
  }
}

// The demo's three sheets of tender drawings, whose text sits at the top of each page.
QByteArray demoDrawings() {
  // The source directory is joined to the path at compile time. If the file cannot be opened the
  // result is a null array, item() stores nothing for it, and the wait for three pages in the
  // screenshot test fails.
  QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../tools/standin/demo/tender_plans.pdf"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(FilePreviewTest, ScreenshotsOfEachViewer) {
  if (qEnvironmentVariableIsEmpty("KESTROVA_SCREENSHOT_DIR")) GTEST_SKIP() << "screenshots only when asked for";
  testsupport::WorkbookParts parts;
  parts.sheetNames = {QStringLiteral("Rates"), QStringLiteral("Notes")};
  parts.sheetXml = {QStringLiteral("<row><c r=\"A1\" t=\"inlineStr\"><is><t>Item</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>Rate</t></is></c></row>"
                                   "<row><c r=\"A2\" t=\"inlineStr\"><is><t>Roof sheeting</t></is></c><c r=\"B2\"><v>72.5</v></c></row>"),
                    QStringLiteral("<row><c r=\"A1\"><v>1</v></c></row>")};
  // Built once and opened again for the second theme. The order must match names below, and the
  // loop's 6 is the length of both arrays.
  const FilePreviewItem items[] = {
      item(QStringLiteral("shots/plans.pdf"), demoDrawings()),
      item(QStringLiteral("shots/roof.png"), pngBytes(320, 200)),
      item(QStringLiteral("shots/notes.md"), QByteArray("# Site notes\n\n## Roof\n\nTwelve tiles are *cracked*; see `R-12`.\n\n```\nridge 48 m\n```\n")),
      item(QStringLiteral("shots/letter.docx"), docxBytes(QStringLiteral("<w:p><w:r><w:t>Dear client,</w:t></w:r></w:p><w:p><w:r><w:t>The roof is done.</w:t></w:r></w:p>"))),
      item(QStringLiteral("shots/rates.xlsx"), testsupport::makeWorkbook(parts)),
      item(QStringLiteral("shots/walk.mp3"), QByteArray("ID3"), QStringLiteral("audio/mpeg")),
  };
  const char* names[] = {"pdf", "image", "markdown", "docx", "xlsx", "unsupported"};
  for (const brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    vortatest::applyTheme(brightness);
    for (int i = 0; i < 6; ++i) {
      FilePreviewScreen* screen = openScreen(items[i]);
      ASSERT_TRUE(settledScreen(screen));
      if (auto* pdf = qobject_cast<PdfPreview*>(screen->body()->viewer())) {
        // The page count comes first because the viewer ignores zoomIn() until its document is
        // ready.
        ASSERT_TRUE(waitUntil([&] { return pdf->pageCount() == 3; }));
        pdf->goToPage(1);
        pdf->zoomIn();
        pdf->zoomIn();
        // The view renders pages on a worker: wait until ink shows, a pixel neither backdrop nor paper.
        const QRgb backdrop = pdf->pageView()->palette().color(QPalette::Dark).rgb();
        ASSERT_TRUE(waitUntil([&] {
          const QImage shown = pdf->pageView()->viewport()->grab().toImage();
          for (int y = 0; y < shown.height(); y += 2) {
            for (int x = 0; x < shown.width(); x += 2) {
              const QRgb pixel = shown.pixel(x, y);
              // The backdrop is compared by its palette colour, since it may itself be darker than
              // 200. White paper has a grey value of 255 and fails the second condition, which
              // leaves text and lines.
              if (pixel != backdrop && qGray(pixel) < 200) return true;
            }
          }
          return false;
        }));
      }
      vortatest::saveShot(screen, QStringLiteral("preview_%1_%2").arg(QLatin1String(names[i]), QLatin1String(vortatest::brightnessName(brightness))));
      delete screen;
    }
  }
}

}  // namespace
