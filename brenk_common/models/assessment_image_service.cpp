// Creating an assessment photo on the service.

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/providers/record_client.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// Takes the body by value so that the coroutine frame owns it while the first co_await is
// suspended; it is then moved into the post.
QCoro::Task<AssessmentImage> AssessmentImage::create(Json body) {
  const std::shared_ptr<HttpClientWrapper> http = co_await reachRecordClient();
  const QString requestUrl = apiUrl({"assessment-images"});
  const HttpResponse response = co_await http->post(requestUrl,
                                                    std::move(body), QStringLiteral("createAssessmentImage"));
  const std::optional<Json> created = response.json();
  // Tests for a missing value before looking inside it. An array ends in the TypeError with its
  // kind named, an answer without JSON with "empty", and neither reaches fromJson.
  if (!created || !created->is_object()) {
    throw TypeError(QStringLiteral("The created assessment image is not an object but %1")
                        .arg(created ? json::kindName(*created) : QStringLiteral("empty")));
  }
  co_return AssessmentImage::fromJson(*created);
}

}  // namespace brenk
