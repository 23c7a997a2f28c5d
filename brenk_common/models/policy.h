#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/enums/property_type.h"
#include "brenk_common/models/record_base.h"

namespace brenk {

class S3Object;

// An insurance policy: a named record with its attached documents (usually the wording as PDF).
class Policy : public BaseModel {
 public:
  using BaseModel::BaseModel;

  std::optional<QString> name;
  std::optional<QString> description;
  QList<std::shared_ptr<S3Object>> documents;

  // "id" must be text; a null or non-object document fails the read.
  static Policy fromJson(const Json& json);
  // "id", "name" and "description" when set, "documents" when not empty, then the dates.
  Json toJson() const override;
  FieldMap toMap() const override;
};

}  // namespace brenk
