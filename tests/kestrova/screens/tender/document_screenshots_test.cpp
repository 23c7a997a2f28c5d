#include <gtest/gtest.h>

#include <QListView>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/file_list_panel.h"
#include "kestrova/screens/assessments/tender/widgets/page_navigator.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_document_view.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/msg_file_viewer.h"
#include "tests/kestrova/screens/tender/document_viewer_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

namespace {

using namespace kestrova;
using brenk::Json;

// The Markdown and e-mail viewers, the navigator and the file list as a user sees them, light
// and dark; with KESTROVA_SCREENSHOT_DIR set the pictures are written there.
class DocumentScreenshotsTest : public testsupport::DocumentViewerTest,
                                public ::testing::WithParamInterface<brenk::Brightness> {
 protected:
  void SetUp() override {
    testsupport::DocumentViewerTest::SetUp();
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, GetParam(), brenk::AppStyle::material));
  }
  void TearDown() override {
    // The theme outlives this fixture; without this step tests that run later in the same process
    // would inherit the dark one.
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    testsupport::DocumentViewerTest::TearDown();
  }
  // The theme is part of the picture's name, so the dark run does not overwrite the light one.
  QString name(const char* view) const {
    return QString::fromLatin1(view) + (GetParam() == brenk::Brightness::dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
  }
  // The share of pixels that differ clearly from the corner's colour.
  static double inkShare(const QImage& image) {
    // Takes the pixel at (2, 2) as the background, which holds as long as nothing is drawn in that
    // corner.
    const QColor background = image.pixelColor(2, 2);
    int ink = 0;
    int all = 0;
    // Every third pixel in both directions is enough, about one in nine. A picture of 760 × 1400
    // pixels gives 254 × 467 = 118618 samples.
    for (int y = 0; y < image.height(); y += 3) {
      for (int x = 0; x < image.width(); x += 3) {
        const QColor c = image.pixelColor(x, y);
        // The three channel differences are added before the comparison, and its result counts as
        // 0 or 1. On white, a grey of 235 differs by 3 × 20 = 60 and is not counted; a grey of 234
        // gives 63 and is.
        ink += std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) + std::abs(c.blue() - background.blue()) > 60;
        ++all;
      }
    }
    return double(ink) / all;
  }
};

TEST_P(DocumentScreenshotsTest, ViewersNavigatorAndFileList) {
  // The Markdown below names this record as `assessment-image:roof`. The record only points to a
  // storage key, so the picture itself must be stored under that same key.
  standin().store().put("assessment-images", "roof",
                        Json{{"id", "roof"},
                             {"image", Json{{"id", "obj-roof"}, {"bucket", "kestrova-files"}, {"key", "photos/roof.png"}}}});
  store("photos/roof.png", pngOf({320, 160}, QColor(0x8d, 0x6e, 0x63)));
  const QByteArray markdown = "# Site meeting\n\nAccess from the **north gate**; work hours `7:00` to `17:00`.\n\n"
                              "> The lift may not be used for materials.\n\n![Roof](assessment-image:roof)\n\n"
                              "![Chart](" + (baseUrl() + QStringLiteral("/demo-pictures/chart.png")).toUtf8() +
                              ")\n\n![Sketch](images/sketch.png)\n";
  MarkdownFileViewer markdownViewer(container(), fileOf(QStringLiteral("md"), QStringLiteral("Site meeting.md"),
                                                        store("docs/meeting.md", markdown)));
  markdownViewer.resize(760, 1400);
  markdownViewer.show();
  // Waits for the final look of each slot, including the message, because images arrive after the
  // text and an earlier grab would show them unfinished.
  ASSERT_TRUE(testsupport::waitUntil(
      [&] {
        const auto images = markdownViewer.documentView()->imageSlots();
        return images.size() == 3 && images[0]->look().kind == MarkdownImageLook::Kind::picture &&
               images[1]->look().kind == MarkdownImageLook::Kind::picture &&
               images[2]->look().kind == MarkdownImageLook::Kind::message;
      },
      std::chrono::seconds(10)));
  // The state is reached before it is painted; running the event loop a little longer lets layout
  // and repaint finish.
  testsupport::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_GT(inkShare(widgettest::grab(markdownViewer, name("markdown_viewer"))), 0.05);

  putAssessment("T1");
  putFile("T1", "mail");
  // Stored under the file's id, "mail", which is how the viewer finds it. The last attachment has
  // a content type but no size, so the picture also shows a row without one.
  standin().store().put("msg-previews", "mail",
                        Json{{"id", "mail"}, {"subject", "Harbour View roof tender"}, {"from", "Dana Reid <dana@example.com>"},
                             {"to", "Tenders <tenders@example.com>"}, {"date", "2025-03-06T09:12:00Z"},
                             {"body", "Please find the **drawings** attached.\n\n- Rates\n- Notes\n\nDana"}, {"bodyFormat", "markdown"},
                             {"attachments", Json::array({Json{{"name", "Tender drawings.pdf"}, {"size", 1373}},
                                                          Json{{"name", "Schedule of rates.xlsx"}, {"size", 48213}},
                                                          Json{{"name", "photos.zip"}, {"contentType", "application/zip"}}})}});
  // The file is given no stored object, so what appears comes from the preview record.
  MsgFileViewer mail(container(), QStringLiteral("T1"), fileOf(QStringLiteral("mail"), QStringLiteral("Client e-mail.msg")));
  mail.resize(760, 640);
  mail.show();
  ASSERT_TRUE(testsupport::waitUntil([&] { return mail.shown() == MsgFileViewer::Shown::preview; }));
  testsupport::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_GT(inkShare(widgettest::grab(mail, name("email_viewer"))), 0.02);

  // The PDF really has six pages because its thumbnails are rendered. The workbook is just two
  // bytes, which is enough since its sheet names are passed in below.
  const auto pdf = fileOf(QStringLiteral("p"), QStringLiteral("Tender drawings.pdf"), store("k/plans.pdf", pdfOf(6), "application/pdf"));
  const auto xlsx = fileOf(QStringLiteral("x"), QStringLiteral("Schedule of rates.xlsx"), store("k/rates.xlsx", "PK"));
  PageNavigatorInputs inputs;
  inputs.currentFile = pdf;
  inputs.files = {pdf, xlsx};
  inputs.selectedPage = 1;
  inputs.onDeleteFile = [](const brenk::AssessmentFile&) {};
  PageNavigator navigator(inputs);
  navigator.resize(260, 640);
  navigator.show();
  ASSERT_TRUE(testsupport::waitUntil([&] { return !navigator.isLoading(); }, std::chrono::seconds(10)));
  int rendered = 0;
  // Connected before the forced repaint so that the thumbnails rendered in answer to it are
  // counted. Four of the six pages are enough to go on.
  QObject::connect(navigator.thumbnails(), &PdfThumbnailCache::rendered, [&](int) { ++rendered; });
  navigator.cellView()->viewport()->repaint();
  ASSERT_TRUE(testsupport::waitUntil([&] { return rendered >= 4; }));
  testsupport::processEventsFor(std::chrono::milliseconds(50));
  widgettest::grab(navigator, name("navigator_pages"));
  // The same navigator gets changed inputs, so this also exercises the switch from pages to
  // sheets. There are three pages but two names, which leaves the third without a name of its own.
  inputs.currentFile = xlsx;
  inputs.totalPages = 3;
  inputs.sheetNames = QStringList{QStringLiteral("Scope of works"), QStringLiteral("Rates")};
  navigator.setInputs(inputs);
  testsupport::processEventsFor(std::chrono::milliseconds(50));
  widgettest::grab(navigator, name("navigator_sheets"));

  brenk::AssessmentFile queued = fileOf(QStringLiteral("q"), QStringLiteral("Roofing notes.docx"));
  queued.status = brenk::ProcessingStatus::indexing;
  brenk::AssessmentFile failed = fileOf(QStringLiteral("f"), QStringLiteral("Legacy price list.xls"));
  failed.status = brenk::ProcessingStatus::errored;
  FileListPanelInputs listInputs;
  listInputs.title = QStringLiteral("Files");
  // One list holds a plain file, one being indexed, one that failed and a zip archive, so a single
  // picture shows the different rows.
  listInputs.files = {pdf, queued, failed, fileOf(QStringLiteral("z"), QStringLiteral("Photos.zip"))};
  listInputs.selectedFile = pdf;
  listInputs.onDeleteFile = [](const brenk::AssessmentFile&) {};
  FileListPanel list(listInputs);
  list.resize(300, 360);
  list.show();
  testsupport::processEventsFor(std::chrono::milliseconds(50));
  widgettest::grab(list, name("file_list"));
  // The panel that is already shown is narrowed, not built anew, so its rows have to adapt to the
  // smaller width in place.
  list.resize(200, 360);
  testsupport::processEventsFor(std::chrono::milliseconds(50));
  widgettest::grab(list, name("file_list_narrow"));
}

// Runs the whole test twice, with `GetParam` giving light and then dark.
INSTANTIATE_TEST_SUITE_P(Themes, DocumentScreenshotsTest, ::testing::Values(brenk::Brightness::light, brenk::Brightness::dark));

}  // namespace
