#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "brenk_common/models/annotation.h"
#include "drawing_engine/controllers/drawables/drawable.h"
#include "drawing_engine/controllers/drawables/paint.h"

namespace kestrova {

// A polygon measured on a photo: its vertices in image pixels and its name. The canvas shows it as
// its edge lines and its closed outline (path drawables), so it takes no object gestures.
struct MeasurementPolygon {
  QString id;
  std::vector<QPointF> vertices;
  QString name;
};

// The drawing canvas of a photo as laid out: the drawables, the photo's size in pixels and the
// rectangle in canvas coordinates the photo is fitted into.
struct MeasurementCanvasDrawables {
  drawing::DrawableList drawables;
  QSizeF imageSize;
  QRectF fittedRect;
};

// Maps between canvas drawables and annotation records in fractions of the image.
class MeasurementAnnotationConverter {
 public:
  // One annotation per drawable (groups flattened; texts and eraser strokes left out), points as
  // fractions of the image ((x − left) / width, (y − top) / height), `referenceSize` the image
  // size and stroke widths in image pixels. Lines and arrows keep their drawing direction;
  // rotated rectangles and ovals become closed freeforms through their turned outline; free-style
  // paths become freeforms, closed when they end where they began. Each annotation gets a new id.
  // A zero-sized image or fitted rectangle gives an empty list.
  static QList<std::shared_ptr<brenk::Annotation>> drawablesToAnnotations(const drawing::DrawableList& drawables,
                                                                           const QSizeF& imageSize,
                                                                           const QRectF& fittedRect);
  // The annotation of one drawable, or none for the kinds left out (groups included).
  static std::shared_ptr<brenk::Annotation> drawableToAnnotation(const drawing::Drawable& drawable,
                                                                  const QSizeF& imageSize, const QRectF& fittedRect);

  // The reverse: the drawable that shows `annotation` on a canvas where the image of
  // `imageSize` is fitted into `fittedRect` (a closed freeform is a closed free-style path).
  // None for a zero-sized image or an annotation without points.
  static drawing::DrawablePtr annotationToDrawable(const brenk::Annotation& annotation, const QSizeF& imageSize,
                                                   const QRectF& fittedRect);

  // A closed freeform through the polygon's vertices, in fractions of the image.
  static std::shared_ptr<brenk::FreeformAnnotation> polygonToAnnotation(const MeasurementPolygon& polygon,
                                                                        const QSizeF& imageSize,
                                                                        const brenk::AnnotationPaint& paint);
  // The polygon a closed freeform describes (vertices in image pixels), or none when it is not a
  // closed freeform of 3 points at least.
  static std::optional<MeasurementPolygon> annotationToPolygon(const brenk::Annotation& annotation,
                                                               const QSizeF& imageSize);
  // The drawables that show a polygon: one two-point path per edge, then the closed outline.
  static drawing::DrawableList polygonDrawables(const MeasurementPolygon& polygon, const QSizeF& imageSize,
                                                const QRectF& fittedRect, const QColor& color, double strokeWidth);

  // Canvas point → image pixel, and back.
  static QPointF canvasToImage(QPointF canvasPoint, const QSizeF& imageSize, const QRectF& fittedRect);
  static QPointF imageToCanvas(QPointF imagePoint, const QSizeF& imageSize, const QRectF& fittedRect);
};

// The rectangle an image of `imageSize` fills when fitted "contain" into `area`, centred.
QRectF containRect(const QSizeF& imageSize, const QRectF& area);

}  // namespace kestrova
