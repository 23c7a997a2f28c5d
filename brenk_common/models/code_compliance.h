#pragma once

#include <QString>
#include <optional>

#include "brenk_common/models/enums/compliance.h"
#include "brenk_common/models/record_base.h"

namespace brenk {

// One building-code requirement that applies to a damage item or a line item. Not of the
// BaseModel family: two distinct entries are unequal even with the same id.
class CodeCompliance : public SkeletonModel {
 public:
  using SkeletonModel::SkeletonModel;

  QString code;
  std::optional<QString> description;
  std::optional<ComplianceCategory> category;
  std::optional<ComplianceStatus> status;

  static CodeCompliance fromJson(const Json& json);
  // "id", "code" always, then "description", "category", "status" when set.
  Json toJson() const;
  // "code", "description", "category", "status" (no "id").
  FieldMap toMap() const override;
  // "CodeCompliance(code: …, description: …, category: …, status: …)"
  QString toString() const;
};

}  // namespace brenk

Q_DECLARE_METATYPE(brenk::ComplianceCategory)
Q_DECLARE_METATYPE(brenk::ComplianceStatus)
Q_DECLARE_METATYPE(QList<brenk::CodeCompliance>)
