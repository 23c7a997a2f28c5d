#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/json.h"
#include "kestrova/services/providers/assessment_detail_state.h"
#include "kestrova/services/providers/assessment_upload_view.h"

namespace kestrova {

// The workspace's timers: the processing poll and the removal of a completed upload from the
// pending list.
struct AssessmentDetailTimings {
  std::chrono::milliseconds pollPeriod{5000};
  std::chrono::milliseconds removalDelay{2000};
};

// Texts the user typed for photos being uploaded; blank ones count as not given.
struct UploadMetadata {
  std::optional<QString> name;
  std::optional<QString> description;
  std::optional<QString> location;
};

// The one state holder of an open photo assessment (see ARCHITECTURE.md, "Assessment
// workspace"). Every state change goes through one setter; every operation checks after each
// await that the controller still exists, so a disposed controller changes nothing and starts no
// poll. Failures of loads, selections and damage-item saves are reported with the context
// "Assessment detail operation failed" and kept as `error`; operations never raise to their
// caller except `deleteImage` and `retryPendingUpload`.
class AssessmentDetailController : public brenk::StateController<AssessmentDetailState> {
 public:
  AssessmentDetailController(brenk::ProviderContainer& container, QString assessmentId,
                             AssessmentDetailTimings timings = {});
  ~AssessmentDetailController() override;

  const QString& assessmentId() const { return assessmentId_; }
  bool hasActiveProcessing() const { return state().hasActiveProcessing(); }
  // Whether the processing poll's timer runs.
  bool isPolling() const { return pollTimer_ != nullptr; }

  // ---- loading and the processing poll
  // Loads the assessment (only its id is used) and its photos, starts the poll while a photo is
  // processing, then selects the first photo. An expired token is retried once.
  QCoro::Task<> loadAssessment(brenk::Assessment assessment);
  // Loads the loaded assessment again (ending with its first photo selected); nothing before a load.
  QCoro::Task<> refresh();

  // ---- the selection
  // Shows the photo with the damage items and line items of its location group (photos whose
  // trimmed location matches; the photo alone otherwise), the assessment-level line items last,
  // and its measurement results. Nothing happens for the selected photo unless `forceRefresh`.
  QCoro::Task<> selectImage(std::shared_ptr<brenk::AssessmentImage> image, bool forceRefresh = false);
  void selectDamageItem(std::shared_ptr<brenk::DamageItem> item);
  // PATCHes the changes; the selection is not reloaded. A failure becomes `error`.
  QCoro::Task<> updateDamageItem(std::shared_ptr<brenk::DamageItem> item, brenk::Json changes);
  // Reloads the selection's damage items only.
  QCoro::Task<> refreshDamageItems();
  // Replaces the photos with these ids (positions stay), the selected one too.
  void updateImagesMetadata(const QList<std::shared_ptr<brenk::AssessmentImage>>& images);
  // Deletes the photo on the service; deleting the selected one selects the first that remains.
  // Raises the service's failure (after keeping it as `error`).
  QCoro::Task<> deleteImage(std::shared_ptr<brenk::AssessmentImage> image);
  // Every line item of the loaded assessment (the shared line-item holder's value); empty before
  // a load or on failure.
  QCoro::Task<QList<std::shared_ptr<brenk::LineItem>>> getAllLineItems();

  // ---- uploads
  // Picks photos (several, with their bytes), refuses them all when a basic assessment would
  // exceed its limit (the view's dialog), refuses invalid ones (the view's error), then uploads
  // them one after the other. Completes when each is stored, not when its analysis ends.
  QCoro::Task<> pickAndUploadImages(brenk::Assessment assessment, std::shared_ptr<AssessmentUploadView> view,
                                    UploadMetadata metadata = {});
  // Uploads one pending upload (already added) without metadata; dropped photos run concurrently.
  QCoro::Task<> processDroppedFileUpload(brenk::Assessment assessment, PendingImageUpload upload);
  void addPendingUploads(const QList<PendingImageUpload>& uploads);
  // Uploads a pending upload again without metadata; StateError "Pending upload not found".
  QCoro::Task<> retryPendingUpload(brenk::Assessment assessment, QString pendingUploadId);
  // Appends photos created elsewhere; with nothing selected the first is selected and loaded.
  void addUploadedImages(const QList<std::shared_ptr<brenk::AssessmentImage>>& images);
  // The limit test with the photos and pending uploads of the state as the current count.
  bool wouldExceedBasicAssessmentImageLimit(const brenk::Assessment& assessment, int toAdd) const;

 private:
  using ImageList = QList<std::shared_ptr<brenk::AssessmentImage>>;

  void apply(AssessmentDetailState::Changes changes);
  QCoro::Task<> load(bool isRetry);
  QCoro::Task<> select(std::shared_ptr<brenk::AssessmentImage> image, bool forceRefresh, bool isRetry);
  void startPollingIfNeeded();
  void stopPolling();
  QCoro::Task<> pollProcessingStatus();
  QCoro::Task<> refreshAfterCompletion(ImageList merged);
  void invalidateRelatedHolders();
  // The damage items of the image's group (or of the image alone), in group order; failing group
  // photos are skipped with `warning` + id (+ the location when `namesLocation`) + the error; a
  // lone photo's failure raises. With `linkImages` each item points at its photo.
  QCoro::Task<QList<std::shared_ptr<brenk::DamageItem>>> fetchSelectionDamageItems(
      std::shared_ptr<brenk::AssessmentImage> image, ImageList images, QString warning, bool namesLocation,
      bool linkImages);
  QCoro::Task<> processFileUpload(brenk::Assessment assessment, QString uploadId, UploadMetadata metadata);
  QCoro::Task<> runBackgroundAnalysis(brenk::Assessment assessment, QString uploadId,
                                      std::shared_ptr<brenk::AssessmentImage> created, UploadMetadata metadata);
  void updatePendingUpload(const QString& id, ImageUploadPhase phase, std::optional<QString> error = std::nullopt,
                           std::shared_ptr<brenk::AssessmentImage> result = nullptr);
  void schedulePendingRemoval(const QString& id);
  void removePendingUpload(const QString& id);

  QPointer<brenk::ProviderContainer> container_;
  QString assessmentId_;
  AssessmentDetailTimings timings_;
  QTimer* pollTimer_ = nullptr;
  // A tick is running: a tick that falls due meanwhile is skipped, so two listings of the same
  // change never both refresh.
  bool pollInFlight_ = false;
};

// The timers new workspace controllers get (tests shorten them).
extern const brenk::SettableProvider<AssessmentDetailTimings> assessmentDetailTimingsProvider;
// One controller per assessment id, dropped when nothing watches or reads it.
extern const brenk::StateControllerProviderFamily<AssessmentDetailController, QString>
    assessmentDetailControllerProvider;

// Damage items of every photo of an assessment under the photo's key (its location, else its
// name, else its description, else its id), keys in first-seen order; photos with the same key
// have their lists joined in photo order.
using DamageItemsByKey = QList<std::pair<QString, QList<std::shared_ptr<brenk::DamageItem>>>>;
// Recomputed when the workspace's photos (ids, locations, names, descriptions) or its assessment
// change, not on every state change. Keeps the workspace controller alive while watched.
extern const brenk::FutureProviderFamily<DamageItemsByKey, QString> allAssessmentDamageItemsProvider;
// The workspace controller's getAllLineItems (empty without an open workspace).
extern const brenk::FutureProviderFamily<QList<std::shared_ptr<brenk::LineItem>>, QString>
    allAssessmentLineItemsProvider;

}  // namespace kestrova
