#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/record_base.h"

namespace brenk {

class Assessment;
class DamageItem;
class ImageMeasurementResult;
class LineItem;
class S3Object;
class Usage;

// One photograph of an assessment: the stored image, its texts, processing state, and what the
// service and the users attached to it.
class AssessmentImage : public BaseModelWithStatus {
 public:
  using BaseModelWithStatus::BaseModelWithStatus;

  std::optional<QString> name;
  std::optional<QString> description;
  std::optional<QString> location;  // the label by which screens group images
  std::optional<QString> summary;
  std::shared_ptr<S3Object> image;
  std::optional<bool> isChecked;  // written even when none
  QList<std::shared_ptr<DamageItem>> damageItems;
  QList<std::shared_ptr<LineItem>> lineItems;
  std::shared_ptr<Assessment> assessment;  // a separate object, never the holder
  QList<std::shared_ptr<Usage>> usages;
  QList<std::shared_ptr<ImageMeasurementResult>> imageMeasurementResults;
  std::optional<double> authenticity;  // 0..100

  // A missing or null "id" gives the empty text.
  static AssessmentImage fromJson(const Json& json);
  Json toJson() const override;
  void writeJson(JsonWriter& out) const override;
  FieldMap toMap() const override;
  // Lists keep only elements that are objects with more than one key; "image" and "assessment"
  // change only with an object; "authenticity" may be a decimal text.
  void updateFromJson(const Json& map) override;

  // Creates the photo on the service with `body` sent unchanged (the upload service composes it)
  // and gives the record the service answered; an answer that is not an object is a TypeError.
  static QCoro::Task<AssessmentImage> create(Json body);
};

}  // namespace brenk

Q_DECLARE_METATYPE(std::shared_ptr<brenk::AssessmentImage>)
Q_DECLARE_METATYPE(QList<std::shared_ptr<brenk::AssessmentImage>>)
