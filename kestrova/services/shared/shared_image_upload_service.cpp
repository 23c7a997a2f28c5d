/*
 * Deletes one assessment image for a caller that wants a plain yes or no, and registers the
 * provider that hands out the shared service.
 */
#include "kestrova/services/shared/shared_image_upload_service.h"

#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/api/assessment_images_api.h"

namespace kestrova {

QCoro::Task<bool> SharedImageUploadService::deleteImage(brenk::AssessmentImage image, QString assessmentId) {
  // The deleter and the container's address are copied before the first suspension, so a
  // setDeleter call during the wait does not touch a deletion under way.
  Deleter deleter = deleter_;
  brenk::ProviderContainer* container = &container_;
  std::exception_ptr failure;
  try {
    if (deleter) {
      QCoro::Task<> deleting = deleter(assessmentId, image);
      co_await std::move(deleting);
    } else {
      QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientProvider);
      const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
      AssessmentImagesApi api(client);
      QCoro::Task<> deleting = api.remove(image.id);
      co_await std::move(deleting);
    }
  } catch (...) {
    // Failing to get the client and failing to delete both end here, so the caller sees the same
    // false for either and only the log tells them apart.
    failure = std::current_exception();
  }
  if (failure) {
    brenk::logError(QStringLiteral("Error deleting image: ") + brenk::errorText(failure));
    co_return false;
  }
  co_return true;
}

const brenk::Provider<std::shared_ptr<SharedImageUploadService>> imageUploadServiceProvider(
    QStringLiteral("imageUploadServiceProvider"),
    [](brenk::Ref& ref) { return std::make_shared<SharedImageUploadService>(ref.container()); },
    brenk::Lifetime::KeepAlive);

}  // namespace kestrova
