#pragma once

#include <QString>
#include <optional>

#include "brenk_common/utils/json.h"

namespace brenk {

// Links a line item to one measurement it rests on (an annotation or a measurement result),
// with the value and unit as they were when the link was made.
class MeasurementRef {
 public:
  QString annotationId;
  std::optional<QString> label;
  std::optional<QString> resultId;
  std::optional<QString> source;  // "ai_agent" for links the assistant made
  std::optional<QString> pageId;
  std::optional<qint64> pageNumber;
  std::optional<QString> fileId;
  std::optional<QString> imageId;
  std::optional<double> value;
  std::optional<QString> unit;

  static MeasurementRef fromJson(const Json& json);
  // "annotationId" always, then the set fields.
  Json toJson() const;

  friend bool operator==(const MeasurementRef&, const MeasurementRef&) = default;
};

}  // namespace brenk
