/*
 * Ties a set of measurements to one photo: saved results are listed by the photo's id, and a new
 * result names that same id as its owner. Callers get the class only through the factory at the
 * end.
 */
#include "kestrova/services/measurement/measurement_subject.h"

#include "kestrova/services/api/image_measurement_results_api.h"

using namespace brenk;

namespace kestrova {

namespace {

class PhotoMeasurementSubject : public MeasurementSubject {
 public:
  explicit PhotoMeasurementSubject(QString imageId) : imageId_(std::move(imageId)) {}

  QString cacheKey() const override { return imageId_; }

  QCoro::Task<QList<ImageMeasurementResult>> fetchResults(std::shared_ptr<HttpClientWrapper> http) override {
    // A local copy lives in the coroutine's frame, so the id stays valid until the listing has
    // finished.
    const QString imageId = imageId_;
    ImageMeasurementResultsApi api(std::move(http));
    QCoro::Task<QList<ImageMeasurementResult>> listing = api.listForAssessmentImage(imageId);
    co_return co_await std::move(listing);
  }

  QCoro::Task<Json> ownerFields(std::shared_ptr<HttpClientWrapper>) override {
    co_return Json{{"assessmentImage", Json{{"id", imageId_.toStdString()}}}};
  }

 private:
  QString imageId_;
};

}  // namespace

std::shared_ptr<MeasurementSubject> photoMeasurementSubject(QString imageId) {
  return std::make_shared<PhotoMeasurementSubject>(std::move(imageId));
}

}  // namespace kestrova
