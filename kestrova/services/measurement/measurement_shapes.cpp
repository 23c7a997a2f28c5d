/*
 * Measures annotations in image pixels and turns the measures into label texts and into the JSON
 * fields of a saved result. Annotation points are fractions of the image, so measuresOf() scales
 * them by the image size first; the formatter then converts pixel lengths and areas for display or
 * saving. Building the result fields also writes the unit and expected sizes into the annotations
 * passed in, which the caller shares.
 */
#include "kestrova/services/measurement/measurement_shapes.h"

#include <cmath>

using namespace brenk;

namespace kestrova {

namespace {

// Shoelace formula: the cross products of neighbouring points add up to twice the signed area, and
// the absolute value makes the drawing direction irrelevant. For (0,0), (4,0), (4,3) the sum is 12
// and the area 6. Where an outline crosses itself, parts turning opposite ways cancel out.
double shapesPolygonArea(const QList<QPointF>& points) {
  double twice = 0;
  for (qsizetype i = 0; i < points.size(); ++i) {
    const QPointF a = points[i];
    const QPointF b = points[(i + 1) % points.size()];
    twice += a.x() * b.y() - b.x() * a.y();
  }
  return std::abs(twice) / 2;
}

}  // namespace

ShapeMeasures measuresOf(const Annotation& annotation, const QSizeF& imageSize) {
  ShapeMeasures m;
  const double w = imageSize.width();
  const double h = imageSize.height();
  if (const auto* linear = dynamic_cast<const LinearAnnotation*>(&annotation)) {
    // Each axis is scaled before the distance is taken, since a fraction means different pixel
    // counts across and down. On a 4000 × 3000 image, a step of 0.1 both ways is 400 by 300
    // pixels, so 500 long.
    m.kind = ShapeMeasures::Kind::length;
    m.length = std::hypot((linear->endPoint.x() - linear->startPoint.x()) * w,
                          (linear->endPoint.y() - linear->startPoint.y()) * h);
    return m;
  }
  // The absolute differences allow for corners stored in swapped order. An oval's area is that of
  // the ellipse filling the box: 200 by 100 pixels gives about 15708.
  auto box = [&](const AnnotationRect& r, bool oval) {
    m.kind = ShapeMeasures::Kind::box;
    m.width = std::abs(r.right - r.left) * w;
    m.height = std::abs(r.bottom - r.top) * h;
    m.area = oval ? M_PI * m.width * m.height / 4 : m.width * m.height;
  };
  if (const auto* rect = dynamic_cast<const RectangleAnnotation*>(&annotation)) {
    box(rect->rectangle, false);
    return m;
  }
  if (const auto* oval = dynamic_cast<const OvalAnnotation*>(&annotation)) {
    box(oval->boundingRect, true);
    return m;
  }
  if (const auto* freeform = dynamic_cast<const FreeformAnnotation*>(&annotation)) {
    QList<QPointF> pixels;
    for (const QPointF& p : freeform->points) pixels.append(QPointF(p.x() * w, p.y() * h));
    // A closed shape has one more segment, from the last point back to the first. An open one
    // without points gives -1, so the loop does not run and the remainder is not taken by zero.
    const qsizetype segments = freeform->isClosed ? pixels.size() : pixels.size() - 1;
    for (qsizetype i = 0; i < segments; ++i) {
      const QPointF d = pixels[(i + 1) % pixels.size()] - pixels[i];
      m.perimeter += std::hypot(d.x(), d.y());
    }
    if (freeform->isClosed && pixels.size() >= 3) {
      m.kind = ShapeMeasures::Kind::polygon;
      m.area = shapesPolygonArea(pixels);
    } else {
      // An open path, or a closed one with too few points for an area, counts as a length, so the
      // sum moves out of the perimeter.
      m.kind = ShapeMeasures::Kind::length;
      m.length = m.perimeter;
      m.perimeter = 0;
    }
  }
  return m;
}

// The size comes first and the area, if there is one, second; a shape without measures gives an
// empty list.
QStringList measureLabels(const ShapeMeasures& m, const MeasurementFormatter& f) {
  switch (m.kind) {
    case ShapeMeasures::Kind::length:
      return {f.formatLength(m.length)};
    case ShapeMeasures::Kind::box:
      return {f.formatLength(m.width) + QStringLiteral(" × ") + f.formatLength(m.height), f.formatArea(m.area)};
    case ShapeMeasures::Kind::polygon:
      return {f.formatLength(m.perimeter), f.formatArea(m.area)};
    case ShapeMeasures::Kind::none:
      break;
  }
  return {};
}

// The annotations are changed in place before they are written out. Both arrays get one entry per
// shape, so equal positions belong together.
Json measurementResultFields(const QList<SavedShape>& shapes, const QSizeF& imageSize,
                             const MeasurementFormatter& formatter, const std::optional<MeasurementScale>& scale) {
  Json annotations = Json::array();
  Json measurements = Json::array();
  const bool scaled = formatter.isScaled();
  const QString unit = formatter.lengthUnit();
  for (const SavedShape& shape : shapes) {
    // Skipped for both arrays, which keeps their positions matched.
    if (!shape.annotation) continue;
    Annotation& a = *shape.annotation;
    const ShapeMeasures m = measuresOf(a, imageSize);
    MeasurementResult measurement{QString()};
    measurement.description = a.label.value_or(QString());
    measurement.unit = unit;
    if (scaled) a.unit = unit;
    // Replaces metadata of any other kind with an empty object, so that a key can be set on it.
    if (!a.metadata.is_object()) a.metadata = Json::object();
    if (shape.isReference) a.metadata["isReference"] = true;
    if (auto* linear = dynamic_cast<LinearAnnotation*>(&a)) {
      measurement.type = QStringLiteral("linear");
      measurement.value = formatter.length(m.length);
      if (scaled) linear->expectedLength = formatter.length(m.length);
    } else if (auto* rect = dynamic_cast<RectangleAnnotation*>(&a)) {
      measurement.type = QStringLiteral("area");
      measurement.value = formatter.area(m.area);
      measurement.width = formatter.length(m.width);
      measurement.height = formatter.length(m.height);
      measurement.area = formatter.area(m.area);
      if (scaled) {
        rect->expectedWidth = formatter.length(m.width);
        rect->expectedHeight = formatter.length(m.height);
      }
    } else if (auto* oval = dynamic_cast<OvalAnnotation*>(&a)) {
      measurement.type = QStringLiteral("area");
      measurement.value = formatter.area(m.area);
      measurement.area = formatter.area(m.area);
      // An oval has one radius field, which takes half the longer side: 100 pixels, converted, for
      // a box of 200 by 100.
      if (scaled) oval->expectedRadius = formatter.length(std::max(m.width, m.height) / 2);
    } else if (auto* freeform = dynamic_cast<FreeformAnnotation*>(&a)) {
      const bool polygon = m.kind == ShapeMeasures::Kind::polygon;
      measurement.type = polygon ? QStringLiteral("area") : QStringLiteral("linear");
      measurement.value = polygon ? formatter.area(m.area) : formatter.length(m.length);
      if (polygon) {
        measurement.area = formatter.area(m.area);
        measurement.perimeter = formatter.length(m.perimeter);
      }
      if (scaled) {
        // Holds the outline of a polygon, or the path's length for other freeforms, whose
        // perimeter measuresOf() has set to zero.
        freeform->expectedPerimeter = formatter.length(polygon ? m.perimeter : m.length);
        if (polygon) freeform->expectedArea = formatter.area(m.area);
      }
    }
    annotations.push_back(a.toJson());
    measurements.push_back(measurement.toJson());
  }
  Json fields{{"annotations", std::move(annotations)}, {"measurements", std::move(measurements)}};
  // The reference is reported only when the scale yields a metres-per-pixel value; otherwise all
  // three keys are left out.
  if (scale && scale->metresPerPixel()) {
    fields["scaleReferenceDetected"] = true;
    fields["scaleReferenceType"] = "reference_line";
    fields["scaleReferenceValue"] = scale->reference.text().toStdString();
  }
  return fields;
}

}  // namespace kestrova
