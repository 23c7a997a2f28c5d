#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/code_compliance.h"
#include "brenk_common/models/enums/damage_type.h"
#include "brenk_common/models/enums/property_type.h"
#include "brenk_common/models/record_base.h"

namespace brenk {

class AssessmentImage;
class LineItem;

// Jenkins one-at-a-time hash of the UTF-16 code units, cut to 30 bits (never 0).
quint32 stringHash(const QString& text);

// One piece of damage found on a photo: kind, cause, place, severity, fix, a box on the photo,
// the code entries that apply and the line items that repair it.
class DamageItem : public BaseModelWithStatus {
 public:
  using BaseModelWithStatus::BaseModelWithStatus;

  bool isChecked = true;
  std::optional<DamageType> damageType;
  std::optional<DamageCause> damageCause;
  std::optional<QString> damageZone;
  std::optional<QString> materials;
  std::optional<PolicyPayoutType> policyPayoutType;
  std::optional<QList<CodeCompliance>> codeCompliances;
  // left, top, right, bottom in percent of the photo's width and height.
  std::optional<QList<double>> boundingBox;
  std::optional<QList<std::shared_ptr<LineItem>>> lineItems;
  std::optional<QString> name;
  std::optional<QString> severity;
  std::optional<QString> fixMethod;
  std::optional<double> fixArea;
  std::optional<QString> description;
  std::optional<QString> explanation;
  std::optional<double> confidenceScore;
  std::shared_ptr<AssessmentImage> assessmentImage;

  // "id" must be text; "fixArea", "boundingBox" and "confidenceScore" read numbers from texts.
  static DamageItem fromJson(const Json& json);
  // Line items are written under "lineItem".
  Json toJson() const override;
  FieldMap toMap() const override;

  // Display colour from the palette, chosen by the id's hash; computed once and then held.
  QColor color() const;

 private:
  mutable std::optional<QColor> color_;
};

}  // namespace brenk

Q_DECLARE_METATYPE(brenk::DamageType)
Q_DECLARE_METATYPE(brenk::DamageCause)
Q_DECLARE_METATYPE(std::shared_ptr<brenk::DamageItem>)
Q_DECLARE_METATYPE(QList<std::shared_ptr<brenk::DamageItem>>)
