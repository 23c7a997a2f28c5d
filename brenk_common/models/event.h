#pragma once

#include <QVariantMap>

#include "brenk_common/models/enums/claim_step.h"
#include "brenk_common/models/enums/event_type.h"
#include "brenk_common/models/record_base.h"

namespace brenk {

class Assessment;
class Property;
class S3Object;

// One piece of photographic evidence of a claim.
class ClaimPhoto : public BaseModelWithStatus {
 public:
  using BaseModelWithStatus::BaseModelWithStatus;

  std::optional<QString> name;
  std::optional<QString> description;
  std::shared_ptr<S3Object> s3Object;  // the stored image
  std::optional<QString> userFeedback;
  std::optional<bool> isRelevant;
  std::optional<double> qualityScore;
  std::optional<double> relevanceScore;
  Json metadata = Json::object();  // free metadata; written as its JSON text

  // A missing or null "id" reads as the empty text; "metadata" (an object or the JSON text of
  // one) and the scores (numbers or numeric texts) never fail the read.
  static ClaimPhoto fromJson(const Json& json);
  Json toJson() const override;
  FieldMap toMap() const override;

  // The name (an empty one too), else the last part of the stored object's key after the final
  // "/", else "Evidence Photo".
  QString displayName() const;
};

// An insurance claim on a property: the incident, the claim's summary and extracted details,
// the wizard step reached, and the assessments, photos and documents that belong to it.
class Event : public BaseModelWithStatus {
 public:
  using BaseModelWithStatus::BaseModelWithStatus;

  std::optional<QString> name;
  std::optional<QString> claimNumber;
  std::optional<EventType> eventType;
  std::optional<DateTime> dateOfClaim;
  std::optional<DateTime> dateOfLoss;
  std::optional<DateTime> dateOfMakeSafe;
  std::optional<bool> isMakeSafe;
  std::optional<QString> weather;
  std::optional<QString> description;
  std::optional<QString> incidentType;
  std::optional<QString> claimSummary;
  std::optional<QString> extractedDetails;  // the JSON text of an object
  std::optional<ClaimStep> currentStep;
  std::shared_ptr<Property> property;
  QList<std::shared_ptr<Assessment>> assessments;
  QList<std::shared_ptr<ClaimPhoto>> images;
  QList<std::shared_ptr<S3Object>> documents;

  // "id" must be text.
  static Event fromJson(const Json& json);
  Json toJson() const override;
  FieldMap toMap() const override;

  // The extracted details decoded on each call; anything but the text of an object gives an
  // empty object.
  Json extractedDetailsMap() const;
};

}  // namespace brenk

Q_DECLARE_METATYPE(brenk::EventType)
Q_DECLARE_METATYPE(brenk::ClaimStep)
Q_DECLARE_METATYPE(std::shared_ptr<brenk::ClaimPhoto>)
