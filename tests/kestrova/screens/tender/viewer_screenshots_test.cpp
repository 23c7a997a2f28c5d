#include <gtest/gtest.h>

#include <QBuffer>
#include <QHeaderView>
#include <QImage>

#include "brenk_common/documents/zip_archive.h"
#include "brenk_common/platform/audio/mpv_audio_player.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/audio_file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/docx_file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/image_file_viewer.h"
#include "brenk_common/widgets/spreadsheet_table.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/spreadsheet_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/unsupported_file_viewer.h"
#include "kestrova/screens/records/widgets/audio_player_bar.h"
#include "tests/brenk_common/documents/workbook_fixtures.h"
#include "tests/kestrova/screens/tender/viewer_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

namespace {

using namespace kestrova;

// The viewers as a user sees them, 1000 px wide, light and dark; with KESTROVA_SCREENSHOT_DIR
// set the pictures are written there.
class ViewerScreenshotsTest : public testsupport::ViewerTest, public ::testing::WithParamInterface<brenk::Brightness> {
 protected:
  void SetUp() override {
    testsupport::ViewerTest::SetUp();
    // The theme has to be applied before the test body runs, because the body reads its expected
    // colours from currentTheme() and builds its viewers afterwards.
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, GetParam(), brenk::AppStyle::material));
    brenk::AudioPlayer::setFactory([] { return std::make_unique<brenk::MpvAudioPlayer>(QStringLiteral("null")); });
  }
  void TearDown() override {
    // Both settings outlive the fixture, so the factory is emptied and the light theme applied
    // again even after a light run; otherwise the next test in the process would inherit them.
    brenk::AudioPlayer::setFactory({});
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    testsupport::ViewerTest::TearDown();
  }
  // Adds the theme to the picture's name so that the two runs don't share one: "workbook" becomes
  // "workbook_light" or "workbook_dark".
  QString name(const char* view) const {
    return QString::fromLatin1(view) + (GetParam() == brenk::Brightness::dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
  }
  QImage shoot(QWidget& view, const char* what, const std::function<bool()>& ready) {
    view.resize(1000, 640);
    view.show();
    // A timeout is recorded but doesn't stop the function, so a viewer that never gets ready still
    // leaves a picture of the state it was stuck in.
    EXPECT_TRUE(testsupport::waitUntil(ready, std::chrono::seconds(10))) << what;
    // `ready` tells only that the viewer's state has changed; the extra 50 ms of events let
    // pending layout and painting finish before the grab.
    testsupport::processEventsFor(std::chrono::milliseconds(50));
    return widgettest::grab(view, name(what));
  }
};

TEST_P(ViewerScreenshotsTest, EachViewerDrawsItsContent) {
  const QColor surface = brenk::currentTheme().colorScheme.surface;
  const QColor header = brenk::currentTheme().colorScheme.surfaceContainerHighest;

  testsupport::WorkbookParts parts;
  parts.sheetNames = {QStringLiteral("Scope of works"), QStringLiteral("Rates")};
  // The cells of type "s" hold indexes into the shared strings, so 0 to 3 here must match the
  // order Description, Quantity, Unit, Rate given below.
  QString rows = QStringLiteral("<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>");
  // Adds 28 rows with long descriptions. For r = 2 the cells are A2 to D2, the quantity is 2 * 3 =
  // 6 and the rate is 2 * 17 = 34 with ".5" behind it, so 34.5.
  for (int r = 2; r < 30; ++r) {
    rows += QStringLiteral("<row><c r=\"A%1\" t=\"inlineStr\"><is><t>Replace damaged plasterboard in room %1 including stopping, sanding and two coats of paint</t></is></c>"
                           "<c r=\"B%1\"><v>%2</v></c><c r=\"C%1\" t=\"inlineStr\"><is><t>m²</t></is></c><c r=\"D%1\"><v>%3.5</v></c></row>")
                .arg(r)
                .arg(r * 3)
                .arg(r * 17);
  }
  // One entry for each name in sheetNames, in the same order; the second sheet, "Rates", has no
  // rows.
  parts.sheetXml = {rows, QString()};
  parts.sharedStrings = QStringLiteral("<si><t>Description</t></si><si><t>Quantity</t></si><si><t>Unit</t></si><si><t>Rate</t></si>");
  SpreadsheetViewer workbook(fileOf("w1", "Scope of works.xlsx", store("docs/scope.xlsx", testsupport::makeWorkbook(parts))), 0, {}, {});
  const QImage table = shoot(workbook, "workbook", [&] { return workbook.shown() == SpreadsheetViewer::Shown::table; });
  EXPECT_EQ(table.pixelColor(table.width() / 2, 2), surface) << "the toolbar";

  // The quoted "1,200.00" contains a comma and must stay one field, or the row would have four
  // columns instead of three.
  SpreadsheetViewer csv(fileOf("c1", "prices.csv", store("docs/prices.csv", "Item,Qty,Price\nCaf\xC3\xA9 fit-out,2,\"1,200.00\"\nSkirting,40,7.25\n")), 0, {}, {});
  const QImage csvShot = shoot(csv, "csv", [&] { return csv.shown() == SpreadsheetViewer::Shown::table; });
  // The first row is drawn by the table's header, which stays in view.
  const QHeaderView* headerRow = csv.table()->horizontalHeader();
  // A point 3 px inside the right and bottom edges of the third column's header cell, where the
  // background shows and not the label. mapTo() turns it into the viewer's coordinates, since the
  // picture is of the whole viewer.
  const QPoint headerCell =
      headerRow->mapTo(&csv, QPoint(headerRow->sectionViewportPosition(2) + headerRow->sectionSize(2) - 3, headerRow->height() - 3));
  EXPECT_EQ(csvShot.pixelColor(headerCell), header) << "the header row";

  // The archive holds a single part with one paragraph split into two runs, an empty paragraph and
  // a table of one row with two cells.
  const QByteArray document = brenk::documents::writeZip(
      {{QStringLiteral("word/document.xml"),
        QByteArray("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>Assessment report</w:t></w:r></w:p><w:p/>"
                   "<w:p><w:r><w:t>The ceiling of the lounge shows water staining over 4 m\xC2\xB2. </w:t></w:r><w:r><w:t>Replace and repaint.</w:t></w:r></w:p>"
                   "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Lounge</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>$1,250</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                   "</w:body></w:document>")}});
  DocxFileViewer word(fileOf("d1", "Report.docx", store("docs/report.docx", document)));
  shoot(word, "word", [&] { return word.shown() == DocxFileViewer::Shown::text; });

  QImage picture(600, 400, QImage::Format_RGB32);
  picture.fill(QColor(0x4A, 0x7B, 0x9D));
  // White vertical lines one pixel wide at x = 0, 40, ... 560, fifteen in all, give the zoomed
  // picture something visible to scale.
  for (int x = 0; x < 600; x += 40) {
    for (int y = 0; y < 400; ++y) picture.setPixelColor(x, y, Qt::white);
  }
  QByteArray pngBytes;
  QBuffer buffer(&pngBytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  FileViewerItem imageItem;
  imageItem.id = QStringLiteral("i1");
  imageItem.name = QStringLiteral("roof.png");
  imageItem.s3Object = store("docs/roof.png", pngBytes);
  ImageFileViewer image(imageItem, [] {});
  // Zooming comes before shoot() waits for the picture, so the percentage is checked without
  // waiting for the load, and the shot is taken at 150%.
  image.zoomIn();
  image.zoomIn();
  EXPECT_EQ(image.percentageText(), QStringLiteral("150%"));
  shoot(image, "image_150", [&] { return image.shown() == ImageFileViewer::Shown::picture; });

  FileViewerItem audioItem;
  audioItem.id = QStringLiteral("a1");
  audioItem.name = QStringLiteral("Site visit.wav");
  audioItem.s3Object = store("docs/visit.wav", silentWav());
  AudioFileViewer audio(audioItem, [] {});
  // The player bar is asked only once the viewer has left its loading state, and it must have
  // finished loading too.
  shoot(audio, "audio", [&] { return audio.shown() != AudioFileViewer::Shown::loading && !audio.playerBar()->isLoading(); });

  FileViewerItem otherItem;
  otherItem.id = QStringLiteral("u1");
  otherItem.name = QStringLiteral("site-plan.dwg");
  otherItem.s3Object = store("docs/site-plan.dwg", "x");
  UnsupportedFileViewer unsupported(otherItem, [] {});
  // There is no state to wait for here, so the condition holds at once and only the 50 ms of
  // events pass before the grab.
  shoot(unsupported, "unsupported", [] { return true; });
}

INSTANTIATE_TEST_SUITE_P(Themes, ViewerScreenshotsTest, ::testing::Values(brenk::Brightness::light, brenk::Brightness::dark));

}  // namespace
