// Drawables, their sizes and copies, and what the painter puts in pixels.
#include <gtest/gtest.h>

#include "drawing_engine/controllers/drawables/grouped_drawable.h"
#include "drawing_engine/controllers/drawables/path/path_drawable.h"
#include "drawing_engine/controllers/drawables/shape/arrow_drawable.h"
#include "drawing_engine/controllers/drawables/shape/line_drawable.h"
#include "drawing_engine/controllers/drawables/shape/oval_drawable.h"
#include "drawing_engine/controllers/drawables/shape/rectangle_drawable.h"
#include "drawing_engine/controllers/drawables/text_drawable.h"
#include "drawing_engine/extensions/paint_copy.h"
#include "drawing_engine/views/painters/border_box_shadow.h"
#include "drawing_engine/views/painters/painter.h"
#include "tests/drawing_engine/drawing_test_support.h"

using namespace drawing;
using drawingtest::alphaAt;
using drawingtest::render;

namespace {

// Builds drawables and paints directly, with no controller or widget. They are checked through
// getters and getSize after construction or copyWith, or by drawing into an off-screen image and
// reading single pixels. The pixel tests go through render and sample points worked out from
// position, size and stroke width, with strokePaint setting the width where it matters. Where
// antialiasing may blend an edge, they compare alpha with a threshold instead of an exact value.
Paint strokePaint(double width, QColor color = Qt::black) {
  Paint p = paintCopy(ShapeDrawable::defaultPaint(), width);
  p.color = color;
  return p;
}

TEST(ObjectDrawableScale, SmallScalesAreStoredAsMinimum) {
  // The floor is 0.001: zero, a negative scale and 0.0005 end up there, while 0.001 itself and 2.5
  // pass unchanged. The constructor and copyWith are both checked, since either can introduce a
  // scale.
  const std::vector<std::pair<double, double>> cases{{0, 0.001}, {-2, 0.001}, {0.0005, 0.001}, {0.001, 0.001}, {2.5, 2.5}};
  for (auto [given, stored] : cases) {
    LineDrawable line(std::nullopt, QPointF(0, 0), 10, 0, given);
    EXPECT_DOUBLE_EQ(line.scale(), stored) << given;
    auto rect = std::make_shared<RectangleDrawable>(std::nullopt, QPointF(0, 0), QSizeF(1, 1));
    EXPECT_DOUBLE_EQ(rect->copyWith({.scale = given})->scale(), stored) << given;
  }
}

TEST(ObjectDrawableSize, KindsMeasureTheirBoxes) {
  struct Case {
    const char* name;
    std::shared_ptr<ObjectDrawable> drawable;
    QSizeF size;
  };
  // The scale applies to the length or size, and the stroke width is added once, unscaled: with
  // the default width of 2, a line of 10 at scale 2 is 10 × 2 + 2 = 22 wide. The sum is cut off at
  // zero: a width of -10 gives -8 and so 0, not 2.
  const std::vector<Case> cases{
      {"line of length 0", std::make_shared<LineDrawable>(std::nullopt, QPointF(), 0.0), {2, 2}},
      {"scaled line", std::make_shared<LineDrawable>(std::nullopt, QPointF(), 10.0, 0.0, 2.0), {22, 2}},
      {"arrow", std::make_shared<ArrowDrawable>(strokePaint(3), QPointF(), 10.0), {13, 12}},
      {"scaled rectangle", std::make_shared<RectangleDrawable>(std::nullopt, QPointF(), QSizeF(10, 20), 0.0, 2.0), {22, 42}},
      {"oval", std::make_shared<OvalDrawable>(std::nullopt, QPointF(), QSizeF(10, 20)), {12, 22}},
      {"negative width is no size", std::make_shared<RectangleDrawable>(std::nullopt, QPointF(), QSizeF(-10, 4)), {0, 6}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.drawable->getSize(), c.size) << c.name;
}

TEST(ObjectDrawableCopy, KindsAcceptTheirMembers) {
  const Paint red = strokePaint(4, Qt::red);
  auto line = std::make_shared<LineDrawable>(red, QPointF(1, 1), 10.0);
  // The members named in the argument must follow their declaration order, length before paint and
  // style before text, or the call doesn't compile.
  auto lineCopy = std::dynamic_pointer_cast<const LineDrawable>(line->copyWith({.length = 30, .paint = strokePaint(9)}));
  EXPECT_EQ(lineCopy->length(), 30);
  EXPECT_EQ(lineCopy->paint(), red);  // lines keep their paint
  auto arrow = std::make_shared<ArrowDrawable>(red, QPointF(1, 1), 10.0);
  auto arrowCopy = std::dynamic_pointer_cast<const ArrowDrawable>(arrow->copyWith({.paint = strokePaint(9)}));
  EXPECT_EQ(arrowCopy->paint().strokeWidth, 9);
  EXPECT_EQ(arrowCopy->position(), QPointF(1, 1));

  TextStyle big;
  big.fontSize = 30;
  auto text = std::make_shared<TextDrawable>(QPointF(5, 5), TextStyle{}, QStringLiteral("one"), 0.5);
  auto textCopy = std::dynamic_pointer_cast<const TextDrawable>(text->copyWith({.style = big, .text = QStringLiteral("two")}));
  EXPECT_EQ(textCopy->text(), "two");
  EXPECT_EQ(textCopy->style().fontSize, 30);
  EXPECT_DOUBLE_EQ(textCopy->rotationAngle(), 0.5);
  EXPECT_GT(textCopy->getSize().height(), text->getSize().height());
}

TEST(TextDrawableSize, ScalesWithTheDrawableAndWrapsAtMaxWidth) {
  TextDrawable text(QPointF(), TextStyle{}, QStringLiteral("several words that wrap"));
  TextDrawable doubled(QPointF(), TextStyle{}, QStringLiteral("several words that wrap"), 0, 2);
  const QSizeF one = text.getSize();
  EXPECT_NEAR(doubled.getSize().width(), 2 * one.width(), 0.01);
  // Half the unwrapped width can't hold the words on one line, so the text must grow taller while
  // staying within the limit.
  const QSizeF wrapped = text.getSize(one.width() / 2);
  EXPECT_LE(wrapped.width(), one.width() / 2);
  EXPECT_GT(wrapped.height(), one.height());
}

// ---- Pixels -----------------------------------------------------------------------------

TEST(ArrowPixels, ShaftOnlyWhenLongerThanHead) {
  // Stroke width 4: the head is 12 long. Centre at (50, 20).
  struct Case {
    double length;
    bool shaft;
  };
  for (auto c : {Case{12, false}, Case{10, false}, Case{40, true}}) {
    ArrowDrawable arrow(strokePaint(4), QPointF(50, 20), c.length);
    const QImage image = render(100, 40, [&](QPainter& p) { arrow.draw(p, QSizeF(100, 40)); });
    // For length 40 the tail is at 30 and the base of the head at 58, so column 31 must hold the
    // shaft. For length 10 the tail is at 45 but the base at 43, and column 41 must stay empty.
    // For 12 both are at 44 and the column is 42.
    const double tail = 50 - c.length / 2, base = 50 + c.length / 2 - 12;
    // Just inside the tail of a long arrow; left of everything of a short one, where a shaft
    // drawn backwards would show.
    const int x = c.shaft ? qRound(tail + 1) : qFloor(qMin(tail, base) - 1.5);
    EXPECT_EQ(alphaAt(image, x, 20) > 128, c.shaft) << c.length;
    EXPECT_GT(alphaAt(image, qRound(50 + c.length / 2 - 2), 20), 128) << "head tip " << c.length;
  }
}

TEST(RectanglePixels, CornerRadiusStaysFiveAtAnyScale) {
  // 20 × 10 at scale 3: box from (20, 35) to (80, 65), stroke width 2.
  RectangleDrawable rect(std::nullopt, QPointF(50, 50), QSizeF(20, 10), 0, 3);
  const QImage image = render(100, 100, [&](QPainter& p) { rect.draw(p, QSizeF(100, 100)); });
  EXPECT_GT(alphaAt(image, 50, 35), 128);  // top edge
  // With radius 5 the arc is centred on (25, 40) and the stroke reaches 6 px out. The centre of
  // this pixel is about 6.4 px away, so only its inner corner gets some ink, hence a low limit and
  // not zero.
  EXPECT_LT(alphaAt(image, 20, 35), 60);   // the corner itself is rounded off
  // 7 px from the corner along the top edge the line is straight with radius 5, still inside
  // the curve had the radius been scaled (15).
  EXPECT_GT(alphaAt(image, 27, 35), 128);
}

TEST(FreeStylePixels, OnePointIsARoundDot) {
  // Width 10 makes a dot of radius 5. Pixel (24, 24) lies more than 5.6 px out on the diagonal,
  // outside the circle but within a square of the same width, which would end at 25.
  FreeStyleDrawable dot({QPointF(20, 20)}, 10, Qt::red);
  const QImage image = render(40, 40, [&](QPainter& p) { dot.draw(p, QSizeF(40, 40)); });
  EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
  EXPECT_GT(alphaAt(image, 23, 20), 128);
  EXPECT_LT(alphaAt(image, 24, 24), 60);  // round, not square
  EXPECT_EQ(alphaAt(image, 27, 20), 0);
}

TEST(PainterPixels, EraseClearsOnlyTheDrawablesLayer) {
  const QColor photo(200, 30, 30);
  auto stroke = std::make_shared<FreeStyleDrawable>(std::vector<QPointF>{{0, 20}, {100, 20}}, 20, QColor(0, 0, 255));
  auto erase = std::make_shared<EraseDrawable>(std::vector<QPointF>{{50, 0}, {50, 40}}, 10);
  // The stroke covers y from 10 to 30 and the eraser x from 45 to 55. They cross at (50, 20),
  // while (20, 20) has only the stroke and (50, 38) only the eraser.
  Painter painter(nullptr, {stroke, erase});
  const QImage image = render(100, 40, [&](QPainter& p) { painter.paint(p, QSizeF(100, 40)); }, photo);
  EXPECT_EQ(image.pixelColor(20, 20), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(50, 20), photo);  // erased: the photo shows through
  EXPECT_EQ(image.pixelColor(50, 38), photo);  // erase over nothing leaves the photo alone
}

TEST(PainterPixels, EraseInsideGroupClearsTheGroupsEarlierDrawables) {
  auto stroke = std::make_shared<FreeStyleDrawable>(std::vector<QPointF>{{0, 20}, {100, 20}}, 20, QColor(0, 0, 255));
  auto erase = std::make_shared<EraseDrawable>(std::vector<QPointF>{{50, 0}, {50, 40}}, 10);
  GroupedDrawable group({stroke, erase});
  // The group is the painter's one drawable, so the eraser has to act on the stroke drawn before
  // it inside the group.
  Painter painter(nullptr, {std::make_shared<GroupedDrawable>(DrawableList{stroke, erase})});
  const QImage image = render(100, 40, [&](QPainter& p) { painter.paint(p, QSizeF(100, 40)); });
  EXPECT_EQ(alphaAt(image, 50, 20), 0);
  EXPECT_EQ(alphaAt(image, 20, 20), 255);
}

TEST(AssistPixels, RotationLineNeedsExactlyTwoBorderPoints) {
  struct Case {
    const char* name;
    QPointF position;
    double angle;
    bool drawn;
  };
  // On a 100 × 100 canvas the steep line leaves through the top and bottom at about x = 31 and 69.
  // At π/4 it meets (0, 0) and (100, 100), each lying on two borders at once, so the result isn't
  // a plain pair.
  const std::vector<Case> cases{{"horizontal through the centre", {50, 50}, 0, true},
                                {"steep", {50, 50}, 1.2, true},
                                {"through two corners", {50, 50}, M_PI / 4, false}};
  for (const auto& c : cases)
    EXPECT_EQ(rotationAssistPoints(c.position, c.angle, QSizeF(100, 100)).size() == 2, c.drawn) << c.name;

  auto drawWith = [](double angle) {
    // The line is only 4 long, so ink near the canvas border can come only from the assist line.
    LineDrawable line(std::nullopt, QPointF(50, 50), 4.0, angle, 1, {ObjectDrawableAssist::rotation});
    return render(100, 100, [&](QPainter& p) { line.draw(p, QSizeF(100, 100)); });
  };
  const QImage flat = drawWith(0);
  EXPECT_NEAR(flat.pixelColor(2, 50).red(), 0xE9, 2);
  EXPECT_NEAR(flat.pixelColor(2, 50).blue(), 0x63, 2);
  EXPECT_GT(alphaAt(flat, 97, 50), 128);
  const QImage diagonal = drawWith(M_PI / 4);
  EXPECT_EQ(alphaAt(diagonal, 10, 10), 0);  // no rotation line through the corners
}

TEST(AssistPixels, CentreLinesCrossTheCanvas) {
  RectangleDrawable rect(std::nullopt, QPointF(30, 60), QSizeF(4, 4), 0, 1,
                         {ObjectDrawableAssist::horizontal, ObjectDrawableAssist::vertical});
  const QImage image = render(100, 100, [&](QPainter& p) { rect.draw(p, QSizeF(100, 100)); });
  EXPECT_NEAR(image.pixelColor(95, 60).blue(), 0xF3, 2);
  EXPECT_NEAR(image.pixelColor(95, 60).red(), 0x21, 2);
  EXPECT_NEAR(image.pixelColor(30, 3).blue(), 0xF3, 2);
  EXPECT_EQ(alphaAt(image, 95, 3), 0);
}

TEST(PainterRepaint, FollowsTheListByIdentity) {
  // The two lines hold the same values but are separate objects, so only a comparison by pointer
  // sees the swapped order as a change.
  auto a = std::make_shared<LineDrawable>(std::nullopt, QPointF(), 1.0);
  auto b = std::make_shared<LineDrawable>(std::nullopt, QPointF(), 1.0);
  Painter ab(nullptr, {a, b});
  EXPECT_FALSE(Painter(nullptr, {a, b}).shouldRepaint(&ab));
  EXPECT_TRUE(Painter(nullptr, {b, a}).shouldRepaint(&ab));
  EXPECT_TRUE(Painter(nullptr, {a}).shouldRepaint(&ab));
  EXPECT_TRUE(Painter(nullptr, {a, b}).shouldRepaint(nullptr));
}

TEST(BorderBoxShadowPaint, BlurSigmaFollowsTheRadius) {
  BorderBoxShadow shadow{Qt::black, QPointF(3, 3), 2, 4, BlurStyle::normal, BlurStyle::outer};
  const Paint paint = shadow.toPaint();
  ASSERT_TRUE(paint.maskFilter);
  EXPECT_EQ(paint.maskFilter->style, BlurStyle::outer);
  // With blurRadius 2, sigma is about 1.65. Zero is a special case: the formula alone would leave
  // 0.5, but the result must be 0, with the mask filter still present.
  EXPECT_NEAR(paint.maskFilter->sigma, 2 * 0.57735 + 0.5, 1e-9);
  shadow.blurRadius = 0;
  EXPECT_EQ(shadow.toPaint().maskFilter->sigma, 0);
}

TEST(PaintCopyTest, KeepsEveryOtherProperty) {
  Paint paint = ShapeDrawable::defaultPaint();
  // These two aren't passed to paintCopy, so they must come through from the source paint.
  paint.blendMode = QPainter::CompositionMode_Multiply;
  paint.strokeJoin = Qt::BevelJoin;
  const Paint copy = paintCopy(paint, 7.0, PaintingStyle::fill);
  Paint expected = paint;
  expected.strokeWidth = 7;
  expected.style = PaintingStyle::fill;
  EXPECT_EQ(copy, expected);
  EXPECT_EQ(paintCopy(paint), paint);
}

}  // namespace
