#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "brenk_common/models/assessment_image.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/providers/providers.h"

namespace kestrova {

// Deletes an assessment's photos for the screens and answers whether it worked; a failure is
// logged, never thrown. The deletion goes through the open assessment's own deleter when its
// workspace installed one (so its state follows), else straight to the service.
class SharedImageUploadService {
 public:
  using Deleter = std::function<QCoro::Task<>(QString assessmentId, brenk::AssessmentImage image)>;

  explicit SharedImageUploadService(brenk::ProviderContainer& container) : container_(container) {}

  QCoro::Task<bool> deleteImage(brenk::AssessmentImage image, QString assessmentId);
  // The workspace's deletion (it updates the open assessment); none restores the plain one.
  void setDeleter(Deleter deleter) { deleter_ = std::move(deleter); }

 private:
  brenk::ProviderContainer& container_;
  Deleter deleter_;
};

extern const brenk::Provider<std::shared_ptr<SharedImageUploadService>> imageUploadServiceProvider;

}  // namespace kestrova
