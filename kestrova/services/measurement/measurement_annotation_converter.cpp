/*
 * Converts between shapes drawn on a canvas, stored annotations and measured polygons. Three
 * coordinate systems meet here: canvas units, image pixels (polygon vertices) and fractions of the
 * image (annotation points), with `fittedRect` as the place where the image lies on the canvas.
 * Fractions are the link between the other two, so a stored annotation does not depend on the
 * canvas size it was drawn at. Stroke widths are stored in image pixels and scaled in both
 * directions. The caller has to pass the same image size and fitted rect both ways for a shape to
 * return to its place.
 */
#include "kestrova/services/measurement/measurement_annotation_converter.h"

#include <QUuid>
#include <cmath>

#include "drawing_engine/controllers/drawables/grouped_drawable.h"
#include "drawing_engine/controllers/drawables/path/path_drawable.h"
#include "drawing_engine/controllers/drawables/shape/arrow_drawable.h"
#include "drawing_engine/controllers/drawables/shape/line_drawable.h"
#include "drawing_engine/controllers/drawables/shape/oval_drawable.h"
#include "drawing_engine/controllers/drawables/shape/rectangle_drawable.h"

using namespace brenk;
using namespace drawing;

namespace kestrova {

namespace {

constexpr int kConverterOvalPoints = 32;
// Largest gap per axis, in canvas units, at which two points count as the same.
constexpr double kConverterClosedEpsilon = 1e-9;

// The conversions divide by the sides of the fitted rect and of the image, so both need a positive
// width and height. Callers give an empty result or null when this fails.
bool converterHasArea(const QSizeF& imageSize, const QRectF& fittedRect) {
  return imageSize.width() > 0 && imageSize.height() > 0 && fittedRect.width() > 0 && fittedRect.height() > 0;
}

QString converterNewId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Points on the image give 0 to 1 on both axes; points outside it fall below 0 or above 1 and are
// not clamped. With left 100 and width 400, x = 300 gives 0.5.
QPointF converterFraction(QPointF canvasPoint, const QRectF& fittedRect) {
  return {(canvasPoint.x() - fittedRect.left()) / fittedRect.width(),
          (canvasPoint.y() - fittedRect.top()) / fittedRect.height()};
}

QPointF converterFromFraction(QPointF fraction, const QRectF& fittedRect) {
  return {fittedRect.left() + fraction.x() * fittedRect.width(), fittedRect.top() + fraction.y() * fittedRect.height()};
}

// Image pixels per canvas unit (the fit keeps the aspect, so one factor serves both axes).
double converterImageScale(const QSizeF& imageSize, const QRectF& fittedRect) {
  // An image 2000 pixels wide shown 500 units wide gives 4, so a stroke of 3 units is stored as 12
  // pixels.
  return imageSize.width() / fittedRect.width();
}

AnnotationPaint converterPaintOf(const Paint& paint, double imageScale) {
  AnnotationPaint out;
  out.color = paint.color;
  out.strokeWidth = static_cast<float>(paint.strokeWidth * imageScale);
  out.style = paint.style == PaintingStyle::fill ? PaintStyle::fill : PaintStyle::stroke;
  return out;
}

// Starts from the shape default so that paint settings an annotation does not supply keep their
// usual values. `canvasScale` is canvas units per image pixel, the inverse of the factor used when
// storing.
Paint converterShapePaint(const AnnotationPaint& paint, double canvasScale) {
  Paint out = ShapeDrawable::defaultPaint();
  out.color = paint.color;
  out.strokeWidth = paint.strokeWidth * canvasScale;
  out.style = paint.style == PaintStyle::fill ? PaintingStyle::fill : PaintingStyle::stroke;
  return out;
}

// Whether a turn leaves a box on its own axes (a half turn gives the same box).
bool converterIsUnrotated(double rotation) { return std::abs(std::remainder(rotation, M_PI)) < 1e-12; }

// Turns an offset about the origin; a positive angle moves the x axis towards the y axis. This
// matches the atan2 in annotationToDrawable, which recovers the angle from two end points.
QPointF converterTurn(QPointF offset, double rotation) {
  const double c = std::cos(rotation);
  const double s = std::sin(rotation);
  return {offset.x() * c - offset.y() * s, offset.x() * s + offset.y() * c};
}

// Stores the points as fractions and the paint as given, so the caller must already have scaled
// the stroke width to image pixels.
std::shared_ptr<Annotation> converterFreeform(const std::vector<QPointF>& canvasPoints, bool closed,
                                              AnnotationPaint paint, const QSizeF& imageSize,
                                              const QRectF& fittedRect) {
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(canvasPoints.size()));
  for (const QPointF& p : canvasPoints) points.append(converterFraction(p, fittedRect));
  auto annotation = std::make_shared<FreeformAnnotation>(converterNewId(), std::move(paint), std::move(points), closed);
  annotation->referenceSize = imageSize;
  return annotation;
}

bool converterSamePoint(QPointF a, QPointF b) {
  return std::abs(a.x() - b.x()) < kConverterClosedEpsilon && std::abs(a.y() - b.y()) < kConverterClosedEpsilon;
}

// Replaces a group by its inner drawables, nested groups included, in their order. The inner ones
// are converted with the positions they carry, and the grouping itself is not kept. Drawables that
// have no annotation form are left out.
void converterAppendFlattened(const Drawable& drawable, const QSizeF& imageSize, const QRectF& fittedRect,
                              QList<std::shared_ptr<Annotation>>& out) {
  if (const auto* group = dynamic_cast<const GroupedDrawable*>(&drawable)) {
    for (const DrawablePtr& inner : group->drawables())
      if (inner) converterAppendFlattened(*inner, imageSize, fittedRect, out);
    return;
  }
  if (auto annotation = MeasurementAnnotationConverter::drawableToAnnotation(drawable, imageSize, fittedRect))
    out.append(std::move(annotation));
}

}  // namespace

// The largest rect with the image's aspect that fits in `area`, centred there. An image of 2000 ×
// 1000 in an area of 800 × 600 takes the scale min(0.4, 0.6) = 0.4, so it is 800 × 400 with 100
// free above and below. Without a positive size on both sides the result is an empty rect, for
// which the conversions to and from drawables give nothing.
QRectF containRect(const QSizeF& imageSize, const QRectF& area) {
  if (imageSize.width() <= 0 || imageSize.height() <= 0 || area.width() <= 0 || area.height() <= 0) return {};
  const double scale = std::min(area.width() / imageSize.width(), area.height() / imageSize.height());
  const QSizeF fitted(imageSize.width() * scale, imageSize.height() * scale);
  return {area.left() + (area.width() - fitted.width()) / 2, area.top() + (area.height() - fitted.height()) / 2,
          fitted.width(), fitted.height()};
}

// Needs a fitted rect with non-zero sides, as it divides by them. With the rect at (0, 100) sized
// 800 × 400 and an image of 2000 × 1000, canvas (400, 300) is the fraction (0.5, 0.5) and so pixel
// (1000, 500).
QPointF MeasurementAnnotationConverter::canvasToImage(QPointF canvasPoint, const QSizeF& imageSize,
                                                      const QRectF& fittedRect) {
  const QPointF f = converterFraction(canvasPoint, fittedRect);
  return {f.x() * imageSize.width(), f.y() * imageSize.height()};
}

// The inverse of canvasToImage; here the image sides must not be zero.
QPointF MeasurementAnnotationConverter::imageToCanvas(QPointF imagePoint, const QSizeF& imageSize,
                                                      const QRectF& fittedRect) {
  return converterFromFraction({imagePoint.x() / imageSize.width(), imagePoint.y() / imageSize.height()}, fittedRect);
}

// The result need not match the input one to one: a group can add several annotations, and a null
// or unsupported drawable adds none.
QList<std::shared_ptr<Annotation>> MeasurementAnnotationConverter::drawablesToAnnotations(
    const DrawableList& drawables, const QSizeF& imageSize, const QRectF& fittedRect) {
  QList<std::shared_ptr<Annotation>> out;
  if (!converterHasArea(imageSize, fittedRect)) return out;
  out.reserve(static_cast<qsizetype>(drawables.size()));
  for (const DrawablePtr& drawable : drawables)
    if (drawable) converterAppendFlattened(*drawable, imageSize, fittedRect, out);
  return out;
}

// Tries the drawable's kinds in turn and gives null for one without an annotation form. Each
// result gets a new id, so converting the same drawable twice yields two distinct annotations.
std::shared_ptr<Annotation> MeasurementAnnotationConverter::drawableToAnnotation(const Drawable& drawable,
                                                                                const QSizeF& imageSize,
                                                                                const QRectF& fittedRect) {
  if (!converterHasArea(imageSize, fittedRect)) return nullptr;
  const double imageScale = converterImageScale(imageSize, fittedRect);

  if (const auto* linear = dynamic_cast<const Sized1DDrawable*>(&drawable)) {
    // The drawable is held as centre, length, scale and angle, the annotation as two end points.
    // With centre (100, 50), length 40, scale 1 and no turn, half is 20 and the ends are (80, 50)
    // and (120, 50).
    const double half = linear->length() * linear->scale() / 2;
    const QPointF along = converterTurn({half, 0}, linear->rotationAngle());
    const QPointF start = converterFraction(linear->position() - along, fittedRect);
    const QPointF end = converterFraction(linear->position() + along, fittedRect);
    const AnnotationType type =
        dynamic_cast<const ArrowDrawable*>(&drawable) ? AnnotationType::arrow : AnnotationType::line;
    auto annotation = std::make_shared<LinearAnnotation>(converterNewId(), type,
                                                         converterPaintOf(linear->paint(), imageScale), start, end);
    annotation->referenceSize = imageSize;
    return annotation;
  }
  if (const auto* box = dynamic_cast<const Sized2DDrawable*>(&drawable)) {
    const bool oval = dynamic_cast<const OvalDrawable*>(&drawable) != nullptr;
    // The scale is folded into the size, since the stored rect has only its edges.
    const QSizeF size = box->size() * box->scale();
    const AnnotationPaint paint = converterPaintOf(box->paint(), imageScale);
    // A stored rect has no angle, so only a box lying on its axes can stay a rectangle or an oval.
    // Any other turn, a quarter turn included, becomes a closed outline and comes back from
    // annotationToDrawable as a freehand stroke.
    if (converterIsUnrotated(box->rotationAngle())) {
      const QPointF topLeft = converterFraction(box->position() - QPointF(size.width() / 2, size.height() / 2), fittedRect);
      const QPointF bottomRight =
          converterFraction(box->position() + QPointF(size.width() / 2, size.height() / 2), fittedRect);
      const AnnotationRect rect{topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
      std::shared_ptr<Annotation> annotation;
      if (oval)
        annotation = std::make_shared<OvalAnnotation>(converterNewId(), paint, rect);
      else
        annotation = std::make_shared<RectangleAnnotation>(converterNewId(), paint, rect);
      annotation->referenceSize = imageSize;
      return annotation;
    }
    std::vector<QPointF> outline;
    const double rx = size.width() / 2;
    const double ry = size.height() / 2;
    if (oval) {
      // Steps of 360 / 32 = 11.25 degrees. The loop ends before the full turn, so the first point
      // is not repeated; the closed flag joins the ends.
      for (int i = 0; i < kConverterOvalPoints; ++i) {
        const double t = 2 * M_PI * i / kConverterOvalPoints;
        outline.push_back(box->position() + converterTurn({rx * std::cos(t), ry * std::sin(t)}, box->rotationAngle()));
      }
    } else {
      // The corners go round the box in order; another order would make the edges cross.
      for (const QPointF corner : {QPointF(-rx, -ry), QPointF(rx, -ry), QPointF(rx, ry), QPointF(-rx, ry)})
        outline.push_back(box->position() + converterTurn(corner, box->rotationAngle()));
    }
    return converterFreeform(outline, true, paint, imageSize, fittedRect);
  }
  // Erase strokes leave no annotation. Testing for them first drops them even if they would also
  // pass the freestyle cast below.
  if (dynamic_cast<const EraseDrawable*>(&drawable)) return nullptr;
  if (const auto* stroke = dynamic_cast<const FreeStyleDrawable*>(&drawable)) {
    std::vector<QPointF> points = stroke->path();
    // A stroke that ends where it began is stored as closed, without the repeated last point: A,
    // B, C, A becomes A, B, C with the flag set. annotationToDrawable puts the point back.
    const bool closed = points.size() > 2 && converterSamePoint(points.front(), points.back());
    if (closed) points.pop_back();
    Paint paint;
    paint.color = stroke->color();
    paint.strokeWidth = stroke->strokeWidth();
    paint.style = PaintingStyle::stroke;
    return converterFreeform(points, closed, converterPaintOf(paint, imageScale), imageSize, fittedRect);
  }
  return nullptr;  // texts and anything else
}

// Rebuilds a drawable at the current fit. A scale given to the original is already part of the
// length or size, so none is set here.
DrawablePtr MeasurementAnnotationConverter::annotationToDrawable(const Annotation& annotation, const QSizeF& imageSize,
                                                                 const QRectF& fittedRect) {
  if (!converterHasArea(imageSize, fittedRect)) return nullptr;
  const double canvasScale = fittedRect.width() / imageSize.width();
  if (const auto* linear = dynamic_cast<const LinearAnnotation*>(&annotation)) {
    const QPointF start = converterFromFraction(linear->startPoint, fittedRect);
    const QPointF end = converterFromFraction(linear->endPoint, fittedRect);
    // The reverse of the split into end points: the midpoint is the position, and the distance and
    // direction between the ends give length and rotation. Ends (80, 50) and (120, 50) give centre
    // (100, 50), length 40 and angle 0.
    const QPointF delta = end - start;
    const double length = std::hypot(delta.x(), delta.y());
    const double rotation = std::atan2(delta.y(), delta.x());
    const Paint paint = converterShapePaint(linear->paint, canvasScale);
    if (linear->type == AnnotationType::line)
      return std::make_shared<LineDrawable>(paint, (start + end) / 2, length, rotation);
    return std::make_shared<ArrowDrawable>(paint, (start + end) / 2, length, rotation);
  }
  auto box = [&](const AnnotationRect& rect, bool oval) -> DrawablePtr {
    const QPointF topLeft = converterFromFraction({rect.left, rect.top}, fittedRect);
    const QPointF bottomRight = converterFromFraction({rect.right, rect.bottom}, fittedRect);
    const QPointF centre = (topLeft + bottomRight) / 2;
    // The absolute value keeps the size positive when the stored edges are swapped; the centre is
    // the same either way.
    const QSizeF size(std::abs(bottomRight.x() - topLeft.x()), std::abs(bottomRight.y() - topLeft.y()));
    const Paint paint = converterShapePaint(annotation.paint, canvasScale);
    if (oval) return std::make_shared<OvalDrawable>(paint, centre, size);
    return std::make_shared<RectangleDrawable>(paint, centre, size);
  };
  if (const auto* rect = dynamic_cast<const RectangleAnnotation*>(&annotation)) return box(rect->rectangle, false);
  if (const auto* oval = dynamic_cast<const OvalAnnotation*>(&annotation)) return box(oval->boundingRect, true);
  if (const auto* freeform = dynamic_cast<const FreeformAnnotation*>(&annotation)) {
    // Without points there is no first point to close the path with.
    if (freeform->points.isEmpty()) return nullptr;
    std::vector<QPointF> path;
    path.reserve(static_cast<size_t>(freeform->points.size()) + 1);
    for (const QPointF& p : freeform->points) path.push_back(converterFromFraction(p, fittedRect));
    // Repeating the first point draws the closing edge and lets drawableToAnnotation recognise the
    // stroke as closed again.
    if (freeform->isClosed) path.push_back(path.front());
    return std::make_shared<FreeStyleDrawable>(std::move(path), freeform->paint.strokeWidth * canvasScale,
                                               freeform->paint.color);
  }
  return nullptr;
}

// Keeps the polygon's id so that annotationToPolygon can return the same one; only a blank id is
// replaced by a new one. Vertices go from image pixels to fractions: (500, 250) on 2000 × 1000
// becomes (0.25, 0.25). For an empty image size each vertex becomes (0, 0), which avoids dividing
// by zero and keeps the vertex count.
std::shared_ptr<FreeformAnnotation> MeasurementAnnotationConverter::polygonToAnnotation(
    const MeasurementPolygon& polygon, const QSizeF& imageSize, const AnnotationPaint& paint) {
  QList<QPointF> points;
  for (const QPointF& v : polygon.vertices)
    points.append(imageSize.isEmpty() ? QPointF() : QPointF(v.x() / imageSize.width(), v.y() / imageSize.height()));
  auto annotation = std::make_shared<FreeformAnnotation>(polygon.id.isEmpty() ? converterNewId() : polygon.id, paint,
                                                         std::move(points), true);
  annotation->referenceSize = imageSize;
  if (!polygon.name.isEmpty()) annotation->label = polygon.name;
  return annotation;
}

// Accepts only closed freeform annotations with at least three points, the fewest that enclose an
// area. Pixels come from the `imageSize` passed in, not from the annotation's referenceSize. A
// missing label gives an empty name.
std::optional<MeasurementPolygon> MeasurementAnnotationConverter::annotationToPolygon(const Annotation& annotation,
                                                                                     const QSizeF& imageSize) {
  const auto* freeform = dynamic_cast<const FreeformAnnotation*>(&annotation);
  if (!freeform || !freeform->isClosed || freeform->points.size() < 3) return std::nullopt;
  MeasurementPolygon polygon;
  polygon.id = annotation.id;
  polygon.name = annotation.label.value_or(QString());
  for (const QPointF& p : freeform->points)
    polygon.vertices.emplace_back(p.x() * imageSize.width(), p.y() * imageSize.height());
  return polygon;
}

// Gives one stroke per edge, then the whole closed outline as the last entry: a triangle yields 3
// + 1 = 4 drawables. `strokeWidth` is taken in canvas units and not scaled.
DrawableList MeasurementAnnotationConverter::polygonDrawables(const MeasurementPolygon& polygon, const QSizeF& imageSize,
                                                              const QRectF& fittedRect, const QColor& color,
                                                              double strokeWidth) {
  DrawableList out;
  if (polygon.vertices.size() < 2 || !converterHasArea(imageSize, fittedRect)) return out;
  std::vector<QPointF> outline;
  for (const QPointF& v : polygon.vertices) outline.push_back(imageToCanvas(v, imageSize, fittedRect));
  for (size_t i = 0; i < outline.size(); ++i) {
    const QPointF a = outline[i];
    // The remainder leads from the last vertex back to the first, which gives the closing edge.
    const QPointF b = outline[(i + 1) % outline.size()];
    out.push_back(std::make_shared<FreeStyleDrawable>(std::vector<QPointF>{a, b}, strokeWidth, color));
  }
  // Done after the loop: with the first point repeated earlier, the loop would add an extra edge
  // of no length.
  outline.push_back(outline.front());
  out.push_back(std::make_shared<FreeStyleDrawable>(std::move(outline), strokeWidth, color));
  return out;
}

}  // namespace kestrova
