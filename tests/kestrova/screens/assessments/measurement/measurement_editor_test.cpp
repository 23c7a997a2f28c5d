#include "kestrova/screens/assessments/measurement/measurement_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "brenk_common/models/s3_object.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "drawing_engine/controllers/drawables/path/path_drawable.h"
#include "drawing_engine/controllers/drawables/shape/line_drawable.h"
#include "drawing_engine/controllers/drawables/shape/rectangle_drawable.h"
#include "drawing_engine/views/widgets/painter_canvas.h"
#include "kestrova/screens/assessments/measurement/image_measurement_view.h"
#include "kestrova/screens/assessments/measurement/measurement_stage.h"
#include "kestrova/screens/assessments/measurement/page_annotations_dialog.h"
#include "kestrova/screens/assessments/line_items/link_annotation_dialog.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/services/providers/assessment_detail_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

using namespace kestrova;
using namespace drawing;
using testsupport::waitUntil;

namespace {

constexpr const char* kPhoto = "img-1";
constexpr const char* kResultsPath = "/go-api/image-measurement-results";

// A 1000 × 750 photo: shown in a 1000 × 750 stage the canvas's units are the photo's pixels.
QImage measurementPhoto() {
  QImage image(1000, 750, QImage::Format_RGB32);
  image.fill(QColor(180, 170, 150));
  QPainter p(&image);
  // The last two rectangles are targets for the screenshots: the shapes drawn there outline them
  // exactly. The first covers x 300 to 500 and y 220 to 480, the second x 600 to 780 and y 220 to
  // 360.
  p.fillRect(QRect(120, 100, 760, 520), QColor(225, 220, 205));
  p.fillRect(QRect(300, 220, 200, 260), QColor(120, 90, 60));
  p.fillRect(QRect(600, 220, 180, 140), QColor(150, 190, 230));
  return image;
}

// `buttons` is the state after the event, so a press and a move pass the left button and a release
// passes none. The global position is derived from the target, which keeps both coordinates
// consistent. Delivery is synchronous, so the event can live on the stack.
void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Moves in eight equal steps, as a tool that follows the pointer would see them. From (200, 200)
// to (500, 200) each step is 37.5 wide, and the eighth lands exactly on `to`, so the release adds
// no further movement.
void drag(QWidget* target, QPointF from, QPointF to) {
  sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
  for (int i = 1; i <= 8; ++i) sendMouse(target, QEvent::MouseMove, from + (to - from) * (i / 8.0), Qt::LeftButton);
  sendMouse(target, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

class MeasurementEditorTest : public testsupport::WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    // The cache outlives a single test. Without this an editor could open with shapes read by an
    // earlier test that used the same photo id.
    MeasurementResultsCache::instance().clear();
    // The toast centre outlives the fixture and the lambda holds `this`. Passing `receiver_` as
    // the context object ends the connection when the fixture is destroyed.
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &receiver_,
                     [this](ToastKind kind, const QString& text) { toasts_.append({kind, text}); });
  }
  void TearDown() override {
    // Editors go first, because closing one can still send a pending save through the fixture's
    // container. The cache is cleared after them, and the base tears down last, when no editor is
    // left to use it.
    views_.clear();
    MeasurementResultsCache::instance().clear();
    WorkspaceTest::TearDown();
  }

  MeasurementClientSource client() {
    brenk::ProviderContainer* holders = &container();
    // A lambda's captures live in the closure, not in the coroutine frame. `holders` is therefore
    // read before the first suspension, and after the `co_await` only the task held in the frame
    // is used, so the closure may be gone by then.
    return [holders]() -> QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> {
      QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = holders->future(brenk::httpClientProvider);
      co_return co_await std::move(reaching);
    };
  }

  // A shown editor of the photo, laid out and with its saved results drawn.
  MeasurementEditor& open(std::optional<QString> unitSystem = std::nullopt, const QString& photo = QString::fromLatin1(kPhoto)) {
    MeasurementEditor::Options options;
    options.imageId = photo;
    options.unitSystem = std::move(unitSystem);
    options.client = client();
    // The delay of 1000 ms is the number the tests count against: `after(editor, 999)` must not
    // save and one more millisecond must.
    options.saveDelay = Debouncer::Options{std::chrono::milliseconds(1000), nullptr, false};
    auto view = std::make_unique<MeasurementEditor>(std::move(options));
    // Taken before the pointer is moved into `views_`. The editor itself stays where it is on the
    // heap, so the reference holds even if the vector grows, but only until `views_.clear()`.
    MeasurementEditor& editor = *view;
    editor.setImage(measurementPhoto());
    views_.push_back(std::move(view));
    // Fixing the stage at the photo's own size lets the tests write expected positions and lengths
    // directly in photo pixels. `adjustSize` then fits the editor around it.
    editor.stage()->setFixedSize(1000, 750);
    editor.adjustSize();
    editor.show();
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and this function has
    // to return a reference.
    EXPECT_TRUE(waitUntil([&] { return editor.isLoaded(); }));
    return editor;
  }

  // Moves the clock by `ms` and lets a due save run to its end; true when one ran.
  bool after(MeasurementEditor& editor, qint64 ms) {
    clock_->advanceMilliseconds(ms);
    // The save is asked for by hand once the clock has moved, so no real second has to pass.
    // `runIfDue` only starts it; the wait below lets the request finish before a test reads the
    // recorded bodies or the result id.
    const bool ran = editor.saver().runIfDue();
    EXPECT_TRUE(waitUntil([&] { return !editor.saver().isSaving(); }));
    return ran;
  }

  // Counts every recorded creation request, including one the server answered with an error.
  std::vector<standin::RecordedRequest> posts() { return requests("POST", kResultsPath); }
  std::vector<standin::RecordedRequest> patchesOf(const std::string& id) {
    return requests("PATCH", std::string(kResultsPath) + "/" + id);
  }

  // Placed by its centre, so the ends lie half the length to each side: centre 500 and length 300
  // run from 350 to 650.
  static DrawablePtr lineAt(QPointF centre, double length, double rotation = 0) {
    return std::make_shared<LineDrawable>(std::nullopt, centre, length, rotation);
  }

  // A result of the assistant's holding one rectangle, stored before the view opens.
  void putAssistantResult() {
    // The coordinates are fractions of the photo: 0.1 to 0.3 across 1000 pixels is x from 100 to
    // 300. The shape and the result are separate records, tied together by `annotationIds`, and
    // the result is tied to the photo by its id.
    brenk::Json rect{{"id", "ai-rect"},
                     {"type", "AnnotationType.rectangle"},
                     {"rectangle", {{"left", 0.1}, {"top", 0.1}, {"right", 0.3}, {"bottom", 0.3}}},
                     {"label", "Stain"},
                     {"paint", {{"color", 4294901760u}, {"strokeWidth", 2.0}, {"style", "stroke"}}}};
    standin().store().put("annotations", "ai-rect", rect);
    standin().store().put("image-measurement-results", "ai-result",
                          brenk::Json{{"id", "ai-result"},
                                      {"method", "AI analysis"},
                                      {"assessmentImage", {{"id", kPhoto}}},
                                      {"annotationIds", {"ai-rect"}}});
  }

  QObject receiver_;
  QList<QPair<ToastKind, QString>> toasts_;
  // Owns the opened editors, so references returned by `open` are valid only while their entry is
  // here. Declared last, it is also destroyed before the other members.
  std::vector<std::unique_ptr<MeasurementEditor>> views_;
};

}  // namespace

TEST_F(MeasurementEditorTest, TheFirstLineIsCreatedOnceASecondAfterTheChange) {
  MeasurementEditor& editor = open();
  editor.controller().addDrawables({lineAt({500, 375}, 300)});
  // The two steps add up to exactly 1000 ms, which pins the limit from both sides: nothing at 999,
  // a save at 1000.
  EXPECT_FALSE(after(editor, 999));
  EXPECT_TRUE(posts().empty());
  EXPECT_TRUE(after(editor, 1));
  const auto sent = posts();
  ASSERT_EQ(sent.size(), 1u);
  const brenk::Json body = sent[0].jsonBody();
  EXPECT_EQ(body["assessmentImage"], (brenk::Json{{"id", kPhoto}}));
  EXPECT_EQ(body["method"], "Manual measurement");
  ASSERT_EQ(body["annotations"].size(), 1u);
  const brenk::Json& line = body["annotations"][0];
  EXPECT_EQ(line["type"], "AnnotationType.line");
  // Saved points are fractions of the photo. The line runs from x 350 to 650 at y 375, which gives
  // 350 / 1000 = 0.35, 650 / 1000 = 0.65 and 375 / 750 = 0.5.
  EXPECT_NEAR(line["startPoint"]["x"].get<double>(), 0.35, 1e-9);
  EXPECT_NEAR(line["endPoint"]["x"].get<double>(), 0.65, 1e-9);
  EXPECT_NEAR(line["startPoint"]["y"].get<double>(), 0.5, 1e-9);
  EXPECT_EQ(line["referenceSize"]["width"], 1000);
  EXPECT_EQ(line["referenceSize"]["height"], 750);
  EXPECT_TRUE(editor.saver().ownResultId());
}

TEST_F(MeasurementEditorTest, QuickEditsGiveOnePatchAndDeletingEverythingSendsAnEmptyList) {
  MeasurementEditor& editor = open();
  DrawablePtr line = lineAt({500, 375}, 300);
  editor.controller().addDrawables({line});
  after(editor, 1000);
  // The id exists only after the creation request has been answered. `after` has waited for that,
  // so the optional can be dereferenced here.
  const QString id = *editor.saver().ownResultId();
  for (int i = 1; i <= 10; ++i) {
    // A move is made by replacing the drawable with a changed copy. `line` must then follow the
    // copy, because the next replacement and the removal further down have to name the drawable
    // that is now on the canvas.
    const auto object = std::dynamic_pointer_cast<const ObjectDrawable>(line);
    DrawablePtr moved = object->copyWith(ObjectChanges{.position = QPointF(500 + i, 375)});
    editor.controller().replaceDrawable(line, moved);
    line = moved;
    // Ten moves 100 ms apart end 1000 ms after the first. A delay counted from the first move
    // would save inside this loop and leave nothing due afterwards; a save due only after the loop
    // shows that each change starts the delay again.
    clock_->advanceMilliseconds(100);
    editor.saver().runIfDue();
  }
  EXPECT_TRUE(after(editor, 1000));
  auto patches = patchesOf(id.toStdString());
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(patches[0].jsonBody()["annotations"].size(), 1u);
  EXPECT_EQ(posts().size(), 1u);

  // Removing the last shape still has to reach the server, otherwise the old line would come back
  // on the next opening. The save is an update with an empty list, not a skipped request.
  editor.controller().removeDrawable(line);
  after(editor, 1000);
  patches = patchesOf(id.toStdString());
  ASSERT_EQ(patches.size(), 2u);
  EXPECT_EQ(patches[1].jsonBody()["annotations"], brenk::Json::array());
}

TEST_F(MeasurementEditorTest, RenamesGoOutAtOnceAndShapesOfTheAssistantStayInTheirResult) {
  putAssistantResult();
  MeasurementEditor& editor = open();
  ASSERT_EQ(editor.controller().drawables().size(), 1u);
  ASSERT_EQ(editor.shownMeasures().size(), 1);
  EXPECT_EQ(editor.shownMeasures()[0].name, QStringLiteral("Stain"));

  editor.renameShape(QStringLiteral("ai-rect"), QStringLiteral("Window"));
  // The clock has not moved, so this request cannot come from the delayed save. It goes to the
  // annotation itself and carries the label alone.
  ASSERT_TRUE(waitUntil([&] { return !requests("PATCH", "/go-api/annotations/ai-rect").empty(); }));
  EXPECT_EQ(requests("PATCH", "/go-api/annotations/ai-rect")[0].jsonBody(), (brenk::Json{{"label", "Window"}}));

  // Fetched from the controller after the rename, so that the copy is made from the drawable now
  // on the canvas.
  const auto rect = std::dynamic_pointer_cast<const ObjectDrawable>(editor.controller().drawables()[0]);
  editor.controller().replaceDrawable(rect, rect->copyWith(ObjectChanges{.position = rect->position() + QPointF(50, 0)}));
  after(editor, 1000);
  EXPECT_TRUE(posts().empty());  // nothing of the photo's own to save
  const auto patches = patchesOf("ai-result");
  ASSERT_EQ(patches.size(), 1u);
  const brenk::Json annotations = patches[0].jsonBody()["annotations"];
  ASSERT_EQ(annotations.size(), 1u);
  EXPECT_EQ(annotations[0]["id"], "ai-rect");
  // The later save of the whole result must carry the new name too, or it would put "Stain" back
  // over the rename.
  EXPECT_EQ(annotations[0]["label"], "Window");
  // The left edge was 0.1 of 1000, or 100 pixels. Moved by 50 it is at 150, which is 0.15.
  EXPECT_NEAR(annotations[0]["rectangle"]["left"].get<double>(), 0.15, 1e-9);
}

TEST_F(MeasurementEditorTest, AFailedSaveShowsAnErrorAndTheNextChangeSavesEverything) {
  MeasurementEditor& editor = open();
  standin().injectStatus("POST", kResultsPath, 500, R"({"message":"down"})");
  editor.controller().addDrawables({lineAt({500, 375}, 300)});
  after(editor, 1000);
  ASSERT_TRUE(waitUntil([&] { return !toasts_.isEmpty(); }));
  EXPECT_EQ(toasts_.back().first, ToastKind::error);
  // With no result id after the failure, the next save has to create the result again and not
  // update one.
  EXPECT_FALSE(editor.saver().ownResultId());

  editor.controller().addDrawables({std::make_shared<RectangleDrawable>(std::nullopt, QPointF(300, 300), QSizeF(100, 50))});
  after(editor, 1000);
  const auto sent = posts();
  // Two requests, because the failed one is recorded as well. The second holds both the line that
  // was not saved and the new rectangle.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].jsonBody()["annotations"].size(), 2u);
  EXPECT_TRUE(editor.saver().ownResultId());
}

TEST_F(MeasurementEditorTest, ReopeningDrawsTheSavedShapesWithNamesAndMeasures) {
  {
    MeasurementEditor& editor = open();
    editor.controller().addDrawables({lineAt({500, 375}, 400)});
    editor.controller().addDrawables({lineAt({500, 500}, 250)});
    // The reference is set on the selected shape, so the 400 pixel line is selected first. Making
    // it 2 m long fixes the scale at 200 pixels to the metre.
    editor.controller().selectObjectDrawable(std::dynamic_pointer_cast<const ObjectDrawable>(editor.controller().drawables()[0]));
    ASSERT_TRUE(editor.setReferenceForSelection(ReferenceLength{2, QStringLiteral("m")}));
    editor.renameShape(editor.shownMeasures()[1].annotationId, QStringLiteral("Door"));
    after(editor, 1000);
    ASSERT_EQ(posts().size(), 1u);
    const brenk::Json body = posts()[0].jsonBody();
    EXPECT_EQ(body["scaleReferenceValue"], "2 m");
    EXPECT_EQ(body["annotations"][0]["metadata"]["isReference"], true);
    EXPECT_EQ(body["annotations"][1]["label"], "Door");
    EXPECT_EQ(body["annotations"][1]["unit"], "m");
  }
  // Destroys the first editor, so `open` below has to build its shapes from saved data and not
  // from a live canvas. The block above keeps the old reference from being used after this.
  views_.clear();
  const auto gets = [&] { return requests("GET", "/go-api/assessment-images/img-1/image-measurement-results").size(); };
  const size_t readsBefore = gets();
  MeasurementEditor& again = open(QStringLiteral("imperial"));
  EXPECT_EQ(gets(), readsBefore);  // this run's copy
  const auto shown = again.shownMeasures();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_TRUE(shown[0].isReference);
  EXPECT_EQ(shown[1].name, QStringLiteral("Door"));
  // 250 pixels at 200 to the metre is 1.25 m, and 1.25 / 0.3048 is 4.10 ft. The reference was
  // saved in metres; only the display follows the unit system.
  EXPECT_EQ(shown[1].labels, QStringList{QStringLiteral("4.10 ft")});

  // Unlike opening, a refresh has to go to the server: exactly one more read, after which both
  // shapes are shown again and not doubled.
  again.refresh();
  EXPECT_TRUE(waitUntil([&] { return gets() == readsBefore + 1; }));
  EXPECT_TRUE(waitUntil([&] { return again.shownMeasures().size() == 2; }));
}

TEST_F(MeasurementEditorTest, ReferenceAndUnitSystemRelabelWithoutAnUndoStep) {
  MeasurementEditor& editor = open();
  editor.controller().addDrawables({lineAt({500, 300}, 400)});
  editor.controller().addDrawables({lineAt({500, 400}, 250)});
  editor.controller().addDrawables({std::make_shared<RectangleDrawable>(std::nullopt, QPointF(300, 600), QSizeF(200, 100))});
  EXPECT_EQ(editor.shownMeasures()[1].labels, QStringList{QStringLiteral("250 px")});
  // Taken after the three shapes are added, so any later growth would come from the relabelling.
  // An undo step there would make the user's next undo appear to do nothing to the shapes.
  const size_t steps = editor.controller().undoQueue().size();
  editor.controller().selectObjectDrawable(std::dynamic_pointer_cast<const ObjectDrawable>(editor.controller().drawables()[0]));
  ASSERT_TRUE(editor.setReferenceForSelection(ReferenceLength{2, QStringLiteral("m")}));
  // The 400 pixel line is now 2 m, so one pixel is 0.005 m: 250 pixels are 1.25 m, and the 200 by
  // 100 rectangle is 1.00 m by 0.50 m with an area of 0.50 m².
  EXPECT_EQ(editor.shownMeasures()[1].labels, QStringList{QStringLiteral("1.25 m")});
  EXPECT_EQ(editor.shownMeasures()[2].labels,
            (QStringList{QStringLiteral("1.00 m × 0.50 m"), QStringLiteral("0.50 m²")}));
  editor.setUnitSystem(QStringLiteral("imperial"));
  EXPECT_EQ(editor.shownMeasures()[1].labels, QStringList{QStringLiteral("4.10 ft")});
  EXPECT_EQ(editor.controller().undoQueue().size(), steps);
  // A rectangle is no reference.
  editor.controller().selectObjectDrawable(std::dynamic_pointer_cast<const ObjectDrawable>(editor.controller().drawables()[2]));
  EXPECT_FALSE(editor.setReferenceForSelection(ReferenceLength{1, QStringLiteral("m")}));
}

TEST_F(MeasurementEditorTest, DrawsLinesRectanglesAndPolygonsWithThePointer) {
  MeasurementEditor& editor = open();
  QWidget* body = editor.canvas()->body();
  editor.setTool(MeasurementEditor::Tool::line);
  drag(body, {200, 200}, {500, 200});
  ASSERT_EQ(editor.controller().drawables().size(), 1u);
  const auto* line = dynamic_cast<const LineDrawable*>(editor.controller().drawables()[0].get());
  ASSERT_TRUE(line);
  // A drawable keeps its length and its scale apart, so the length on the canvas is their product.
  // One unit of tolerance allows for rounding along the drag.
  EXPECT_NEAR(line->length() * line->scale(), 300, 1);
  EXPECT_EQ(editor.tool(), MeasurementEditor::Tool::select);  // drawn once

  editor.setTool(MeasurementEditor::Tool::rectangle);
  // Dragged from bottom right to top left, to check that the direction does not matter: the size
  // is still a positive 200 by 150, and the centre is at (700 + 500) / 2 = 600.
  drag(body, {700, 600}, {500, 450});
  ASSERT_EQ(editor.controller().drawables().size(), 2u);
  const auto* rect = dynamic_cast<const RectangleDrawable*>(editor.controller().drawables()[1].get());
  ASSERT_TRUE(rect);
  EXPECT_NEAR(rect->size().width() * rect->scale(), 200, 1);
  EXPECT_NEAR(rect->size().height() * rect->scale(), 150, 1);
  EXPECT_NEAR(rect->position().x(), 600, 1);

  editor.setTool(MeasurementEditor::Tool::polygon);
  // Polygon vertices are clicked on the stage's overlay, while lines and rectangles are dragged on
  // the canvas body.
  auto* overlay = static_cast<MeasurementStage*>(editor.stage())->overlay();
  for (const QPoint p : {QPoint(100, 100), QPoint(300, 100), QPoint(300, 300), QPoint(100, 300)})
    QTest::mouseClick(overlay, Qt::LeftButton, {}, p);
  EXPECT_EQ(editor.polygonDraftSize(), 4);
  // About 3.6 pixels from the first vertex at (100, 100), so closing needs a click near it, not an
  // exact hit. The click closes the draft and adds no fifth vertex.
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(103, 102));  // on the first vertex
  EXPECT_EQ(editor.polygonDraftSize(), 0);
  // A polygon of n vertices puts n + 1 drawables on the canvas, here five for four corners, yet it
  // counts as one measure. Its perimeter is 4 × 200 = 800 and its area 200 × 200 = 40000.
  EXPECT_EQ(editor.controller().drawables().size(), 2u + 5u);
  ASSERT_EQ(editor.shownMeasures().size(), 3);
  EXPECT_EQ(editor.shownMeasures()[2].labels, (QStringList{QStringLiteral("800 px"), QStringLiteral("40000 px²")}));

  // One undo takes away all five drawables of the polygon and one redo brings them back, so the
  // parts are never left on their own.
  editor.controller().undo();
  EXPECT_EQ(editor.controller().drawables().size(), 2u);
  EXPECT_EQ(editor.shownMeasures().size(), 2);
  editor.controller().redo();
  EXPECT_EQ(editor.controller().drawables().size(), 7u);
  EXPECT_EQ(editor.shownMeasures().size(), 3);

  // Escape abandons a polygon being placed; two clicks and a double click of three vertices close one.
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(600, 100));
  QTest::keyClick(overlay, Qt::Key_Escape);
  EXPECT_EQ(editor.polygonDraftSize(), 0);
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(600, 100));
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(800, 100));
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(800, 300));
  // The double click falls on the vertex just placed. Four new drawables mean three vertices, so
  // the repeated point was not added.
  QTest::mouseDClick(overlay, Qt::LeftButton, {}, QPoint(800, 300));
  EXPECT_EQ(editor.controller().drawables().size(), 7u + 4u);
  EXPECT_EQ(editor.shownMeasures().size(), 4);
}

TEST_F(MeasurementEditorTest, AnnotationsForTheAssistantHoldThePolygonsNotTheirParts) {
  MeasurementEditor& editor = open();
  EXPECT_FALSE(editor.annotationsForChat());
  editor.controller().addDrawables({lineAt({500, 300}, 400)});
  editor.controller().addDrawables({std::make_shared<RectangleDrawable>(std::nullopt, QPointF(300, 600), QSizeF(200, 100))});
  editor.setTool(MeasurementEditor::Tool::polygon);
  auto* overlay = static_cast<MeasurementStage*>(editor.stage())->overlay();
  // The fifth click repeats the first point and closes the polygon.
  for (const QPoint p : {QPoint(100, 100), QPoint(300, 100), QPoint(300, 300), QPoint(100, 300), QPoint(100, 100)})
    QTest::mouseClick(overlay, Qt::LeftButton, {}, p);
  const auto drawables = editor.currentDrawables();
  ASSERT_TRUE(drawables);
  // One line, one rectangle and the five drawables of the polygon. The assistant's list below
  // folds those five into a single annotation, which gives three.
  EXPECT_EQ(drawables->drawables.size(), 7u);
  EXPECT_EQ(drawables->imageSize, QSizeF(1000, 750));
  EXPECT_EQ(drawables->fittedRect, QRectF(0, 0, 1000, 750));
  const auto chat = editor.annotationsForChat();
  ASSERT_TRUE(chat);
  ASSERT_EQ(chat->size(), 3);
  EXPECT_EQ((*chat)[0]->type, brenk::AnnotationType::line);
  EXPECT_EQ((*chat)[1]->type, brenk::AnnotationType::rectangle);
  const auto* polygon = dynamic_cast<const brenk::FreeformAnnotation*>((*chat)[2].get());
  ASSERT_TRUE(polygon);
  EXPECT_TRUE(polygon->isClosed);
  // The closed shape is told by the flag, so the first point is not repeated at the end of the
  // list.
  EXPECT_EQ(polygon->points.size(), 4);
}

TEST_F(MeasurementEditorTest, TheViewMeasuresThePhotoAndReloadsWhenMeasurementsChange) {
  openStorage();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  measurementPhoto().save(&buffer, "PNG");
  // Bucket and key must match those of the photo's `S3Object` below, or the view finds no picture
  // to load.
  standin().objects().put("kestrova-files", "photos/img-1.png", png.toStdString());
  brenk::AssessmentImage photo(QString::fromLatin1(kPhoto));
  photo.image = std::make_shared<brenk::S3Object>(brenk::S3Object::fromJson(
      brenk::Json{{"id", "obj-1"}, {"bucket", "kestrova-files"}, {"key", "photos/img-1.png"}}));
  ImageMeasurementViewKey key;
  EXPECT_EQ(key.currentState(), nullptr);
  auto view = std::make_unique<ImageMeasurementView>(container(), photo, QStringLiteral("a-1"), std::nullopt, key);
  view->resize(1300, 820);
  view->show();
  // The picture and the saved results arrive separately, so both are awaited before anything is
  // read.
  ASSERT_TRUE(waitUntil([&] { return view->hasPicture() && view->editor().isLoaded(); }));
  ASSERT_EQ(key.currentState(), view.get());
  const auto drawables = key.currentState()->getCurrentDrawables();
  ASSERT_TRUE(drawables);
  EXPECT_EQ(drawables->imageSize, QSizeF(1000, 750));
  EXPECT_FALSE(key.currentState()->getAnnotationsForChat());

  const auto gets = [&] { return requests("GET", "/go-api/assessment-images/img-1/image-measurement-results").size(); };
  const size_t before = gets();
  // Stored behind the open view's back. Raising the counter is what makes the view read again: one
  // more request, then the rectangle appears.
  putAssistantResult();
  raiseChangeCounter(container(), measurementVersionProvider);
  ASSERT_TRUE(waitUntil([&] { return gets() == before + 1 && view->editor().shownMeasures().size() == 1; }));
  ASSERT_TRUE(key.currentState()->getAnnotationsForChat());
  EXPECT_EQ(key.currentState()->getAnnotationsForChat()->size(), 1);
  // The key must let go of the view when it is destroyed, so a holder of the key gets null and not
  // a dangling pointer.
  view.reset();
  EXPECT_EQ(key.currentState(), nullptr);
}

TEST_F(MeasurementEditorTest, Screenshots) {
  int shot = 0;
  for (const auto brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
    for (const char* system : {"metric", "imperial"}) {
      views_.clear();
      MeasurementResultsCache::instance().clear();
      // A photo of its own: the view closed before saves what it drew.
      MeasurementEditor& editor = open(QString::fromLatin1(system), QStringLiteral("shot-%1").arg(++shot));
      // `open` fixed the stage at 1000 × 750. Lifting that lets the picture scale with the editor
      // at both widths.
      editor.stage()->setMinimumSize(200, 160);
      editor.stage()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      for (const int width : {1200, 700}) {
        editor.resize(width, width == 1200 ? 760 : 560);
        // Lets the layout settle, since the fitted rectangle read below depends on the new size.
        QApplication::processEvents();
        // True only at the first width. At 700 the same shapes are kept, which also shows that
        // they survive a resize.
        if (editor.controller().drawables().empty()) {
          // Drawn as the tools draw: in the tool bar's paint, at the picture's current place.
          const auto paint = editor.controller().settings()->shape().paint();
          const QRectF shown = static_cast<MeasurementStage*>(editor.stage())->fittedRect();
          const auto drawn = editor.currentDrawables();
          ASSERT_TRUE(drawn);
          const auto onCanvas = [&](QPointF imagePoint) {
            return MeasurementAnnotationConverter::imageToCanvas(imagePoint, drawn->imageSize, drawn->fittedRect);
          };
          // Lengths are scaled from photo pixels to canvas units by hand, as `onCanvas` converts
          // points only. With a fitted width of 800, 400 photo pixels become 400 × 800 / 1000 =
          // 320.
          editor.controller().addDrawables({std::make_shared<LineDrawable>(paint, onCanvas({400, 650}), 400 * drawn->fittedRect.width() / 1000)});
          editor.controller().selectObjectDrawable(
              std::dynamic_pointer_cast<const ObjectDrawable>(editor.controller().drawables()[0]));
          editor.setReferenceForSelection(ReferenceLength{2, QStringLiteral("m")});
          const double k = drawn->fittedRect.width() / 1000;
          editor.controller().addDrawables(
              {std::make_shared<RectangleDrawable>(paint, onCanvas({400, 350}), QSizeF(200 * k, 260 * k))});
          editor.setTool(MeasurementEditor::Tool::polygon);
          auto* overlay = static_cast<MeasurementStage*>(editor.stage())->overlay();
          // Clicks need overlay pixels and not canvas units, so the polygon uses the stage's own
          // fitted rectangle, with its top left corner as the offset.
          const double onScreen = shown.width() / 1000;
          for (const QPointF p : {QPointF(600, 220), QPointF(780, 220), QPointF(780, 360), QPointF(600, 360), QPointF(600, 220)})
            QTest::mouseClick(overlay, Qt::LeftButton, {}, (shown.topLeft() + p * onScreen).toPoint());
          editor.setTool(MeasurementEditor::Tool::select);
          // The measures follow the order of drawing: line, rectangle, polygon. Index 2 is the
          // polygon.
          editor.renameShape(editor.shownMeasures()[2].annotationId, QStringLiteral("Window"));
        }
        ASSERT_EQ(editor.shownMeasures().size(), 3);
        const QString name = QStringLiteral("measurement_editor_%1_%2_%3")
                                 .arg(brightness == brenk::Brightness::light ? "light" : "dark")
                                 .arg(QString::fromLatin1(system))
                                 .arg(width);
        const QImage shot = widgettest::grab(editor, name);
        EXPECT_EQ(shot.width(), editor.width() * shot.devicePixelRatio());
      }
    }
  }
  // The theme belongs to the whole process, so the light one is put back for the tests that
  // follow.
  brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
}

TEST_F(MeasurementEditorTest, ClosingBeforeTheDelaySavesWhatWasDrawn) {
  MeasurementEditor& editor = open();
  editor.controller().addDrawables({lineAt({500, 375}, 300)});
  // The clock has not moved since the line was added, so the request awaited below can only come
  // from closing the editor.
  views_.clear();
  ASSERT_TRUE(waitUntil([&] { return posts().size() == 1; }));
  EXPECT_EQ(posts()[0].jsonBody()["annotations"].size(), 1u);
}

// An editor of a picture stored nowhere (no client) draws and measures with nothing to save to:
// it sends nothing and nothing fails, neither after the delay nor when it closes.
TEST_F(MeasurementEditorTest, WithoutAClientNothingIsSavedAndNothingFails) {
  QStringList escaped;
  // Collects exceptions that no caller catches. The handler writes to a local list, so it is
  // removed before the test returns, but only after the editor is destroyed, so that a failure on
  // closing is caught too.
  brenk::setEscapedExceptionHandler([&](std::exception_ptr failure) { escaped.append(brenk::errorText(failure)); });
  // Built by hand because `open` supplies a client. Readiness is likewise judged by the drawables
  // being available and not by loaded results.
  MeasurementEditor::Options options;
  options.saveDelay = Debouncer::Options{std::chrono::milliseconds(1000), nullptr, false};
  auto editor = std::make_unique<MeasurementEditor>(std::move(options));
  editor->setImage(measurementPhoto());
  editor->stage()->setFixedSize(1000, 750);
  editor->adjustSize();
  editor->show();
  ASSERT_TRUE(waitUntil([&] { return editor->currentDrawables().has_value(); }));
  editor->controller().addDrawables({lineAt({500, 375}, 300)});
  EXPECT_EQ(editor->shownMeasures().size(), 1u);
  EXPECT_FALSE(after(*editor, 1000)) << "no save is due";
  editor.reset();
  brenk::setEscapedExceptionHandler(nullptr);
  EXPECT_EQ(escaped, QStringList{});
  EXPECT_TRUE(toasts_.isEmpty()) << toasts_.value(0).second.toStdString();
  EXPECT_TRUE(posts().empty());
}

TEST_F(MeasurementEditorTest, PageMeasurementsLinkOnceSavedAndDeleteAfterAnInlineConfirmation) {
  putAssessment("a1");
  putLineItem("a1", "li-1");
  MeasurementEditor& editor = open();
  editor.controller().addDrawables({lineAt({500, 375}, 300)});
  editor.controller().addDrawables({lineAt({500, 500}, 200)});
  editor.renameShape(editor.shownMeasures()[0].annotationId, QStringLiteral("Ridge"));
  // The dialog is given a plain pointer to the editor. The editor is owned by `views_`, which
  // outlives this local dialog.
  PageAnnotationsDialog dialog(container(), QStringLiteral("a1"), &editor);
  dialog.show();
  ASSERT_EQ(dialog.rows().size(), 2);
  AnnotationListItem* ridge = dialog.rows()[0];
  EXPECT_EQ(ridge->findChild<QLabel*>(QStringLiteral("annotationName"))->text(), QStringLiteral("Ridge"));
  EXPECT_FALSE(ridge->confirmingDelete());
  EXPECT_FALSE(ridge->deleting());
  // Not stored yet: nothing can refer to it.
  EXPECT_FALSE(ridge->linkButton()->isEnabled());
  EXPECT_EQ(ridge->linkButton()->toolTip(), QStringLiteral("Available once the drawing is saved"));
  EXPECT_EQ(ridge->deleteButton()->toolTip(), QStringLiteral("Delete measurement"));
  widgettest::grab(dialog, "page_annotations_unsaved");
  // The row is not replaced by the save: the same `ridge` pointer sees its link button become
  // enabled.
  after(editor, 1000);
  ASSERT_EQ(posts().size(), 1u);
  EXPECT_TRUE(ridge->linkButton()->isEnabled());
  EXPECT_EQ(ridge->linkButton()->toolTip(), QStringLiteral("Link to line item"));

  // Linking goes through the link dialog to the service.
  const QString ridgeId = ridge->annotationId();
  ridge->linkButton()->click();
  ASSERT_TRUE(waitUntil([&] { return dialog.findChild<lineitems::LinkAnnotationDialog*>() != nullptr; }));
  dialog.findChild<lineitems::LinkAnnotationDialog*>()->choose({QStringLiteral("li-1"), true});
  ASSERT_TRUE(waitUntil([&] { return sent("POST", "/go-api/line-items/li-1/annotations/" + ridgeId.toStdString()) == 1; }));

  // Delete asks in the row; "Cancel" keeps the shape, "Delete" removes it and saves at once.
  ridge->deleteButton()->click();
  EXPECT_TRUE(ridge->confirmingDelete());
  EXPECT_TRUE(ridge->confirmButton()->isVisible());
  EXPECT_FALSE(ridge->deleteButton()->isVisible());
  widgettest::grab(dialog, "page_annotations_confirm");
  ridge->cancelButton()->click();
  EXPECT_FALSE(ridge->confirmingDelete());
  EXPECT_EQ(editor.shownMeasures().size(), 2);
  ridge->deleteButton()->click();
  // Set up before the click, so the signal cannot be missed however soon the deletion ends.
  QSignalSpy ended(ridge, &AnnotationListItem::deleteFinished);
  ridge->confirmButton()->click();
  EXPECT_TRUE(ridge->deleting());
  EXPECT_FALSE(ridge->confirmButton()->isEnabled());
  ASSERT_TRUE(waitUntil([&] { return ended.count() == 1; }));
  ASSERT_EQ(editor.shownMeasures().size(), 1);
  // The clock has stood still since the first save, so this update was sent by the deletion itself
  // and not by the delay. One annotation is left, the 200 pixel line.
  const auto patches = patchesOf(editor.saver().ownResultId()->toStdString());
  ASSERT_FALSE(patches.empty());
  EXPECT_EQ(patches.back().jsonBody()["annotations"].size(), 1u);
  ASSERT_TRUE(waitUntil([&] { return dialog.rows().size() == 1; }));
  EXPECT_NE(dialog.rows()[0]->annotationId(), ridgeId);
}
