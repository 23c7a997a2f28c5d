// The canvas under simulated mouse drags on the offscreen platform.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextEdit>
#include <cmath>

#include "drawing_engine/controllers/drawables/path/path_drawable.h"
#include "drawing_engine/controllers/drawables/shape/line_drawable.h"
#include "drawing_engine/controllers/drawables/shape/rectangle_drawable.h"
#include "drawing_engine/controllers/drawables/text_drawable.h"
#include "drawing_engine/views/widgets/painter_canvas.h"
#include "tests/drawing_engine/drawing_test_support.h"
#include "tests/support/run_sync.h"

using namespace drawing;

namespace {

// Drives a real PainterCanvas with synthetic mouse events and checks what each gesture leaves in
// the PainterController: drawables, selection and undo steps, along with the callbacks to the
// host. The fixture shows a 400 × 300 canvas, collects created and deleted drawables and counts
// haptic pulses. drag and click send events to the canvas body, and only fetches the single
// drawable left afterwards. A move or resize stores a new object, so tests fetch it again after a
// drag and compare pointers to see whether undo restored the original. TextEditorTest adds a text
// and a focus node for the in-place editor.
class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = std::make_unique<PainterCanvas>(
        &controller, [this](const DrawablePtr& d) { created.push_back(d); },
        [this](const DrawablePtr& d) { deleted.push_back(d); });
    canvas->resize(400, 300);
    canvas->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
    testsupport::nextTurn();
    // This handler captures the fixture and stays installed until replaced, so TearDown has to put
    // the previous one back before the fixture is destroyed.
    previousHaptic = setHapticHandler([this](HapticFeedbackSettings) { ++haptics; });
  }
  void TearDown() override { setHapticHandler(previousHaptic); }

  QWidget* body() const { return canvas->body(); }
  // Passes on the current text settings, because the controller takes a complete set and would
  // otherwise lose them.
  void setSettings(FreeStyleMode mode, ShapeFactoryPtr factory = nullptr) {
    controller.setSettings(drawingtest::settings(mode, std::move(factory), controller.settings()->text()));
  }
  template <typename T>
  std::shared_ptr<const T> only() const {
    const auto list = controller.drawables();
    // A wrong count fails the test but doesn't stop it. Null comes back for an empty list or a
    // drawable of another kind, so callers check the result.
    EXPECT_EQ(list.size(), 1u);
    return list.empty() ? nullptr : std::dynamic_pointer_cast<const T>(list.front());
  }
  // Press at `from`, move in `steps` even steps (calling `each` after every move), release at `to`.
  void drag(QPoint from, QPoint to, int steps = 10, const std::function<void(QPoint)>& each = {},
            Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(body(), button, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i) {
      // Multiplying before dividing makes the last step land exactly on `to`: from 300 to 100 in
      // 10 steps the pointer goes 280, 260 and so on down to 100.
      const QPoint p = from + (to - from) * i / steps;
      QTest::mouseMove(body(), p);
      if (each) each(p);
    }
    QTest::mouseRelease(body(), button, Qt::NoModifier, to);
  }
  void click(QPoint at) { QTest::mouseClick(body(), Qt::LeftButton, Qt::NoModifier, at); }

  // Declared before the canvas, which is given a pointer to it, so it is destroyed after the
  // canvas.
  PainterController controller{PainterControllerValue(drawingtest::settings())};
  std::unique_ptr<PainterCanvas> canvas;
  DrawableList created, deleted;
  int haptics = 0;
  HapticHandler previousHaptic;
};

TEST_F(CanvasTest, LineDrawnRightToLeftTurnsByPi) {
  setSettings(FreeStyleMode::draw, std::make_shared<LineFactory>());  // a factory wins over the mode
  drag({300, 100}, {100, 100});
  auto line = only<LineDrawable>();
  ASSERT_TRUE(line);
  // A leftward drag has the direction (-200, 0), whose angle may come out as π or -π, so the sign
  // is left open. The position is the midpoint of the drag, hence x = 200.
  EXPECT_NEAR(std::abs(line->rotationAngle()), M_PI, 1e-9);
  EXPECT_NEAR(line->length(), 200, 1e-9);
  EXPECT_NEAR(line->position().x(), 200, 1e-9);
  EXPECT_EQ(controller.shapeFactory(), nullptr);  // one shape per factory
  EXPECT_EQ(created, controller.drawables());
  EXPECT_EQ(controller.undoQueue().size(), 1u);

  drag({50, 250}, {150, 250});  // no factory now: the free-style mode draws a stroke
  EXPECT_TRUE(std::dynamic_pointer_cast<const FreeStyleDrawable>(controller.drawables().back()));
}

TEST_F(CanvasTest, RectangleDrawnBottomRightToTopLeftEndsWithPositiveSize) {
  setSettings(FreeStyleMode::none, std::make_shared<RectangleFactory>());
  drag({300, 200}, {100, 80}, 10, [&](QPoint) {
    // While dragging, the size keeps the sign of the drag and the position stays halfway to the
    // fixed corner: a height of -60 puts y at 200 - 30 = 170. The release turns the size positive.
    if (auto rect = only<RectangleDrawable>(); rect && rect->size().width() < -50) {
      EXPECT_NEAR(rect->position().y(), 200 + (rect->size().height()) / 2, 1e-9);
    }
  });
  auto rect = only<RectangleDrawable>();
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->size(), QSizeF(200, 120));
  EXPECT_EQ(rect->position(), QPointF(200, 140));
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created.front(), rect);  // the host hears of the drawable the canvas keeps
  controller.undo();
  EXPECT_TRUE(controller.drawables().empty());
}

TEST_F(CanvasTest, ClickWithFactorySetDrawsNoShapeAndKeepsTheFactory) {
  setSettings(FreeStyleMode::none, std::make_shared<LineFactory>());
  click({200, 200});
  EXPECT_TRUE(controller.drawables().empty());
  EXPECT_NE(controller.shapeFactory(), nullptr);
}

TEST_F(CanvasTest, DragOnObjectWithFactorySetMovesItInstead) {
  auto rect = std::make_shared<RectangleDrawable>(std::nullopt, QPointF(100, 100), QSizeF(40, 20));
  controller.addDrawables({rect});
  setSettings(FreeStyleMode::none, std::make_shared<LineFactory>());
  drag({100, 100}, {130, 60});
  auto moved = only<RectangleDrawable>();
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->position(), QPointF(130, 60));
  EXPECT_NE(controller.shapeFactory(), nullptr);
  EXPECT_TRUE(created.empty());
}

TEST_F(CanvasTest, MoveSnapsToCentreWithinOnePixelAndLeavesBeyondTen) {
  auto rect = std::make_shared<RectangleDrawable>(std::nullopt, QPointF(150, 80), QSizeF(40, 20));
  controller.addDrawables({rect});
  std::map<int, double> shownX;  // pointer x → drawable x
  drag({150, 80}, {215, 80}, 65, [&](QPoint p) { shownX[p.x()] = only<RectangleDrawable>()->position().x(); });
  // The canvas is 400 wide, so its centre is x = 200. At 199 the distance of 1 isn't yet enough to
  // snap. Once snapped at 200, the drawable stays there through 210 and jumps to the pointer at
  // 211, when the distance passes 10.
  const std::vector<std::pair<int, double>> expected{{190, 190}, {199, 199}, {200, 200}, {205, 200},
                                                     {210, 200}, {211, 211}, {215, 215}};
  for (auto [pointer, x] : expected) EXPECT_DOUBLE_EQ(shownX[pointer], x) << "pointer at " << pointer;
  EXPECT_EQ(haptics, 1);
  auto moved = only<RectangleDrawable>();
  EXPECT_TRUE(moved->assists().empty());
  EXPECT_EQ(controller.selectedObjectDrawable(), moved);
  EXPECT_TRUE(created.empty());
  controller.undo();
  EXPECT_EQ(only<RectangleDrawable>(), rect);
}

TEST_F(CanvasTest, AssistLineShowsWhileSnapped) {
  auto rect = std::make_shared<RectangleDrawable>(std::nullopt, QPointF(150, 80), QSizeF(40, 20));
  controller.addDrawables({rect});
  QTest::mousePress(body(), Qt::LeftButton, Qt::NoModifier, {150, 80});
  // Starting at 152 in steps of 4, the pointer lands exactly on 200, the centre. The assist is
  // checked before the release, because a finished move keeps no assists.
  for (int x = 152; x <= 200; x += 4) QTest::mouseMove(body(), {x, 80});
  EXPECT_EQ(only<RectangleDrawable>()->assists(), AssistSet{ObjectDrawableAssist::vertical});
  QTest::mouseRelease(body(), Qt::LeftButton, Qt::NoModifier, {200, 80});
}

TEST_F(CanvasTest, RightSideControlWidensAndKeepsTheLeftSide) {
  // 100 × 50 with stroke 2: box 102 × 52; control 7 starts at x = 200 + 51.
  auto rect = std::make_shared<RectangleDrawable>(std::nullopt, QPointF(200, 150), QSizeF(100, 50));
  controller.addDrawables({rect});
  controller.selectObjectDrawable(rect);
  // The right side follows the pointer by 30, to a width of 130. To keep the left side at 150, the
  // centre moves by half of that, to 215.
  drag({251, 150}, {281, 150});
  auto resized = only<RectangleDrawable>();
  ASSERT_TRUE(resized);
  EXPECT_DOUBLE_EQ(resized->size().width(), 130);
  EXPECT_DOUBLE_EQ(resized->size().height(), 50);
  EXPECT_DOUBLE_EQ(resized->position().x(), 215);
  EXPECT_DOUBLE_EQ(resized->position().x() - resized->size().width() / 2, 150);
  // The addition and the resize; selecting adds no step.
  EXPECT_EQ(controller.undoQueue().size(), 2u);
}

TEST_F(CanvasTest, RotationControlWrapsIntoOneTurnAndSnaps) {
  auto rect = std::make_shared<RectangleDrawable>(std::nullopt, QPointF(200, 150), QSizeF(100, 50));
  controller.addDrawables({rect});
  // Control 2 covers x 251…261, y 114…124; pressed at its bottom left, L = (0, 10).
  struct Case {
    QPoint to;
    double rotation;
  };
  // The angle is the start direction minus the new one, both seen from the centre (200, 150), with
  // the 10 of L added to the new y: 60 - 150 + 10 = -80. Going up gives about -0.53, stored as
  // 5.75 after adding a full turn. Going down gives about 0.0002 less than π/2, so the tolerance
  // of 1e-12 passes only if the snap stores π/2 itself.
  const std::vector<Case> cases{
      {{251, 60}, 2 * M_PI + std::atan2(51.0, -26.0) - std::atan2(51.0, -80.0)},  // turned back past 0
      {{251, 240}, M_PI / 2},                                                     // within π/80: snapped exactly
  };
  for (const auto& c : cases) {
    // Each case starts from the unrotated rectangle, which undo restored at the end of the one
    // before.
    controller.selectObjectDrawable(only<RectangleDrawable>());
    const int before = haptics;
    drag({251, 124}, c.to);
    EXPECT_NEAR(only<RectangleDrawable>()->rotationAngle(), c.rotation, 1e-12) << c.to.y();
    if (c.rotation == M_PI / 2) {
      EXPECT_GT(haptics, before);
    }
    controller.undo();
    EXPECT_EQ(only<RectangleDrawable>(), rect);
  }
}

TEST_F(CanvasTest, DraggedControlTakesTheActiveColour) {
  auto rect = std::make_shared<RectangleDrawable>(std::nullopt, QPointF(200, 150), QSizeF(100, 50));
  controller.addDrawables({rect});
  controller.selectObjectDrawable(rect);
  const QColor active = body()->palette().color(QPalette::Highlight);
  // The point is the middle of control 3, so it is valid only while the rectangle keeps its size
  // and place.
  auto controlColour = [&] { return body()->grab().toImage().pixelColor(256, 181); };
  // The selection fades in; under load that takes longer than its nominal time.
  EXPECT_TRUE(testsupport::waitUntil([&] { return controlColour() == QColor(Qt::white); }))
      << controlColour().name().toStdString();
  // Control 3 covers x 251…261, y 176…186; out and back leaves the scale at 1.
  QTest::mousePress(body(), Qt::LeftButton, Qt::NoModifier, {251, 181});
  QTest::mouseMove(body(), {255, 181});
  QTest::mouseMove(body(), {251, 181});
  // The colour changes are animated too: wait for each to settle.
  EXPECT_TRUE(testsupport::waitUntil([&] { return controlColour() == active; }))
      << controlColour().name().toStdString();
  QTest::mouseRelease(body(), Qt::LeftButton, Qt::NoModifier, {251, 181});
  EXPECT_TRUE(testsupport::waitUntil([&] { return controlColour() == QColor(Qt::white); }))
      << controlColour().name().toStdString();
}

TEST_F(CanvasTest, TapsSelectReselectAndDeselectWithoutHostCallbacks) {
  auto rect = std::make_shared<RectangleDrawable>(std::nullopt, QPointF(100, 100), QSizeF(40, 20));
  controller.addDrawables({rect});
  click({100, 100});
  EXPECT_EQ(controller.selectedObjectDrawable(), rect);
  click({100, 100});
  EXPECT_EQ(controller.selectedObjectDrawable(), rect);
  EXPECT_EQ(body()->findChild<EditTextWidget*>(), nullptr);  // not a text: no editor
  click({350, 250});
  EXPECT_EQ(controller.selectedObjectDrawable(), nullptr);
  EXPECT_TRUE(created.empty());
  EXPECT_TRUE(deleted.empty());
}

TEST_F(CanvasTest, StrokeIsOneStepAndSecondButtonIsIgnored) {
  setSettings(FreeStyleMode::draw);
  QTest::mousePress(body(), Qt::RightButton, Qt::NoModifier, {20, 20});  // any button draws
  QTest::mouseMove(body(), {40, 20});
  QTest::mousePress(body(), Qt::LeftButton, Qt::NoModifier, {40, 20});  // a second pointer
  QTest::mouseMove(body(), {60, 30});
  // The left button's release doesn't end the stroke, which belongs to the right button that began
  // it. Neither the left press at (40, 20) nor the releases add a point, as each position occurs
  // once in the path.
  QTest::mouseRelease(body(), Qt::LeftButton, Qt::NoModifier, {60, 30});
  QTest::mouseMove(body(), {80, 30});
  QTest::mouseRelease(body(), Qt::RightButton, Qt::NoModifier, {80, 30});
  auto stroke = only<FreeStyleDrawable>();
  ASSERT_TRUE(stroke);
  EXPECT_EQ(stroke->path(), (std::vector<QPointF>{{20, 20}, {40, 20}, {60, 30}, {80, 30}}));
  EXPECT_EQ(stroke->color(), QColor(0, 0, 255));
  EXPECT_EQ(created, DrawableList{stroke});
  EXPECT_EQ(controller.undoQueue().size(), 1u);
  controller.undo();
  EXPECT_TRUE(controller.drawables().empty());
  controller.redo();
  EXPECT_EQ(only<FreeStyleDrawable>(), stroke);
}

TEST_F(CanvasTest, EraseStrokeGroupsEarlierDrawablesUntilUndone) {
  auto rect = std::make_shared<RectangleDrawable>(std::nullopt, QPointF(100, 100), QSizeF(40, 20));
  controller.addDrawables({rect});
  controller.selectObjectDrawable(rect);
  setSettings(FreeStyleMode::erase);
  // The eraser runs far from the rectangle, which is grouped all the same: being touched isn't
  // required.
  drag({10, 10}, {50, 10}, 4);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<const EraseDrawable>(created.front()));
  EXPECT_EQ(controller.selectedObjectDrawable(), nullptr);
  // The mode has to be off, so that the click tests selection and doesn't start another erase
  // stroke.
  setSettings(FreeStyleMode::none);
  click({100, 100});  // grouped: no longer an object
  EXPECT_EQ(controller.selectedObjectDrawable(), nullptr);
  // One undo takes back both the eraser stroke and the grouping.
  controller.undo();
  EXPECT_EQ(controller.drawables(), DrawableList{rect});
  click({100, 100});
  EXPECT_EQ(controller.selectedObjectDrawable(), rect);
}

// ---- Text editor ------------------------------------------------------------------------

class TextEditorTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    TextSettings text;
    text.textStyle.fontSize = 24;
    text.textStyle.color = Qt::white;
    // The settings hold a pointer to the fixture's focus node, through which the tests watch and
    // force the editor's focus.
    text.focusNode = &focus;
    controller.setSettings(drawingtest::settings(FreeStyleMode::none, nullptr, text));
    controller.addDrawables({original});
    // Qt gives keyboard focus only to widgets in the active window, and openEditor waits for that
    // focus.
    canvas->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(canvas.get()));
  }
  // Opens the editor with two taps and waits for its field to take the focus.
  EditTextWidget* openEditor() {
    click({200, 150});
    EXPECT_EQ(body()->findChild<EditTextWidget*>(), nullptr);  // the first tap only selects
    click({200, 150});
    auto* editor = body()->findChild<EditTextWidget*>();
    if (!editor) return nullptr;
    EXPECT_TRUE(testsupport::waitUntil([&] { return focus.hasFocus(); }));
    return editor;
  }

  FocusNode focus;
  std::shared_ptr<const TextDrawable> original =
      std::make_shared<TextDrawable>(QPointF(200, 150), TextStyle{}, QStringLiteral("Kitchen wall"));
};

struct EditCase {
  const char* name;
  QString typed;
  std::optional<QString> stored;  // none: the drawable is removed
};

class TextEditorEdits : public TextEditorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(TextEditorEdits, FocusLossAppliesTheWordsAsOneStep) {
  auto* editor = openEditor();
  ASSERT_TRUE(editor);
  editor->field()->setPlainText(GetParam().typed);
  // The edit is applied when the field loses focus, and it must be done by the time this click
  // returns, as the list is read without waiting.
  QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, {5, 5});  // outside the field
  EXPECT_FALSE(focus.hasFocus());
  const auto list = controller.drawables();
  if (GetParam().stored) {
    ASSERT_EQ(list.size(), 1u);
    auto text = std::dynamic_pointer_cast<const TextDrawable>(list.front());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), *GetParam().stored);
    EXPECT_EQ(text->style().fontSize, 24);  // the current style
    EXPECT_TRUE(deleted.empty());
  } else {
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(deleted, DrawableList{original});
  }
  // This holds for the unchanged words too: the edit still stores the current style as a step.
  // Without that step, undo would take back the addition and leave the list empty.
  controller.undo();
  EXPECT_EQ(controller.drawables(), DrawableList{original});
  EXPECT_TRUE(testsupport::waitUntil([&] { return !body()->findChild<EditTextWidget*>(); }));
}

// GoogleTest accepts only letters, digits and underscores in these names, so the case names have
// no spaces.
INSTANTIATE_TEST_SUITE_P(Edits, TextEditorEdits,
                         ::testing::Values(EditCase{"Trimmed", "  Hall ceiling \n", QStringLiteral("Hall ceiling")},
                                           EditCase{"Unchanged", "Kitchen wall", QStringLiteral("Kitchen wall")},
                                           EditCase{"Emptied", "", std::nullopt},
                                           EditCase{"OnlySpaces", "   \n ", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextEditorTest, RefusesTypingBeyondTheLimitAndCompletesOnce) {
  auto* editor = openEditor();
  ASSERT_TRUE(editor);
  editor->field()->setPlainText(QString(1200, QChar('a')));
  // Text set from code meets the limit too: 1200 characters end up as maxLength.
  EXPECT_EQ(editor->field()->toPlainText().size(), EditTextWidget::maxLength);
  // The first loss of focus completes the edit. The focus then returns and is lost again, to show
  // that a second loss adds no further step.
  focus.unfocus();
  focus.requestFocus();
  focus.unfocus();
  EXPECT_EQ(controller.undoQueue().size(), 2u);  // the addition and one edit
}

}  // namespace
