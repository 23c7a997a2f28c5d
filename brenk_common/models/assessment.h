#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/record_base.h"

namespace brenk {

// One assessment of a property's damage or of a job.
class Assessment : public BaseModelWithStatus {
 public:
  using BaseModelWithStatus::BaseModelWithStatus;

  std::optional<QString> name;
  std::optional<QString> description;
  std::optional<QString> summary;
  std::optional<QString> category;  // an assessment-type wire text, as received

  // "id" must be text.
  static Assessment fromJson(const Json& json);
  Json toJson() const override;
  FieldMap toMap() const override;
};

}  // namespace brenk

Q_DECLARE_METATYPE(std::shared_ptr<brenk::Assessment>)
