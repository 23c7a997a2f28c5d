/*
 * Reads, creates, changes and deletes single photo records. A method builds its address, awaits
 * one request and, except when deleting, parses the reply into a record; the class adds no state
 * of its own, so calls do not depend on one another.
 */
#include "kestrova/services/api/assessment_images_api.h"

using namespace brenk;

namespace kestrova {

QCoro::Task<AssessmentImage> AssessmentImagesApi::getById(QString imageId) const {
  const QString address = url({"assessment-images", PathId(imageId, "image id")});
  const HttpResponse response = co_await get(address, QStringLiteral("getAssessmentImage"));
  co_return reply::record(response, &AssessmentImage::fromJson, "assessment image");
}

QCoro::Task<AssessmentImage> AssessmentImagesApi::create(Json fields) const {
  const QString address = url({"assessment-images"});
  // The coroutine owns its by-value copy of the fields, so it can move them into the request.
  const HttpResponse response = co_await post(address, std::move(fields), QStringLiteral("createAssessmentImage"));
  co_return reply::record(response, &AssessmentImage::fromJson, "created assessment image");
}

QCoro::Task<AssessmentImage> AssessmentImagesApi::update(QString imageId, Json fields) const {
  const QString address = url({"assessment-images", PathId(imageId, "image id")});
  const HttpResponse response = co_await patch(address, std::move(fields), QStringLiteral("updateAssessmentImage"));
  co_return reply::record(response, &AssessmentImage::fromJson, "updated assessment image");
}

QCoro::Task<> AssessmentImagesApi::remove(QString imageId) const {
  const QString address = url({"assessment-images", PathId(imageId, "image id")});
  // The reply is dropped: the caller learns only that the awaited deletion ended, or gets its
  // exception.
  co_await del(address, QStringLiteral("deleteAssessmentImage"));
}

}  // namespace kestrova
