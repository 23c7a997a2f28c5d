#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/annotation.h"
#include "brenk_common/models/measurement_result.h"
#include "brenk_common/utils/json.h"
#include "kestrova/services/measurement/measurement_units.h"

namespace kestrova {

// What a shape measures, in image pixels.
struct ShapeMeasures {
  enum class Kind { length, box, polygon, none };
  Kind kind = Kind::none;
  double length = 0;     // lines and arrows
  double width = 0;      // rectangles and ovals
  double height = 0;
  double perimeter = 0;  // closed freeforms
  double area = 0;       // boxes and closed freeforms
};

// The measures of an annotation on an image of `imageSize` (its fractions times the size).
ShapeMeasures measuresOf(const brenk::Annotation& annotation, const QSizeF& imageSize);
// The labels shown beside a shape: "1.25 m"; "1.00 m × 0.50 m" and "0.50 m²"; "6.00 m" and
// "1.50 m²" (perimeter, then area). Empty for a shape without measures.
QStringList measureLabels(const ShapeMeasures& measures, const MeasurementFormatter& formatter);

// One shape of a measurement result as it will be saved: its annotation (fractions of the image,
// id set, name as "label") and whether it is the reference line.
struct SavedShape {
  std::shared_ptr<brenk::Annotation> annotation;
  bool isReference = false;
};

// The scale of a photo: the reference line's pixel length and the real length the user gave it.
struct MeasurementScale {
  double referencePixels = 0;
  ReferenceLength reference;
  std::optional<double> metresPerPixel() const {
    if (!(referencePixels > 0)) return std::nullopt;
    return reference.metres() / referencePixels;
  }
};

// The fields of a result that holds `shapes`: "annotations" (each with its "unit" and expected
// measures once scaled, the reference line with metadata {"isReference": true}) and
// "measurements" (one per shape); with a scale, "scaleReferenceDetected" true,
// "scaleReferenceType" "reference_line" and "scaleReferenceValue" the reference's text.
brenk::Json measurementResultFields(const QList<SavedShape>& shapes, const QSizeF& imageSize,
                                    const MeasurementFormatter& formatter,
                                    const std::optional<MeasurementScale>& scale);

inline constexpr const char* kManualMeasurementMethod = "Manual measurement";

}  // namespace kestrova
