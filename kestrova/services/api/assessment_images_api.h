#pragma once

#include "brenk_common/models/assessment_image.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

// The photos of an assessment.
class AssessmentImagesApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  QCoro::Task<brenk::AssessmentImage> getById(QString imageId) const;
  // Registers an uploaded photo; the body is sent unchanged.
  QCoro::Task<brenk::AssessmentImage> create(brenk::Json fields) const;
  QCoro::Task<brenk::AssessmentImage> update(QString imageId, brenk::Json fields) const;
  QCoro::Task<> remove(QString imageId) const;
};

}  // namespace kestrova
