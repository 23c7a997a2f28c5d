#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/enums/annotation_type.h"
#include "brenk_common/models/record_base.h"

namespace brenk {

enum class PaintStyle { fill, stroke };

// A rectangle by its four sides, kept exactly as read (no origin-and-size rounding).
struct AnnotationRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  friend bool operator==(const AnnotationRect&, const AnnotationRect&) = default;
};

// How a shape is painted.
struct AnnotationPaint {
  QColor color = QColor(0, 0, 0);
  float strokeWidth = 1.0f;  // held at 32-bit precision, as the canvas does
  PaintStyle style = PaintStyle::stroke;
  friend bool operator==(const AnnotationPaint& a, const AnnotationPaint& b) {
    return a.color.rgba() == b.color.rgba() && a.strokeWidth == b.strokeWidth && a.style == b.style;
  }
};

// One shape drawn on a photo or a PDF page. Coordinates are fractions of the width and the
// height of the image it was drawn on (0..1, from the top-left corner); `referenceSize` is that
// image's size in pixels when known.
class Annotation : public BaseModel {
 public:
  Annotation(QString id, AnnotationType type, AnnotationPaint paint)
      : BaseModel(std::move(id)), type(type), paint(std::move(paint)) {}

  AnnotationType type;
  AnnotationPaint paint;
  std::optional<QString> label;
  Json metadata = Json::object();  // free extra properties
  std::optional<QString> unit;
  std::optional<QSizeF> referenceSize;

  // The kind named by "type" (an unknown or missing type reads as a line). A "metadata" text
  // holds the whole annotation as JSON and wins (with the outer "id"); when it does not read,
  // a warning is logged and the outer map is read. Raises on a malformed map.
  static std::shared_ptr<Annotation> fromJson(const Json& json);

  // "id", "type", the kind's keys, "unit", "referenceSize", "label", "metadata", "paint", then
  // the timestamps that are set. Every colour read is opaque.
  Json toJson() const override;
  FieldMap toMap() const override;

  // The shape's points in pixels of an image of `size`.
  virtual QList<QPointF> toAbsoluteCoordinates(const QSizeF& size) const = 0;
  // The rectangle enclosing the shape, in the annotation's own coordinates.
  virtual AnnotationRect getBoundingBox() const = 0;

  // Geometry with pixel measures and a one-line description, for the assistant.
  virtual Json toAIAnalysisFormat() const = 0;
  virtual QString getAIDescription() const = 0;

 protected:
  virtual void writeShape(Json& out) const = 0;
  virtual void mapShape(FieldMap& out) const = 0;
  void readCommon(const Json& json);
  // Reference width and height (1 when no reference size: coordinates are pixels already).
  double refW() const { return referenceSize ? referenceSize->width() : 1.0; }
  double refH() const { return referenceSize ? referenceSize->height() : 1.0; }
  // " labeled \"…\"" when there is a label (also an empty one).
  QString labelPart() const;
  QString unitOrUnits() const { return unit.value_or(QStringLiteral("units")); }
  Json unitOrPixels() const;
  Json labelJson() const;
};

// A line, an arrow or a double arrow between two points.
class LinearAnnotation : public Annotation {
 public:
  LinearAnnotation(QString id, AnnotationType type, AnnotationPaint paint, QPointF startPoint, QPointF endPoint)
      : Annotation(std::move(id), type, std::move(paint)), startPoint(startPoint), endPoint(endPoint) {}

  QPointF startPoint;
  QPointF endPoint;
  std::optional<double> expectedLength;

  static std::shared_ptr<LinearAnnotation> fromJson(const Json& json);

  QList<QPointF> toAbsoluteCoordinates(const QSizeF& size) const override;
  AnnotationRect getBoundingBox() const override;
  Json toAIAnalysisFormat() const override;
  QString getAIDescription() const override;
  double pixelLength() const;

 protected:
  void writeShape(Json& out) const override;
  void mapShape(FieldMap& out) const override;
};

class RectangleAnnotation : public Annotation {
 public:
  RectangleAnnotation(QString id, AnnotationPaint paint, AnnotationRect rectangle)
      : Annotation(std::move(id), AnnotationType::rectangle, std::move(paint)), rectangle(rectangle) {}

  AnnotationRect rectangle;
  std::optional<double> expectedWidth;
  std::optional<double> expectedHeight;

  static std::shared_ptr<RectangleAnnotation> fromJson(const Json& json);

  QList<QPointF> toAbsoluteCoordinates(const QSizeF& size) const override;
  AnnotationRect getBoundingBox() const override;
  Json toAIAnalysisFormat() const override;
  QString getAIDescription() const override;

 protected:
  void writeShape(Json& out) const override;
  void mapShape(FieldMap& out) const override;
};

// The ellipse inscribed in `boundingRect`.
class OvalAnnotation : public Annotation {
 public:
  OvalAnnotation(QString id, AnnotationPaint paint, AnnotationRect boundingRect)
      : Annotation(std::move(id), AnnotationType::oval, std::move(paint)), boundingRect(boundingRect) {}

  AnnotationRect boundingRect;
  std::optional<double> expectedRadius;

  static std::shared_ptr<OvalAnnotation> fromJson(const Json& json);

  QList<QPointF> toAbsoluteCoordinates(const QSizeF& size) const override;
  AnnotationRect getBoundingBox() const override;
  Json toAIAnalysisFormat() const override;
  QString getAIDescription() const override;

 protected:
  void writeShape(Json& out) const override;
  void mapShape(FieldMap& out) const override;
};

// A free-hand path; a closed one is a polygon whose last point joins its first.
class FreeformAnnotation : public Annotation {
 public:
  FreeformAnnotation(QString id, AnnotationPaint paint, QList<QPointF> points, bool isClosed)
      : Annotation(std::move(id), AnnotationType::freeform, std::move(paint)),
        points(std::move(points)),
        isClosed(isClosed) {}

  QList<QPointF> points;
  bool isClosed = false;
  std::optional<double> expectedPerimeter;
  std::optional<double> expectedArea;

  static std::shared_ptr<FreeformAnnotation> fromJson(const Json& json);

  QList<QPointF> toAbsoluteCoordinates(const QSizeF& size) const override;
  AnnotationRect getBoundingBox() const override;
  Json toAIAnalysisFormat() const override;
  QString getAIDescription() const override;
  // Perimeter and shoelace area in normalised units (area 0 unless closed with 3+ points).
  double perimeter() const;
  double area() const;
  // Each segment measured in pixels: sqrt((dx·W)² + (dy·H)²).
  double pixelPerimeter() const;

 protected:
  void writeShape(Json& out) const override;
  void mapShape(FieldMap& out) const override;
};

}  // namespace brenk

Q_DECLARE_METATYPE(brenk::AnnotationType)
Q_DECLARE_METATYPE(std::shared_ptr<brenk::Annotation>)
