#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/models/measurement_result.h"
#include "brenk_common/utils/json.h"

namespace kestrova {

// What a set of measurements belongs to: a photo, or one page of a file. It reads the saved
// results and names the owner a new result is created for.
class MeasurementSubject {
 public:
  virtual ~MeasurementSubject() = default;
  // The key of this run's copy of the results (the photo's id for a photo).
  virtual QString cacheKey() const = 0;
  // The saved results, read from the service.
  virtual QCoro::Task<QList<brenk::ImageMeasurementResult>> fetchResults(std::shared_ptr<brenk::HttpClientWrapper> http) = 0;
  // The keys a new result carries to name its owner ({"assessmentImage": {"id"}} for a photo);
  // creates what the owner still lacks on the service first.
  virtual QCoro::Task<brenk::Json> ownerFields(std::shared_ptr<brenk::HttpClientWrapper> http) = 0;
};

// The results of one photo ("assessmentImage").
std::shared_ptr<MeasurementSubject> photoMeasurementSubject(QString imageId);

}  // namespace kestrova
