/*
 * Reads and changes measurement results over HTTP. Each operation builds an address from fixed
 * segments and a PathId, awaits one request from the ApiClient base with an operation name, and
 * then turns the reply into a model where it returns one. The deletions and the annotation update
 * only await the request, so a failure reaches the caller as an exception and success carries no
 * value.
 */
#include "kestrova/services/api/image_measurement_results_api.h"

using namespace brenk;

namespace kestrova {

// The id is taken by value because the coroutine can suspend, and a reference to the caller's
// string might not outlive the wait.
QCoro::Task<QList<ImageMeasurementResult>> ImageMeasurementResultsApi::listForAssessmentImage(QString imageId) const {
  const QString address = url({"assessment-images", PathId(imageId, "image id"), "image-measurement-results"});
  const HttpResponse response = co_await get(address, QStringLiteral("listAssessmentImageMeasurementResults"));
  co_return reply::list<ImageMeasurementResult>(response, &ImageMeasurementResult::fromJson, "measurement results");
}

QCoro::Task<ImageMeasurementResult> ImageMeasurementResultsApi::getById(QString resultId) const {
  const QString address = url({"image-measurement-results", PathId(resultId, "measurement result id")});
  const HttpResponse response = co_await get(address, QStringLiteral("getImageMeasurementResult"));
  co_return reply::record(response, &ImageMeasurementResult::fromJson, "measurement result");
}

// Takes over the fields, which are moved into the request, and returns the record decoded from the
// reply rather than an echo of what was sent.
QCoro::Task<ImageMeasurementResult> ImageMeasurementResultsApi::create(Json fields) const {
  const QString address = url({"image-measurement-results"});
  const HttpResponse response = co_await post(address, std::move(fields), QStringLiteral("createImageMeasurementResult"));
  co_return reply::record(response, &ImageMeasurementResult::fromJson, "created measurement result");
}

QCoro::Task<ImageMeasurementResult> ImageMeasurementResultsApi::update(QString resultId, Json fields) const {
  const QString address = url({"image-measurement-results", PathId(resultId, "measurement result id")});
  const HttpResponse response =
      co_await patch(address, std::move(fields), QStringLiteral("updateImageMeasurementResult"));
  co_return reply::record(response, &ImageMeasurementResult::fromJson, "updated measurement result");
}

QCoro::Task<> ImageMeasurementResultsApi::remove(QString resultId) const {
  const QString address = url({"image-measurement-results", PathId(resultId, "measurement result id")});
  co_await del(address, QStringLiteral("deleteImageMeasurementResult"));
}

// Annotations are addressed directly by their own id, so the result they belong to is not needed
// here.
QCoro::Task<> ImageMeasurementResultsApi::updateAnnotation(QString annotationId, Json fields) const {
  const QString address = url({"annotations", PathId(annotationId, "annotation id")});
  co_await patch(address, std::move(fields), QStringLiteral("updateAnnotation"));
}

QCoro::Task<> ImageMeasurementResultsApi::deleteAnnotation(QString annotationId) const {
  const QString address = url({"annotations", PathId(annotationId, "annotation id")});
  co_await del(address, QStringLiteral("deleteAnnotation"));
}

}  // namespace kestrova
