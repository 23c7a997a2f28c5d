/*
 * Checks that shapes drawn on a canvas survive the way into stored annotations and back. Drawables
 * hold canvas pixels, annotations hold fractions of the picture from 0 to 1, and polygons hold
 * image pixels, so each conversion needs the image size, and those that touch the canvas also need
 * the rectangle the picture is fitted into. The table test converts a drawable, checks the
 * numbers, and then goes back and forth once more to compare geometry. The other tests cover lists
 * with groups, polygons, and the fitting itself.
 */
#include "kestrova/services/measurement/measurement_annotation_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "drawing_engine/controllers/drawables/grouped_drawable.h"
#include "drawing_engine/controllers/drawables/path/path_drawable.h"
#include "drawing_engine/controllers/drawables/shape/arrow_drawable.h"
#include "drawing_engine/controllers/drawables/shape/line_drawable.h"
#include "drawing_engine/controllers/drawables/shape/oval_drawable.h"
#include "drawing_engine/controllers/drawables/shape/rectangle_drawable.h"
#include "drawing_engine/controllers/drawables/text_drawable.h"

using namespace kestrova;
using namespace drawing;
using brenk::Annotation;
using brenk::AnnotationType;
using brenk::FreeformAnnotation;
using brenk::LinearAnnotation;
using brenk::OvalAnnotation;
using brenk::RectangleAnnotation;

namespace {

// A 1000 × 500 photo shown at 0.4 of its size, letterboxed at (100, 50) on the canvas.
const QSizeF kImage(1000, 500);
// A canvas point (x, y) becomes the fraction ((x − 100) / 400, (y − 50) / 200); the expected
// values below rest on these four numbers.
const QRectF kFitted(100, 50, 400, 200);

// The colour and the width differ from each other's defaults on purpose only as far as the first
// case reads them back from the annotation.
Paint linePaint() {
  Paint p = ShapeDrawable::defaultPaint();
  p.color = QColor(200, 10, 10);
  p.strokeWidth = 4;
  return p;
}

void expectNear(QPointF actual, QPointF expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x(), expected.x(), tolerance);
  EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

// The geometry of an annotation as one list of numbers, to compare two conversions.
std::vector<double> geometryOf(const Annotation& a) {
  // The type goes in first, so a kind that changes on the way back shows even when the other
  // numbers agree. Start and end keep their order, which makes a reversed line a difference.
  // Paint, label and id are not compared.
  std::vector<double> out{static_cast<double>(a.type)};
  if (const auto* l = dynamic_cast<const LinearAnnotation*>(&a)) out.insert(out.end(), {l->startPoint.x(), l->startPoint.y(), l->endPoint.x(), l->endPoint.y()});
  if (const auto* r = dynamic_cast<const RectangleAnnotation*>(&a)) out.insert(out.end(), {r->rectangle.left, r->rectangle.top, r->rectangle.right, r->rectangle.bottom});
  if (const auto* o = dynamic_cast<const OvalAnnotation*>(&a)) out.insert(out.end(), {o->boundingRect.left, o->boundingRect.top, o->boundingRect.right, o->boundingRect.bottom});
  if (const auto* f = dynamic_cast<const FreeformAnnotation*>(&a)) {
    // An outline that loses its closing would have the same points, so the flag is a number of its
    // own.
    out.push_back(f->isClosed ? 1 : 0);
    for (const QPointF& p : f->points) out.insert(out.end(), {p.x(), p.y()});
  }
  return out;
}

// The drawable is a factory, so each shape is made inside the loop under its own trace. A check
// casts to a reference, which throws std::bad_cast when the annotation is of another kind; an
// ASSERT in a check leaves only that check, and the round trip still runs.
struct ConverterCase {
  const char* name;
  std::function<DrawablePtr()> drawable;
  std::function<void(const Annotation&)> check;
};

}  // namespace

TEST(MeasurementAnnotationConverterTest, ConvertsEachKindAndRoundTrips) {
  const std::vector<ConverterCase> cases{
      {"line drawn right to left",
       [] { return std::make_shared<LineDrawable>(linePaint(), QPointF(300, 150), 100, M_PI); },
       [](const Annotation& a) {
         // The drawable's position is its middle. Half of 100 px at angle π puts the start at x =
         // 350 and the end at x = 250, so the start is (350 − 100) / 400 = 0.625.
         const auto& l = dynamic_cast<const LinearAnnotation&>(a);
         EXPECT_EQ(l.type, AnnotationType::line);
         expectNear(l.startPoint, {0.625, 0.5});  // the start stays on the right
         expectNear(l.endPoint, {0.375, 0.5});
         EXPECT_FLOAT_EQ(l.paint.strokeWidth, 10.0f);  // 4 canvas px at 2.5 image px each
         EXPECT_EQ(l.paint.color, QColor(200, 10, 10));
       }},
      {"scaled arrow", [] { return std::make_shared<ArrowDrawable>(linePaint(), QPointF(200, 100), 40, M_PI / 2, 2.0); },
       [](const Annotation& a) {
         // The scale counts in the length: 40 × 2 = 80 px, pointing down from y = 60 to y = 140
         // around the middle at 100. That gives (60 − 50) / 200 = 0.05 and (140 − 50) / 200 =
         // 0.45.
         const auto& l = dynamic_cast<const LinearAnnotation&>(a);
         EXPECT_EQ(l.type, AnnotationType::arrow);
         expectNear(l.startPoint, {0.25, 0.05});
         expectNear(l.endPoint, {0.25, 0.45});
       }},
      {"rectangle", [] { return std::make_shared<RectangleDrawable>(linePaint(), QPointF(300, 150), QSizeF(80, 40)); },
       [](const Annotation& a) {
         // The 80 × 40 box around (300, 150) runs from x = 260 to 340 and from y = 130 to 170,
         // which is 0.4 to 0.6 both ways.
         const auto& r = dynamic_cast<const RectangleAnnotation&>(a);
         EXPECT_NEAR(r.rectangle.left, 0.4, 1e-12);
         EXPECT_NEAR(r.rectangle.top, 0.4, 1e-12);
         EXPECT_NEAR(r.rectangle.right, 0.6, 1e-12);
         EXPECT_NEAR(r.rectangle.bottom, 0.6, 1e-12);
         // The image size travels with the annotation, in image pixels and not in canvas pixels.
         ASSERT_TRUE(a.referenceSize);
         EXPECT_EQ(*a.referenceSize, kImage);
       }},
      {"rectangle turned 30°",
       [] { return std::make_shared<RectangleDrawable>(linePaint(), QPointF(300, 150), QSizeF(80, 40), M_PI / 6); },
       [](const Annotation& a) {
         // A rectangle annotation has only four sides and no angle, so a turned one becomes a
         // closed outline of its corners.
         const auto& f = dynamic_cast<const FreeformAnnotation&>(a);
         EXPECT_TRUE(f.isClosed);
         ASSERT_EQ(f.points.size(), 4);
         // The top-left corner (−40, −20) turned by 30° about the centre.
         const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
         const QPointF corner(300 + (-40 * c + 20 * s), 150 + (-40 * s - 20 * c));
         // With c = 0.866 and s = 0.5 the corner lies at about (275.36, 112.68) on the canvas, or
         // (0.438, 0.313) as fractions.
         expectNear(f.points[0], {(corner.x() - 100) / 400, (corner.y() - 50) / 200});
       }},
      {"oval", [] { return std::make_shared<OvalDrawable>(linePaint(), QPointF(200, 100), QSizeF(40, 20)); },
       [](const Annotation& a) {
         const auto& o = dynamic_cast<const OvalAnnotation&>(a);
         EXPECT_NEAR(o.boundingRect.left, 0.2, 1e-12);
         EXPECT_NEAR(o.boundingRect.bottom, 0.3, 1e-12);
       }},
      {"turned oval", [] { return std::make_shared<OvalDrawable>(linePaint(), QPointF(200, 100), QSizeF(40, 20), 1.0); },
       [](const Annotation& a) {
         // The bounding box of an oval can't hold an angle either; the curve is sampled into 32
         // points. The way back therefore yields a path, and the second conversion must keep these
         // same points.
         const auto& f = dynamic_cast<const FreeformAnnotation&>(a);
         EXPECT_TRUE(f.isClosed);
         EXPECT_EQ(f.points.size(), 32);
       }},
      {"open free-style path",
       [] { return std::make_shared<FreeStyleDrawable>(std::vector<QPointF>{{100, 50}, {300, 150}, {500, 250}}, 2, Qt::blue); },
       [](const Annotation& a) {
         const auto& f = dynamic_cast<const FreeformAnnotation&>(a);
         EXPECT_FALSE(f.isClosed);
         ASSERT_EQ(f.points.size(), 3);
         expectNear(f.points[0], {0, 0});  // the fitted rectangle's corner is the picture's
         expectNear(f.points[2], {1, 1});
         // The width 2 is divided by the display factor 0.4, just as the points are freed from it.
         EXPECT_FLOAT_EQ(f.paint.strokeWidth, 5.0f);
       }},
      {"closed free-style path",
       [] {
         return std::make_shared<FreeStyleDrawable>(std::vector<QPointF>{{100, 50}, {500, 50}, {500, 250}, {100, 50}}, 2, Qt::blue);
       },
       [](const Annotation& a) {
         const auto& f = dynamic_cast<const FreeformAnnotation&>(a);
         // The last point repeats the first. That repetition is turned into the closed flag and
         // dropped, so four points become three.
         EXPECT_TRUE(f.isClosed);
         EXPECT_EQ(f.points.size(), 3);
       }},
  };
  for (const ConverterCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawablePtr drawable = c.drawable();
    const auto annotation = MeasurementAnnotationConverter::drawableToAnnotation(*drawable, kImage, kFitted);
    ASSERT_TRUE(annotation);
    c.check(*annotation);
    // Back to a drawable and again to an annotation: the same geometry.
    const DrawablePtr back = MeasurementAnnotationConverter::annotationToDrawable(*annotation, kImage, kFitted);
    ASSERT_TRUE(back);
    const auto again = MeasurementAnnotationConverter::drawableToAnnotation(*back, kImage, kFitted);
    ASSERT_TRUE(again);
    const auto first = geometryOf(*annotation);
    const auto second = geometryOf(*again);
    // The loop below indexes both lists by the first one's size, so a difference in size has to
    // stop the test here.
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_NEAR(first[i], second[i], 1e-9) << "value " << i;
  }
}

TEST(MeasurementAnnotationConverterTest, LeavesOutTextsAndErasingFlattensGroupsAndNeedsAnImage) {
  TextStyle style;
  // Three entries go in: a text and an erasing stroke, which have no annotation, and a group whose
  // two members come out one by one in their order.
  const DrawableList drawables{
      std::make_shared<TextDrawable>(QPointF(200, 100), style, QStringLiteral("note")),
      std::make_shared<EraseDrawable>(std::vector<QPointF>{{120, 60}, {140, 80}}, 8),
      std::make_shared<GroupedDrawable>(DrawableList{
          std::make_shared<LineDrawable>(linePaint(), QPointF(200, 100), 50),
          std::make_shared<RectangleDrawable>(linePaint(), QPointF(300, 150), QSizeF(10, 10))}),
  };
  const auto annotations = MeasurementAnnotationConverter::drawablesToAnnotations(drawables, kImage, kFitted);
  ASSERT_EQ(annotations.size(), 2);
  EXPECT_EQ(annotations[0]->type, AnnotationType::line);
  EXPECT_EQ(annotations[1]->type, AnnotationType::rectangle);
  // Members of one group still get an id each.
  EXPECT_NE(annotations[0]->id, annotations[1]->id);

  // Fractions are taken of the image's sides, so one side of zero is enough to give an empty list,
  // even with drawables present.
  EXPECT_TRUE(MeasurementAnnotationConverter::drawablesToAnnotations(drawables, QSizeF(0, 0), kFitted).isEmpty());
  EXPECT_TRUE(MeasurementAnnotationConverter::drawablesToAnnotations(drawables, QSizeF(1000, 0), kFitted).isEmpty());
}

TEST(MeasurementAnnotationConverterTest, PolygonsBecomeEdgesAndAClosedOutlineAndComeBack) {
  // The vertices are in image pixels and name the first corner once; closing the shape is left to
  // the conversions.
  const MeasurementPolygon square{QStringLiteral("p1"), {{0, 0}, {500, 0}, {500, 250}, {0, 250}}, QStringLiteral("Floor")};
  const DrawableList parts = MeasurementAnnotationConverter::polygonDrawables(square, kImage, kFitted, Qt::blue, 3);
  ASSERT_EQ(parts.size(), 5u);  // four edges and the outline
  // The outline comes last in the list, after the edges.
  const auto* outline = dynamic_cast<const FreeStyleDrawable*>(parts.back().get());
  ASSERT_TRUE(outline);
  // The drawn path repeats its first point to close, hence five points for four vertices.
  ASSERT_EQ(outline->path().size(), 5u);
  expectNear(outline->path().front(), {100, 50});
  expectNear(outline->path().back(), {100, 50});
  // Vertex (500, 250) is scaled by 0.4 and moved by the letterbox: 500 × 0.4 + 100 = 300 and 250 ×
  // 0.4 + 50 = 150.
  expectNear(outline->path()[2], {300, 150});

  brenk::AnnotationPaint paint;
  // No fitted rectangle is passed, since image pixels go straight to fractions: 500 / 1000 and 250
  // / 500 are both 0.5.
  const auto annotation = MeasurementAnnotationConverter::polygonToAnnotation(square, kImage, paint);
  EXPECT_TRUE(annotation->isClosed);
  EXPECT_EQ(annotation->label, QStringLiteral("Floor"));
  expectNear(annotation->points[2], {0.5, 0.5});
  const auto back = MeasurementAnnotationConverter::annotationToPolygon(*annotation, kImage);
  ASSERT_TRUE(back);
  // The annotation closes by its flag, so no fifth vertex may appear on the way back.
  ASSERT_EQ(back->vertices.size(), 4u);
  for (size_t i = 0; i < 4; ++i) expectNear(back->vertices[i], square.vertices[i]);
  EXPECT_EQ(back->name, QStringLiteral("Floor"));
}

TEST(MeasurementAnnotationConverterTest, ContainFitsAndCentres) {
  // The smaller of the two ratios wins: min(600 / 1000, 600 / 500) = 0.6 gives 600 × 300, and the
  // 300 px left over are split into 150 above and below.
  EXPECT_EQ(containRect(QSizeF(1000, 500), QRectF(0, 0, 600, 600)), QRectF(0, 150, 600, 300));
  EXPECT_EQ(containRect(QSizeF(500, 1000), QRectF(0, 0, 600, 600)), QRectF(150, 0, 300, 600));
  // A size without extent has no ratio, and the result is an empty rectangle.
  EXPECT_TRUE(containRect(QSizeF(0, 0), QRectF(0, 0, 600, 600)).isEmpty());
}
