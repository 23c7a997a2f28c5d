/*
 * Drives the document viewer, its measurement pane and the image measurement content against a
 * local standin server, then checks both the widgets and the HTTP requests the server recorded. A
 * test seeds a stored file and, where needed, a page record, opens the widget, and waits for
 * asynchronous work before asserting. A scale goes straight to a page record that exists;
 * otherwise it is held back until the first saved measure creates one. Viewer page indexes count
 * from 0, while page records and extraction paths of a PDF count from 1. The results cache,
 * request base URL and theme are process-wide, so they are put back after use.
 */
#include "kestrova/screens/assessments/measurement/document_viewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QPdfView>
#include <QPushButton>

#include "brenk_common/api/direct_request.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "drawing_engine/controllers/drawables/shape/line_drawable.h"
#include "drawing_engine/controllers/drawables/shape/rectangle_drawable.h"
#include "kestrova/screens/assessments/measurement/drawing_scale_bar.h"
#include "kestrova/screens/assessments/measurement/image_measurement_content.h"
#include "kestrova/screens/assessments/measurement/measurement_editor.h"
#include "kestrova/screens/assessments/measurement/page_measurement_pane.h"
#include "kestrova/services/measurement/measurement_saver.h"
#include "kestrova/services/measurement/pdf_document_registry.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/kestrova/services/providers/assessment_detail_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"
#include "tests/support/driven_reply_deadlines.h"
#include "tests/support/pdf_samples.h"
#include "tools/standin/demo_seed.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

constexpr const char* kViewerAssessment = "a-plans";

// Owns the opened viewers and the list of pages they report. Tests hold plain references into
// `viewers_`, and these are valid until it is cleared.
class DocumentViewerTest : public testsupport::WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    openStorage();
    // Comes after the base SetUp, because the viewer's direct requests need this test's server
    // address. TearDown goes back to nullopt, so a later test does not inherit it.
    brenk::setDirectRequestBaseUrl(baseUrl());
    // The cache is a singleton shared by the tests in this process, so it is emptied on both sides
    // of a test to keep one test's measures out of the next.
    MeasurementResultsCache::instance().clear();
    putAssessment(kViewerAssessment);
  }
  void TearDown() override {
    // The viewers go first, while the base URL and the base fixture are still in place. Their page
    // callback captures `this`, so they must not outlive the fixture.
    viewers_.clear();
    brenk::setDirectRequestBaseUrl(std::nullopt);
    MeasurementResultsCache::instance().clear();
    WorkspaceTest::TearDown();
  }

  // A file of the assessment whose stored object holds `bytes` under `key`.
  brenk::AssessmentFile putFile(const std::string& id, const QByteArray& bytes, const std::string& key,
                                const std::string& name = "plan.pdf") {
    // The bytes and the record that points at them are stored separately, and the same bucket and
    // key in both tie them together. The returned model is built from the same id, name and
    // object, so it matches what the server holds.
    standin().objects().put("kestrova-files", key, bytes.toStdString());
    const brenk::Json object{{"id", "obj-" + id}, {"bucket", "kestrova-files"}, {"key", key}};
    standin().store().put("assessment-files", id,
                          brenk::Json{{"id", id}, {"name", name}, {"file", object}, {"assessment", {{"id", kViewerAssessment}}}});
    return brenk::AssessmentFile::fromJson(brenk::Json{{"id", id}, {"name", name}, {"file", object}});
  }
  // The page's record before anyone measured: no scale kept yet.
  void putPageRecord(const std::string& id, const std::string& fileId, int pageNumber) {
    // `pageNumber` counts from 1, so the record for viewer index 0 needs 1. Without a scale in the
    // record, measuring starts with a detection.
    standin().store().put("pdf-pages", id,
                          brenk::Json{{"id", id}, {"pageNumber", pageNumber}, {"assessmentFile", {{"id", fileId}}}});
  }

  DocumentViewer& open(const brenk::AssessmentFile& file, int selectedPage = 0) {
    auto viewer = std::make_unique<DocumentViewer>(container(), QString::fromLatin1(kViewerAssessment), file, selectedPage,
                                                   [this](int page) { reported_.push_back(page); });
    DocumentViewer& shown = *viewer;
    // Moving the pointer into the vector leaves the widget where it is on the heap, so `shown`
    // stays valid even when a second viewer makes the vector grow.
    viewers_.push_back(std::move(viewer));
    shown.resize(1200, 800);
    shown.show();
    // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT. The wait
    // ends on an error as well as on pages, so callers check `shown()` themselves.
    EXPECT_TRUE(waitUntil([&] { return shown.shown() != DocumentViewer::Shown::loading; }));
    return shown;
  }

  // Measuring on the shown page, with the editor laid out and its saved shapes drawn.
  PageMeasurementPane& measure(DocumentViewer& viewer) {
    // The pane, its editor and the saved shapes arrive one after another, so the wait checks them
    // in that order before touching the next. The viewer keeps the pane; callers get a reference
    // and ask again after a page change.
    viewer.startMeasuring();
    EXPECT_TRUE(waitUntil([&] { return viewer.measurementPane() && viewer.measurementPane()->editor() &&
                                       viewer.measurementPane()->editor()->isLoaded(); }));
    return *viewer.measurementPane();
  }
  // True once no detection is running, whether it found a scale or failed. Callers look at
  // `drawingScale()` to tell the two apart.
  bool detectionSettled(PageMeasurementPane& pane) {
    return waitUntil([&] { return !pane.isDetecting(); });
  }

  // Writes to page records and measurement results, in the order the server received them. GETs
  // are left out, and so are the extract-scale POSTs, whose path starts with /go-api/assessment.
  // An empty result therefore means nothing was saved, even if a detection ran.
  std::vector<standin::RecordedRequest> pageTraffic() {
    std::vector<standin::RecordedRequest> out;
    for (const auto& r : standin().requests())
      if ((r.method != "GET") && (r.path.rfind("/go-api/pdf-pages", 0) == 0 ||
                                  r.path.rfind("/go-api/image-measurement-results", 0) == 0))
        out.push_back(r);
    return out;
  }

  // Whether the page view shows the plan drawn: its walls are dark, and a page the worker has not
  // drawn yet is blank.
  static bool showsDrawnPlan(DocumentViewer& viewer) {
    const QImage shot = viewer.pageView()->viewport()->grab().toImage();
    // Searches the middle half in each direction, which keeps the view's edges out of the answer.
    // A 1200 by 800 shot is scanned from (300, 200) to (899, 599); QRect's `right()` and
    // `bottom()` are the last pixels inside, hence the `<=` in the loops.
    const QRect middle(shot.width() / 4, shot.height() / 4, shot.width() / 2, shot.height() / 2);
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
      for (int x = middle.left(); x <= middle.right(); ++x) {
        if (qGray(shot.pixel(x, y)) < 96) return true;
      }
    }
    return false;
  }

  // `rfind` with position 0 can match at the start alone, so this is a starts-with test. The
  // varying tail of an error message does not matter, and a record without a message counts as
  // empty.
  static bool logged(const testsupport::ScopedLogBuffer& logs, const std::string& prefix) {
    for (const brenk::Json& record : logs->bufferedRecords())
      if (record.value("message", std::string()).rfind(prefix, 0) == 0) return true;
    return false;
  }

  // Zero-based page indexes in the order reported, the opening page included. Declared before
  // `viewers_`, so it is destroyed after the widgets whose callback writes to it.
  std::vector<int> reported_;
  std::vector<std::unique_ptr<QWidget>> viewers_;
};

const QSizeF kA4Landscape = testsupport::millimetresToPoints(297, 210);

}  // namespace

// Opening at index 1 reports 1, then next, previous and the jump add 2, 1 and 0. The second
// `nextPage()` adds nothing, because index 2 is the last of three pages.
TEST_F(DocumentViewerTest, OpensAtTheSelectedPageReportsEachPageAndSharesOneLoad) {
  const auto file = putFile("f-three", testsupport::samplePlanPdf(kA4Landscape, 3), "content/sha256/three");
  // The counter runs for the whole process, so the test compares a difference instead of an
  // absolute count.
  const int loadsBefore = sharedPdfDocumentLoadCount();
  DocumentViewer& viewer = open(file, 1);
  ASSERT_EQ(viewer.shown(), DocumentViewer::Shown::pages);
  EXPECT_EQ(viewer.pageCount(), 3);
  EXPECT_EQ(viewer.currentPage(), 1);
  viewer.nextPage();
  viewer.nextPage();  // already the last page: nothing to report
  viewer.previousPage();
  viewer.goToPage(0);
  EXPECT_EQ(reported_, (std::vector<int>{1, 2, 1, 0}));

  // A second holder of the same file (the page navigator) reads the same parsed document.
  PdfDocumentRef navigator = pdfDocumentRefForFile(file, QByteArray("bytes already parsed are not read again"));
  // Comparing pointers shows that the document is shared rather than equal. The bytes passed above
  // are not a PDF, so parsing them could not have given a usable one.
  EXPECT_EQ(navigator.get(), viewer.document().get());
  DocumentViewer& second = open(file, 7);  // past the end: the last page
  EXPECT_EQ(second.currentPage(), 2);
  EXPECT_EQ(sharedPdfDocumentLoadCount() - loadsBefore, 1);
}

// The bytes carry a PDF header, but no document follows it. The viewer ends in its error state,
// reports no page and ignores a request to measure.
TEST_F(DocumentViewerTest, ACorruptPdfShowsItsLoadError) {
  const auto file = putFile("f-broken", QByteArray("%PDF-1.7\nthis is no document"), "content/sha256/broken");
  DocumentViewer& viewer = open(file);
  EXPECT_EQ(viewer.shown(), DocumentViewer::Shown::error);
  ASSERT_TRUE(viewer.errorText());
  EXPECT_TRUE(viewer.errorText()->startsWith(QStringLiteral("The document could not be opened: "))) << viewer.errorText()->toStdString();
  EXPECT_TRUE(reported_.empty());
  viewer.startMeasuring();
  EXPECT_FALSE(viewer.isMeasuring());
}

TEST_F(DocumentViewerTest, DetectionSetsThePrintedScaleAndKeepsItOnThePageRecord) {
  const auto file = putFile("f-plan",
                            testsupport::samplePlanPdf(testsupport::millimetresToPoints(420, 297), 1,
                                                       QStringLiteral("SCALE 1:100 @ A3 - SHEET")),
                            "content/sha256/plan");
  // With a record already there, a detected scale has somewhere to go and is sent at once, without
  // any shape being drawn.
  putPageRecord("pg-plan-1", "f-plan", 1);
  DocumentViewer& viewer = open(file);
  PageMeasurementPane& pane = measure(viewer);
  // The page has no saved scale, so opening it detects one.
  ASSERT_TRUE(waitUntil([&] { return pane.drawingScale().has_value(); }));
  EXPECT_EQ(*pane.drawingScale(), (DrawingScale{100, QStringLiteral("A3")}));
  EXPECT_EQ(pane.scaleBar()->formatBox()->currentText(), QStringLiteral("A3"));
  EXPECT_EQ(pane.scaleBar()->denominatorEdit()->text(), QStringLiteral("100"));
  // Waited for separately, because the pane can show the scale before its PATCH reaches the
  // server.
  ASSERT_TRUE(waitUntil([&] { return !pageTraffic().empty(); }));
  EXPECT_EQ(pageTraffic().front().method, "PATCH");
  EXPECT_EQ(pageTraffic().front().path, "/go-api/pdf-pages/pg-plan-1");
  EXPECT_EQ(brenk::Json::parse(pageTraffic().front().body)["scaleDenominator"], 100.0);
  EXPECT_EQ(requests("POST", "/go-api/assessment/a-plans/file/f-plan/page/1/extract-scale").size(), 1u);
  // 2480 px across an A3 sheet at 1:100: 16.93 mm per pixel.
  ASSERT_TRUE(pane.editor()->drawingScale());
  // At 150 pixels per inch a pixel is 25.4 / 150 mm, and 25.4 / 150 * 100 / 1000 gives 0.0169333
  // m. The tolerance is tight enough to reject 420 / 2480 * 100 / 1000, which is 0.0169355.
  EXPECT_NEAR(*pane.editor()->drawingScale(), 0.016933, 0.000001);

  // The user's choice, then "Detect scale" again.
  pane.scaleBar()->formatBox()->setCurrentText(QStringLiteral("A1"));
  // Read without a wait, so a choice in the box must take effect immediately. It also makes the
  // next wait meaningful: A3 can come back only through a new detection.
  EXPECT_EQ(pane.drawingScale()->paperFormat, QStringLiteral("A1"));
  pane.scaleBar()->detectButton()->click();
  ASSERT_TRUE(waitUntil([&] { return pane.drawingScale()->paperFormat == QStringLiteral("A3"); }));
}

TEST_F(DocumentViewerTest, TheFirstMeasureMakesThePageRecordAndReopeningDrawsItInTheScale) {
  const auto file = putFile("f-new", testsupport::samplePlanPdf(kA4Landscape, 2), "content/sha256/new");
  // Created before the viewer opens, so that the failed detection's message lands in this buffer.
  testsupport::ScopedLogBuffer logs;
  {
    DocumentViewer& viewer = open(file, 1);
    PageMeasurementPane& pane = measure(viewer);
    ASSERT_TRUE(detectionSettled(pane));  // no printed scale on the service
    EXPECT_FALSE(pane.drawingScale());
    EXPECT_TRUE(logged(logs, "Scale extraction failed: "));
    EXPECT_TRUE(pane.scaleBar()->statusText().startsWith(QStringLiteral("Scale extraction failed: ")));

    pane.scaleBar()->formatBox()->setCurrentText(QStringLiteral("A3"));
    pane.scaleBar()->denominatorEdit()->setText(QStringLiteral("100"));
    // `setText` does not emit `editingFinished`, so the signal is raised by hand to commit the
    // denominator as leaving the field would.
    emit pane.scaleBar()->denominatorEdit()->editingFinished();
    EXPECT_TRUE(pageTraffic().empty());  // kept until the page has a record
    MeasurementEditor& editor = *pane.editor();
    editor.controller().addDrawables({std::make_shared<drawing::LineDrawable>(std::nullopt, QPointF(300, 200), 200.0, 0.0)});
    ASSERT_EQ(editor.shownMeasures().size(), 1);
    EXPECT_TRUE(editor.shownMeasures().first().labels.first().endsWith(QStringLiteral(" m")));
    // Runs the pending save to its end, so the requests counted below are complete.
    testsupport::runSync(editor.saver().flush());

    const auto sent = pageTraffic();
    // The order matters: the page record is created first, because the scale PATCH and the
    // measurement POST both need the id it is given. Viewer index 1 is sent as page number 2.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].path, "/go-api/pdf-pages");
    EXPECT_EQ(sent[0].body,
              R"({"pageNumber":2,"assessmentFile":{"id":"f-new"},"pageWidth":0,"pageHeight":0,"dpi":150,"status":"NOT_STARTED"})");
    ASSERT_EQ(standin().store().list("pdf-pages").size(), 1u);
    const std::string pageId = standin().store().list("pdf-pages").front()["id"].get<std::string>();
    EXPECT_EQ(sent[1].method, "PATCH");
    EXPECT_EQ(sent[1].path, "/go-api/pdf-pages/" + pageId);
    EXPECT_EQ(sent[2].method, "POST");
    EXPECT_EQ(brenk::Json::parse(sent[2].body)["pdfPageId"], pageId);
    // Destroys the viewer inside the block, so its references go out of scope before anything
    // could use them again.
    viewers_.clear();
  }
  // With the cache emptied, the measure must come back from the server. Clearing the recorded
  // requests keeps the first session's detection and saves out of the checks that follow.
  MeasurementResultsCache::instance().clear();
  standin().clearRequests();
  DocumentViewer& again = open(file, 1);
  PageMeasurementPane& pane = measure(again);
  ASSERT_TRUE(pane.drawingScale());
  EXPECT_EQ(*pane.drawingScale(), (DrawingScale{100, QStringLiteral("A3")}));
  // A scale read from the page record takes the place of detection, so no extraction is requested
  // this time.
  EXPECT_TRUE(requests("POST", "/go-api/assessment/a-plans/file/f-new/page/2/extract-scale").empty());
  ASSERT_EQ(pane.editor()->shownMeasures().size(), 1);
  EXPECT_TRUE(pane.editor()->shownMeasures().first().labels.first().endsWith(QStringLiteral(" m")));
  EXPECT_TRUE(pageTraffic().empty());  // reading back changes nothing
}

// A denominator of 0 would turn every length into 0, so the detection counts as failed and the
// page keeps no scale. The page has a record here, so the absence of traffic means the scale was
// rejected, not merely held back.
TEST_F(DocumentViewerTest, ADenominatorOfNoneLeavesThePageWithoutScale) {
  const auto file =
      putFile("f-zero", testsupport::samplePlanPdf(kA4Landscape, 1, QStringLiteral("SCALE 1:0 @ A3 - SHEET")),
              "content/sha256/zero");
  putPageRecord("pg-zero", "f-zero", 1);
  testsupport::ScopedLogBuffer logs;
  DocumentViewer& viewer = open(file);
  PageMeasurementPane& pane = measure(viewer);
  ASSERT_TRUE(detectionSettled(pane));
  EXPECT_FALSE(pane.drawingScale());
  EXPECT_FALSE(pane.editor()->drawingScale());
  EXPECT_TRUE(logged(logs, "Scale extraction failed: Exception: extraction returned no usable scale"));
  EXPECT_TRUE(pageTraffic().empty());
}

TEST_F(DocumentViewerTest, ADetectionAnsweredAfterThePageChangedChangesNothing) {
  const auto file = putFile("f-late", testsupport::samplePlanPdf(kA4Landscape, 2), "content/sha256/late");
  putPageRecord("pg-late-1", "f-late", 1);
  // Page 1's answer is held back until page 2 has settled; page 2 has no printed scale.
  const std::string pageOne = R"(/go-api/assessment/a-plans/file/f-late/page/1/extract-scale)";
  standin().injectFault(standin::FaultKind::Hold, "POST", pageOne);
  // The held answer is a valid 1:100 on A3, so applying it to the wrong page would show up as a
  // scale on page 2 or as a PATCH to page 1's record.
  standin().overrideRoute("POST", pageOne, [](const standin::Request&, standin::Response& res, const standin::Params&) {
    res.status = 200;
    res.set_content(R"({"success":true,"scale_denominator":100,"paper_format":"A3"})", "application/json");
  });
  // Set up before the viewer opens, so that the replies it waits for are counted in `pending()`.
  testsupport::DrivenReplyDeadlines deadlines;
  DocumentViewer& viewer = open(file);
  measure(viewer);
  // The page may turn only after page 1's request has reached the server; otherwise there would be
  // no late answer to test.
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  viewer.nextPage();
  PageMeasurementPane& second = measure(viewer);
  ASSERT_TRUE(detectionSettled(second));
  standin().releaseHeld();
  // Every reply the viewer waited for, page 1's answer among them, has come and been taken.
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 0 && deadlines.pending() == 0; }));
  EXPECT_FALSE(second.drawingScale());
  EXPECT_TRUE(pageTraffic().empty());
  EXPECT_EQ(viewer.currentPage(), 1);
}

// An image has no detect button, so its scale comes from the user, and it needs both a denominator
// and a sheet. Its record is created with page number 0 and dpi 0, where a PDF page sends its
// number from 1 and dpi 150.
TEST_F(DocumentViewerTest, AnImageFileIsMeasuredAsItsPageZeroOnASheet) {
  QImage sketch(2000, 1000, QImage::Format_RGB32);
  sketch.fill(Qt::white);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  sketch.save(&buffer, "PNG");
  const auto file = putFile("f-sketch", png, "content/sha256/sketch", "sketch.png");
  // Declared before the content, so it outlives it. The key points at the content while that
  // exists and reads null after the reset at the end.
  ImageMeasurementViewKey key;
  auto content = std::make_unique<ImageMeasurementContent>(container(), QString::fromLatin1(kViewerAssessment), file,
                                                           std::nullopt, key);
  content->resize(1200, 800);
  content->show();
  ASSERT_TRUE(waitUntil([&] { return content->pane() && content->pane()->editor() && content->pane()->editor()->isLoaded(); }));
  EXPECT_EQ(key.currentState(), content.get());
  EXPECT_EQ(content->objectName(), QStringLiteral("measure_f-sketch_img"));
  PageMeasurementPane& pane = *content->pane();
  EXPECT_FALSE(pane.scaleBar()->detectButton());
  // Without a sheet an image has no scale of its own.
  pane.scaleBar()->denominatorEdit()->setText(QStringLiteral("100"));
  emit pane.scaleBar()->denominatorEdit()->editingFinished();
  EXPECT_FALSE(pane.editor()->drawingScale());
  pane.scaleBar()->formatBox()->setCurrentText(QStringLiteral("A3"));
  ASSERT_TRUE(pane.editor()->drawingScale());
  // The 420 mm side of A3 spread over 2000 pixels is 0.21 mm per pixel, which at 1:100 is 21 mm,
  // or 0.021 m.
  EXPECT_DOUBLE_EQ(*pane.editor()->drawingScale(), 420.0 / 2000 * 100 / 1000);
  pane.editor()->controller().addDrawables({std::make_shared<drawing::LineDrawable>(std::nullopt, QPointF(300, 200), 200.0, 0.0)});
  testsupport::runSync(pane.editor()->saver().flush());
  const auto created = requests("POST", "/go-api/pdf-pages");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created.front().body,
            R"({"pageNumber":0,"assessmentFile":{"id":"f-sketch"},"pageWidth":0,"pageHeight":0,"dpi":0,"status":"NOT_STARTED"})");
  content.reset();
  EXPECT_EQ(key.currentState(), nullptr);
}

// Takes two pictures, the plain pages and the measuring view, for each of two tones and two
// widths: eight in all.
TEST_F(DocumentViewerTest, Screenshots) {
  const QByteArray plan = QByteArray::fromStdString(standin::demoPlanPdf());
  int shot = 0;
  for (const auto brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
    const QString tone = brightness == brenk::Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
    for (const int width : {1200, 700}) {
      // A file of its own each time, so every picture starts from a page without shapes.
      const std::string id = "f-shot-" + std::to_string(++shot);
      const auto file = putFile(id, plan, "content/sha256/shot-" + std::to_string(shot), "Ground floor plan.pdf");
      putPageRecord("pg-" + id, id, 1);
      DocumentViewer& viewer = open(file);
      ASSERT_EQ(viewer.shown(), DocumentViewer::Shown::pages);
      viewer.resize(width, width == 1200 ? 800 : 620);
      ASSERT_TRUE(waitUntil([&] { return showsDrawnPlan(viewer); }));  // drawn on a worker
      const QImage pages = widgettest::grab(viewer, QStringLiteral("document_viewer_%1_%2").arg(tone).arg(width));
      // The picture is in device pixels, so the logical width is multiplied by the device pixel
      // ratio.
      EXPECT_EQ(pages.width(), width * pages.devicePixelRatio());

      PageMeasurementPane& pane = measure(viewer);
      // Waits for the detected scale, so the shapes added below are measured with one in place.
      ASSERT_TRUE(waitUntil([&] { return pane.drawingScale().has_value(); }));
      QApplication::processEvents();
      MeasurementEditor& editor = *pane.editor();
      const auto drawn = editor.currentDrawables();
      ASSERT_TRUE(drawn);
      // Shapes live in canvas coordinates, while the plan's positions are known in image pixels.
      // Points go through this conversion; plain lengths are multiplied by `k` instead, as they
      // need the zoom but not the offset of the fitted page.
      const auto onCanvas = [&](QPointF imagePoint) {
        return MeasurementAnnotationConverter::imageToCanvas(imagePoint, drawn->imageSize, drawn->fittedRect);
      };
      const double k = drawn->fittedRect.width() / drawn->imageSize.width();
      // Uses the editor's current paint, so the shapes in the picture look like ones drawn with
      // its present settings.
      const auto paint = editor.controller().settings()->shape().paint();
      // The living room's width along the bottom wall, and the kitchen as a rectangle.
      editor.controller().addDrawables(
          {std::make_shared<drawing::LineDrawable>(paint, onCanvas({(60 + 50) * 150 / 25.4, 1754 - 100 * 150 / 25.4}),
                                                   100 * 150 / 25.4 * k)});
      // Plan millimetres become pixels by * 150 / 25.4, and y is taken from 1754, the height of
      // 297 mm, because the plan measures upwards from the bottom. Here x is 230 mm, about 1358
      // pixels, and y is 1754 - 650, about 1104. The offsets 170 and 40 are the middle of a 140 by
      // 80 mm room that starts at 100 and 0.
      editor.controller().addDrawables({std::make_shared<drawing::RectangleDrawable>(
          paint, onCanvas({(60 + 170) * 150 / 25.4, 1754 - (70 + 40) * 150 / 25.4}),
          QSizeF(140 * 150 / 25.4 * k, 80 * 150 / 25.4 * k))});
      ASSERT_EQ(editor.shownMeasures().size(), 2);
      // Lets queued layout and paint events run, so the new shapes and labels are in the picture.
      QApplication::processEvents();
      widgettest::grab(viewer, QStringLiteral("document_viewer_measuring_%1_%2").arg(tone).arg(width));
      viewers_.clear();
    }
  }
  // The theme belongs to the whole process, so the light one is put back after the dark rounds.
  brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
}
