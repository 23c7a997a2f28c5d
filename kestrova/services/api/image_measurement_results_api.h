#pragma once

#include <QList>

#include "brenk_common/models/measurement_result.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

// Measurement results on photos and plan pages, and their annotations.
class ImageMeasurementResultsApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // A top-level list; an empty body gives an empty list.
  QCoro::Task<QList<brenk::ImageMeasurementResult>> listForAssessmentImage(QString imageId) const;
  QCoro::Task<brenk::ImageMeasurementResult> getById(QString resultId) const;
  QCoro::Task<brenk::ImageMeasurementResult> create(brenk::Json fields) const;
  QCoro::Task<brenk::ImageMeasurementResult> update(QString resultId, brenk::Json fields) const;
  QCoro::Task<> remove(QString resultId) const;
  // Relabels one annotation ({"label": ...}); the reply is not read.
  QCoro::Task<> updateAnnotation(QString annotationId, brenk::Json fields) const;
  QCoro::Task<> deleteAnnotation(QString annotationId) const;
};

}  // namespace kestrova
