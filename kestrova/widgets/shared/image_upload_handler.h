#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "brenk_common/models/assessment_image.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/shared/shared_image_upload_service.h"

namespace kestrova {

// Deletes a photo for a screen with feedback: "Image deleted successfully" (info) on success,
// "Failed to delete image" or "Error deleting image: …" (error) otherwise; toasts only while the
// screen is still shown; the answer is always given.
class ImageUploadHandler {
 public:
  ImageUploadHandler(QWidget* view, std::shared_ptr<SharedImageUploadService> service)
      : view_(view), service_(std::move(service)) {}

  QCoro::Task<bool> deleteImage(QString assessmentId, brenk::AssessmentImage image);

 private:
  bool mounted() const { return view_ && view_->isVisible(); }
  void handleError(const QString& message) const;

  QPointer<QWidget> view_;
  std::shared_ptr<SharedImageUploadService> service_;
};

ImageUploadHandler createImageUploadHandler(QWidget* view, brenk::ProviderContainer& container);

}  // namespace kestrova
