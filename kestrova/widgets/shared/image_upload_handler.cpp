#include "kestrova/widgets/shared/image_upload_handler.h"

#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

void ImageUploadHandler::handleError(const QString& message) const {
  brenk::logError(QStringLiteral("Image upload error: ") + message);
  if (mounted()) showErrorToast(view_, message);
}

QCoro::Task<bool> ImageUploadHandler::deleteImage(QString assessmentId, brenk::AssessmentImage image) {
  // The handler may be a temporary: everything used after the wait is copied first.
  ImageUploadHandler self = *this;
  bool deleted = false;
  std::exception_ptr failure;
  try {
    QCoro::Task<bool> deleting = self.service_->deleteImage(image, assessmentId);
    deleted = co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    self.handleError(QStringLiteral("Error deleting image: ") + brenk::errorText(failure));
    co_return false;
  }
  if (!deleted) {
    self.handleError(QStringLiteral("Failed to delete image"));
    co_return false;
  }
  if (self.mounted()) showInfoToast(self.view_, QStringLiteral("Image deleted successfully"));
  co_return true;
}

ImageUploadHandler createImageUploadHandler(QWidget* view, brenk::ProviderContainer& container) {
  return ImageUploadHandler(view, container.read(imageUploadServiceProvider));
}

}  // namespace kestrova
