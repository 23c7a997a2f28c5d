/*
 * Drives the workspace of one open assessment: loading it with its photos, polling while photos
 * are processed, fetching what belongs to the selected photo, and uploading or deleting photos.
 * Work runs in coroutines that collect results in locals and publish them through one `apply`
 * call, so the state changes in whole steps. Because the controller can be destroyed during a
 * wait, coroutines hold a QPointer to it and check that before touching members again. A new
 * upload lives first as a pending entry, is analyzed in the background and joins the photo list
 * when the entry is removed. The providers at the end build the controller and derive
 * assessment-wide damage and line items.
 */
#include "kestrova/services/providers/assessment_detail_provider.h"

#include <exception>

#include "brenk_common/ai/image_analysis_service.h"
#include "brenk_common/ai/interfaces/ai_service_access.h"
#include "brenk_common/api/api_error.h"
#include "brenk_common/error/centralized_error_handler.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/event.h"
#include "brenk_common/models/property.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/services/image_metadata_service.h"
#include "brenk_common/services/upload_services.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/services/utils/basic_assessment_image_limit.h"
#include "kestrova/services/api/assessment_files_api.h"
#include "kestrova/services/api/assessment_images_api.h"
#include "kestrova/services/api/assessments_api.h"
#include "kestrova/services/api/damage_items_api.h"
#include "kestrova/services/api/image_measurement_results_api.h"
#include "kestrova/services/providers/assessment_providers.h"
#include "kestrova/services/providers/dashboard_providers.h"
#include "kestrova/services/providers/line_items_provider.h"
#include "kestrova/services/shared/shared_image_upload_service.h"
#include "kestrova/services/utils/file_validation_helper.h"

using namespace brenk;

namespace kestrova {

namespace {

const QString kFailureContext = QStringLiteral("Assessment detail operation failed");

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Takes the container as a QPointer so that a container already destroyed becomes a StateError
// instead of a dangling access. As this is a coroutine, the error surfaces where the caller awaits
// the task, inside its try block.
QCoro::Task<std::shared_ptr<HttpClientWrapper>> detailClientOf(QPointer<ProviderContainer> container) {
  if (!container) throw StateError(QStringLiteral("The workspace's holders are gone"));
  QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = container->future(httpClientProvider);
  co_return co_await std::move(reaching);
}

// True when the failure maps to an AuthenticationError that also carries the expired-token code; a
// failure with no mapping, or another authentication error, gives false. `load` and `select` use
// this to decide on their single retry.
bool isExpiredToken(std::exception_ptr failure) {
  const std::shared_ptr<const ApiError> mapped = ApiErrorHandler::handleException(failure);
  return mapped && dynamic_cast<const AuthenticationError*>(mapped.get()) &&
         mapped->code() == QStringLiteral("TOKEN_EXPIRED");
}

void report(std::exception_ptr failure) { CentralizedErrorHandler::instance().handleException(failure, kFailureContext); }

// Gives each value its own shared object, in the same order. The list comes in by value, so moving
// out of its elements leaves the caller's list intact: a list whose data is shared detaches before
// the loop changes it.
template <typename T>
QList<std::shared_ptr<T>> shared(QList<T> values) {
  QList<std::shared_ptr<T>> out;
  out.reserve(values.size());
  for (T& value : values) out.append(std::make_shared<T>(std::move(value)));
  return out;
}

QCoro::Task<QList<std::shared_ptr<AssessmentImage>>> fetchImages(std::shared_ptr<HttpClientWrapper> client,
                                                                 QString assessmentId) {
  AssessmentFilesApi api(client);
  QCoro::Task<AssessmentFilesData> listing = api.listAssessmentFiles(assessmentId);
  const AssessmentFilesData data = co_await std::move(listing);
  co_return shared(data.images());
}

// One photo's damage items; the assessment id is the loaded assessment's, else the photo's own.
QCoro::Task<QList<std::shared_ptr<DamageItem>>> fetchDamageItemsForImage(std::shared_ptr<HttpClientWrapper> client,
                                                                       QString assessmentId,
                                                                       std::shared_ptr<AssessmentImage> image) {
  if (assessmentId.isEmpty() && image->assessment) assessmentId = image->assessment->id;
  // Thrown inside the coroutine, so it reaches the caller at its co_await like a failed request
  // and is handled per photo where the caller loops over photos.
  if (assessmentId.isEmpty()) {
    throw ApiError(QStringLiteral("Assessment id is required to fetch damage items"),
                   QStringLiteral("ASSESSMENT_ID_REQUIRED"));
  }
  DamageItemsApi api(client);
  QCoro::Task<QList<DamageItem>> listing = api.listAssessmentDamageItems(assessmentId, image->id);
  QList<DamageItem> items = co_await std::move(listing);
  co_return shared(std::move(items));
}

bool belongsTo(const LineItem& item, const QString& imageId) {
  return item.assessmentImage && item.assessmentImage->id == imageId;
}

// An item tied to a file but to no photo is neither this nor matched by `belongsTo`, so `select`
// leaves it out of its list.
bool isAssessmentLevel(const LineItem& item) { return !item.assessmentImage && !item.assessmentFile; }

// Images in the same order as `images` whose ids are among the group's.
QList<std::shared_ptr<LineItem>> lineItemsOf(const QList<std::shared_ptr<LineItem>>& all,
                                             const QList<std::shared_ptr<AssessmentImage>>& group) {
  // The result follows the order of `all`, not of the group. The break keeps an item from being
  // added twice should the group hold the same id twice. Null items are skipped, but the group's
  // entries are dereferenced and must not be null.
  QList<std::shared_ptr<LineItem>> kept;
  for (const auto& item : all) {
    if (!item) continue;
    for (const auto& image : group) {
      if (belongsTo(*item, image->id)) {
        kept.append(item);
        break;
      }
    }
  }
  return kept;
}

// Returns the list's own pointer rather than a copy, so a caller can swap an outdated image object
// for the one the list holds. Null means no entry has the id.
std::shared_ptr<AssessmentImage> findById(const QList<std::shared_ptr<AssessmentImage>>& images, const QString& id) {
  for (const auto& image : images) {
    if (image && image->id == id) return image;
  }
  return nullptr;
}

// Folds empty text into "not given", so an empty form field is neither sent with the upload nor
// able to block a generated value later.
std::optional<QString> given(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

// Photo deletions of the shared image service go through the open assessment's controller; for
// an assessment without one the deleter deletes on the service directly, as the service would.
void installSharedDeleter(ProviderContainer& container) {
  // The deleter is stored in the service and may outlive the container, hence the guarded pointer
  // instead of a captured reference.
  QPointer<ProviderContainer> holders(&container);
  const std::shared_ptr<SharedImageUploadService> service = container.read(imageUploadServiceProvider);
  // The assessment id arrives with each call, so one installed deleter serves whichever assessment
  // is open. The captured `holders` belongs to the lambda object and not to the coroutine's frame;
  // it is therefore read before the first wait and not after it.
  service->setDeleter([holders](QString assessmentId, AssessmentImage image) -> QCoro::Task<> {
    if (!holders) throw StateError(QStringLiteral("The workspace's holders are gone"));
    // The controller works on shared images, so the value is moved into one that this coroutine
    // keeps alive until the deletion ends.
    const auto image_ = std::make_shared<AssessmentImage>(std::move(image));
    if (holders->isAlive(assessmentDetailControllerProvider(assessmentId))) {
      QCoro::Task<> deleting = holders->notifier(assessmentDetailControllerProvider(assessmentId)).deleteImage(image_);
      co_await std::move(deleting);
      co_return;
    }
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = detailClientOf(holders);
    const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
    AssessmentImagesApi api(client);
    QCoro::Task<> deleting = api.remove(image_->id);
    co_await std::move(deleting);
  });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

AssessmentDetailController::AssessmentDetailController(ProviderContainer& container, QString assessmentId,
                                                       AssessmentDetailTimings timings)
    : StateController<AssessmentDetailState>(AssessmentDetailState{}),
      container_(&container),
      assessmentId_(std::move(assessmentId)),
      timings_(timings) {
  // The deleter looks the controller up on each call and does not capture this one, so it does not
  // depend on this object's lifetime.
  installSharedDeleter(container);
}

AssessmentDetailController::~AssessmentDetailController() { stopPolling(); }

// Fields a caller leaves out keep their value. Clearing one therefore takes an explicit empty
// value, such as `.error = std::optional<QString>()` or a null shared pointer.
void AssessmentDetailController::apply(AssessmentDetailState::Changes changes) {
  setState(state().copyWith(std::move(changes)));
}

// ---------------------------------------------------------------------------------------------
// Loading

QCoro::Task<> AssessmentDetailController::loadAssessment(Assessment assessment) {
  // Of the assessment handed in, just the id is used; its content is fetched again. An empty id
  // keeps the one from construction.
  if (!assessment.id.isEmpty()) assessmentId_ = assessment.id;
  QCoro::Task<> loading = load(false);
  co_await std::move(loading);
}

QCoro::Task<> AssessmentDetailController::refresh() {
  // Without a loaded assessment there is nothing to refresh; the first load goes through
  // `loadAssessment`.
  if (!state().assessment) co_return;
  QCoro::Task<> loading = load(false);
  co_await std::move(loading);
}

// Fetches the assessment, then its photos, publishes both and selects the first photo. A failure
// ends up in the state's error and is not thrown to the caller.
QCoro::Task<> AssessmentDetailController::load(bool isRetry) {
  QPointer<AssessmentDetailController> self(this);
  const QString id = assessmentId_;
  apply({.isLoading = true, .error = std::optional<QString>(), .errorFromLoad = false});
  // C++ does not allow co_await inside a catch handler. The exception is therefore kept here and
  // dealt with after the try block, where the retry can be awaited; the other coroutines below
  // follow the same pattern.
  std::exception_ptr failure;
  std::shared_ptr<Assessment> assessment;
  ImageList images;
  try {
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = detailClientOf(container_);
    const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
    // After a wait `this` may be gone, while locals live on in the coroutine's frame. Any new wait
    // that is followed by member access needs this check again.
    if (!self) co_return;
    logInfo(QStringLiteral("Assessment detail provider initialized"));
    AssessmentsApi assessments(client);
    QCoro::Task<std::optional<Assessment>> fetching = assessments.getAssessment(id);
    std::optional<Assessment> fetched = co_await std::move(fetching);
    if (!self) co_return;
    // A missing assessment is turned into an error so that it takes the same path as a failed
    // request.
    if (!fetched) {
      throw ApiError(QStringLiteral("Assessment not found"), QStringLiteral("ASSESSMENT_NOT_FOUND"));
    }
    assessment = std::make_shared<Assessment>(std::move(*fetched));
    QCoro::Task<ImageList> listing = fetchImages(client, assessment->id);
    images = co_await std::move(listing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    report(failure);
    // The flag limits this to one retry: the first expiry calls `load(true)`, and if that expires
    // too, the condition is false and the error is published. Both failures are reported, since
    // reporting comes before the test.
    if (isExpiredToken(failure) && !isRetry) {
      logInfo(QStringLiteral("Token expired, retrying assessment load once..."));
      QCoro::Task<> retrying = load(true);
      co_await std::move(retrying);
      co_return;
    }
    apply({.isLoading = false, .error = std::optional<QString>(errorText(failure)), .errorFromLoad = true});
    co_return;
  }
  apply({.assessment = assessment,
         .images = images,
         .processingStatus = ProcessingStatusMap::fromImages(images),
         .isLoading = false});
  startPollingIfNeeded();
  if (!images.isEmpty()) {
    // Forced, because on a refresh the first photo may already be the selected one and `select`
    // would otherwise return without fetching its items. A reload thus moves the selection back to
    // the first photo.
    QCoro::Task<> selecting = selectImage(images.first(), true);
    co_await std::move(selecting);
  } else {
    apply({.selectedImage = std::shared_ptr<AssessmentImage>(),
           .damageItems = QList<std::shared_ptr<DamageItem>>(),
           .selectedDamageItem = std::shared_ptr<DamageItem>(),
           .lineItems = QList<std::shared_ptr<LineItem>>()});
  }
}

// ---------------------------------------------------------------------------------------------
// The processing poll

void AssessmentDetailController::startPollingIfNeeded() {
  // A non-null `pollTimer_` means polling is on, so repeated calls do not stack up timers.
  if (pollTimer_ || !hasActiveProcessing()) return;
  pollTimer_ = new QTimer(this);
  pollTimer_->setInterval(timings_.pollPeriod);
  // The timer does not wait for a poll to finish. A poll slower than the period overlaps the next
  // tick, which `pollInFlight_` then turns away.
  QObject::connect(pollTimer_, &QTimer::timeout, this, [this] { spawn(pollProcessingStatus()); });
  pollTimer_->start();
}

void AssessmentDetailController::stopPolling() {
  if (!pollTimer_) return;
  pollTimer_->stop();
  // This can run from within the timer's own timeout signal, when a poll finds nothing left to
  // process before its first wait. Deleting the timer on the spot would destroy the sender during
  // its signal, so the deletion is left to the event loop.
  pollTimer_->deleteLater();
  // Cleared at once, although the timer object still exists, so that a later load can start a
  // fresh one.
  pollTimer_ = nullptr;
}

QCoro::Task<> AssessmentDetailController::pollProcessingStatus() {
  QPointer<AssessmentDetailController> self(this);
  // Turns away a tick that arrives while an earlier poll is still waiting. The test must come
  // before the flag is set, and the early exits below leave the flag untouched.
  if (pollInFlight_) co_return;
  if (!hasActiveProcessing() || !state().assessment) {
    stopPolling();
    co_return;
  }
  pollInFlight_ = true;
  const QString id = state().assessment->id;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = detailClientOf(container_);
    const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
    if (!self) co_return;
    QCoro::Task<ImageList> listing = fetchImages(client, id);
    const ImageList fetched = co_await std::move(listing);
    if (!self) co_return;
    // Compares the fresh listing with the statuses recorded by the last load or changed poll, not
    // with the image objects themselves.
    const StatusComparison comparison = compareStatuses(state().processingStatus, fetched);
    for (const auto& done : comparison.completed) {
      logInfo(QStringLiteral("AssessmentDetail: Image ") + done.imageId + QStringLiteral(" completed: ") +
              toWire(done.previous) + QStringLiteral(" -> ") + toWire(done.current));
    }
    // An unchanged listing leaves the state alone, so a quiet poll does not notify those who watch
    // it.
    if (comparison.changed) {
      logInfo(QStringLiteral("AssessmentDetail: Status changed, updating state"));
      const ImageList merged = mergeImagesPreservingMetadata(state().images, fetched);
      // The photos come from the merge with those already held, while the status map comes
      // straight from the fetched listing. The next poll therefore compares against what the
      // service last reported, and the same change is not found again.
      apply({.images = merged, .processingStatus = ProcessingStatusMap::fromImages(fetched)});
      if (!comparison.completed.isEmpty()) {
        logInfo(QStringLiteral("AssessmentDetail: %1 images completed processing, refreshing ALL assessment data "
                               "for entire assessment")
                    .arg(comparison.completed.size()));
        // Awaited while `pollInFlight_` is still set, so ticks that arrive during the refresh are
        // dropped and cannot start a second one.
        QCoro::Task<> refreshing = refreshAfterCompletion(merged);
        co_await std::move(refreshing);
        if (!self) co_return;
      }
    }
    // Tested after the new statuses are applied, so the poll that sees the last photo finish also
    // ends the timer.
    if (!hasActiveProcessing()) stopPolling();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Reached after success and failure alike; without it, one failed request would block all later
  // polls. A failure is merely logged and the timer keeps running, so the next tick tries again.
  pollInFlight_ = false;
  if (failure) logError(QStringLiteral("Polling error: ") + errorText(failure));
}

// Brings the displayed damage and line items up to date once photos have finished. Both lists are
// fetched before anything is applied, so the view does not show new damage items beside old line
// items. If a fetch fails, the selected photo is selected again from scratch.
QCoro::Task<> AssessmentDetailController::refreshAfterCompletion(ImageList merged) {
  QPointer<AssessmentDetailController> self(this);
  QPointer<ProviderContainer> holders = container_;
  std::shared_ptr<AssessmentImage> shown;
  std::exception_ptr failure;
  try {
    if (const std::shared_ptr<AssessmentImage> selected = state().selectedImage) {
      // Prefers the merged list's object for the selected photo, as it carries the new status; a
      // photo missing from that list keeps its present object.
      shown = findById(merged, selected->id);
      if (!shown) shown = selected;
      const QString assessmentId = state().assessment ? state().assessment->id : assessmentId_;
      QCoro::Task<QList<std::shared_ptr<DamageItem>>> fetching = fetchSelectionDamageItems(
          shown, merged, QStringLiteral("Warning: Failed to fetch damage items for image "), true, false);
      const QList<std::shared_ptr<DamageItem>> damage = co_await std::move(fetching);
      if (!self || !holders) co_return;
      // Invalidated first, because asking for the future alone could hand back the value computed
      // before processing finished.
      holders->invalidate(assessmentLineItemsProvider(assessmentId));
      QCoro::Task<LineItemsGroupedData> reading = holders->future(assessmentLineItemsProvider(assessmentId));
      const LineItemsGroupedData lines = co_await std::move(reading);
      if (!self) co_return;
      ImageList group = locationGroupOf(*shown, merged);
      // A photo without others at its location is filtered by its own id, so the filter below
      // needs no separate case.
      if (group.size() <= 1) group = ImageList{shown};
      const QList<std::shared_ptr<LineItem>> kept = lineItemsOf(lines.allItems, group);
      apply({.selectedImage = shown, .damageItems = damage, .lineItems = kept});
      logInfo(QStringLiteral("AssessmentDetail: Successfully refreshed display data - damage items: %1, line items: %2")
                  .arg(damage.size())
                  .arg(kept.size()));
    }
    // Deferred to the next turn of the event loop, so the other holders are invalidated after this
    // refresh has published its state. With `this` as context, the call is dropped if the
    // controller is destroyed first.
    QTimer::singleShot(0, this, [this] { invalidateRelatedHolders(); });
    logInfo(QStringLiteral("AssessmentDetail: Completed refreshing assessment data after processing completion"));
  } catch (...) {
    failure = std::current_exception();
  }
  // The fallback selection needs co_await and so stands outside the handler. It is forced, since
  // the same photo is already selected and would otherwise be skipped.
  if (!failure || !self) co_return;
  logError(QStringLiteral("AssessmentDetail: Failed to refresh assessment data after completion: ") +
           errorText(failure));
  if (const std::shared_ptr<AssessmentImage> selected = state().selectedImage) {
    std::shared_ptr<AssessmentImage> again = findById(merged, selected->id);
    QCoro::Task<> selecting = selectImage(again ? again : selected, true);
    co_await std::move(selecting);
  }
}

void AssessmentDetailController::invalidateRelatedHolders() {
  // This runs from a timer callback, and an exception must not pass into Qt's event loop; a
  // failure is logged instead.
  try {
    if (!container_) return;
    container_->invalidate(allAssessmentLineItemsProvider(assessmentId_));
    container_->invalidate(allAssessmentsProvider);
    container_->invalidate(dashboardStatsProvider);
    container_->invalidate(damageTypeDistributionProvider);
  } catch (...) {
    logError(QStringLiteral("AssessmentDetail: Failed to invalidate related providers: ") +
             errorText(std::current_exception()));
  }
}

// ---------------------------------------------------------------------------------------------
// The selection

QCoro::Task<QList<std::shared_ptr<DamageItem>>> AssessmentDetailController::fetchSelectionDamageItems(
    std::shared_ptr<AssessmentImage> image, ImageList images, QString warning, bool namesLocation, bool linkImages) {
  // The container and the assessment id are copied before the first wait, so the requests belong
  // to one assessment even if the state changes meanwhile. With no assessment loaded the id stays
  // empty, and `fetchDamageItemsForImage` falls back to the photo's own.
  QPointer<ProviderContainer> holders = container_;
  const QString assessmentId = state().assessment ? state().assessment->id : QString();
  QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = detailClientOf(holders);
  const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
  const ImageList group = locationGroupOf(*image, images);
  QList<std::shared_ptr<DamageItem>> items;
  // Photos at one location are shown together, so their items are joined in group order, one
  // request after another. A photo whose request fails is logged and skipped: with three photos
  // and a failure on the second, the result holds the items of the first and third.
  if (group.size() > 1) {
    const QString label = locationLabel(*image);
    for (const auto& member : group) {
      std::exception_ptr failure;
      try {
        QCoro::Task<QList<std::shared_ptr<DamageItem>>> fetching = fetchDamageItemsForImage(client, assessmentId, member);
        QList<std::shared_ptr<DamageItem>> found = co_await std::move(fetching);
        for (auto& item : found) {
          // Points the item at the very image object of the group, so the photo can be reached
          // from the item even when the reply does not carry it.
          if (linkImages) item->assessmentImage = member;
          items.append(item);
        }
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) {
        const QString where = namesLocation ? QStringLiteral(" in location ") + quoted(label) : QString();
        logWarning(warning + member->id + where + QStringLiteral(": ") + errorText(failure));
      }
    }
    co_return items;
  }
  // For a single photo there is no partial result to save, so the failure goes to the caller.
  QCoro::Task<QList<std::shared_ptr<DamageItem>>> fetching = fetchDamageItemsForImage(client, assessmentId, image);
  items = co_await std::move(fetching);
  if (linkImages) {
    for (auto& item : items) item->assessmentImage = image;
  }
  co_return items;
}

QCoro::Task<> AssessmentDetailController::selectImage(std::shared_ptr<AssessmentImage> image, bool forceRefresh) {
  QCoro::Task<> selecting = select(std::move(image), forceRefresh, false);
  co_await std::move(selecting);
}

// Gathers damage items, line items and measurements in turn and publishes them together with the
// new selection. Until the last request is done, the state keeps showing the previous photo; a
// failure at any step discards what was gathered.
QCoro::Task<> AssessmentDetailController::select(std::shared_ptr<AssessmentImage> given, bool forceRefresh,
                                                 bool isRetry) {
  if (!given) co_return;
  // Selecting the photo that is already selected does nothing unless forced. Callers that want its
  // data fetched again must pass `forceRefresh`.
  if (!forceRefresh && state().selectedImage && state().selectedImage->id == given->id) co_return;
  QPointer<AssessmentDetailController> self(this);
  QPointer<ProviderContainer> holders = container_;
  // Looks for the state's own object with this id, as the caller may hold an older one; a photo
  // not in the list is used as given.
  std::shared_ptr<AssessmentImage> image = findById(state().images, given->id);
  if (!image) image = given;
  std::exception_ptr failure;
  QList<std::shared_ptr<DamageItem>> damage;
  QList<std::shared_ptr<LineItem>> lines;
  QList<std::shared_ptr<ImageMeasurementResult>> measurements;
  try {
    // A fixed copy of the list, so damage items and line items are gathered for the same location
    // group even if a poll replaces the photos during a wait.
    const ImageList images = state().images;
    QCoro::Task<QList<std::shared_ptr<DamageItem>>> fetching = fetchSelectionDamageItems(
        image, images, QStringLiteral("Warning: Failed to fetch damage items for image "), true, true);
    damage = co_await std::move(fetching);
    if (!self || !holders) co_return;
    // Without a loaded assessment the line items stay empty, but damage items and measurements are
    // still fetched.
    if (const std::shared_ptr<Assessment> assessment = state().assessment) {
      logInfo(QStringLiteral("🔍 selectImage: Fetching all line items via shared provider"));
      QCoro::Task<LineItemsGroupedData> reading = holders->refresh(assessmentLineItemsProvider(assessment->id));
      const LineItemsGroupedData all = co_await std::move(reading);
      if (!self) co_return;
      logInfo(QStringLiteral("🔍 selectImage: Got %1 total items").arg(all.allItems.size()));
      const ImageList group = locationGroupOf(*image, images);
      if (group.size() > 1) {
        lines = lineItemsOf(all.allItems, group);
        logInfo(QStringLiteral("🔍 selectImage: Filtered to %1 items for location ").arg(lines.size()) +
                quoted(locationLabel(*image)));
      } else {
        lines = lineItemsOf(all.allItems, ImageList{image});
        logInfo(QStringLiteral("🔍 selectImage: Filtered to %1 items for image ").arg(lines.size()) + image->id);
      }
      // Items tied to neither photo nor file concern the whole assessment and follow the photo's
      // own items for any selection. For example, from item A on this photo, item B on a file and
      // item C on neither, the list becomes A, C.
      QList<std::shared_ptr<LineItem>> assessmentLevel;
      for (const auto& item : all.allItems) {
        if (item && isAssessmentLevel(*item)) assessmentLevel.append(item);
      }
      if (!assessmentLevel.isEmpty()) {
        logInfo(QStringLiteral("🔍 selectImage: Adding %1 assessment-level items").arg(assessmentLevel.size()));
        lines += assessmentLevel;
      }
    }
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = detailClientOf(holders);
    const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
    if (!self) co_return;
    ImageMeasurementResultsApi results(client);
    QCoro::Task<QList<ImageMeasurementResult>> listing = results.listForAssessmentImage(image->id);
    measurements = shared(co_await std::move(listing));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    report(failure);
    if (isExpiredToken(failure) && !isRetry) {
      logWarning(QStringLiteral("Token expired in selectImage, retrying once..."));
      // Passes on `given` rather than the image found above, so the second attempt looks the photo
      // up again in the state as it is by then.
      QCoro::Task<> retrying = select(given, forceRefresh, true);
      co_await std::move(retrying);
      co_return;
    }
    // The selection still moves to the requested photo, so the error appears in the context of
    // what the user chose.
    apply({.selectedImage = given, .error = std::optional<QString>(errorText(failure))});
    co_return;
  }
  // The selected damage item is cleared because it came from the list being replaced.
  apply({.selectedImage = image,
         .damageItems = damage,
         .selectedDamageItem = std::shared_ptr<DamageItem>(),
         .lineItems = lines,
         .measurements = measurements});
}

void AssessmentDetailController::selectDamageItem(std::shared_ptr<DamageItem> item) {
  apply({.selectedDamageItem = std::move(item)});
}

// Sends the changes and drops the service's reply, so on success the state stays as it was;
// `refreshDamageItems` is what fetches the new values. A failure goes into the state's error and
// is not thrown, and a null item takes that same path.
QCoro::Task<> AssessmentDetailController::updateDamageItem(std::shared_ptr<DamageItem> item, Json changes) {
  QPointer<AssessmentDetailController> self(this);
  std::exception_ptr failure;
  try {
    if (!item) throw ArgumentError(QStringLiteral("No damage item to update"));
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = detailClientOf(container_);
    const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
    DamageItemsApi api(client);
    QCoro::Task<DamageItem> updating = api.update(item->id, std::move(changes));
    co_await std::move(updating);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || !self) co_return;
  report(failure);
  apply({.error = std::optional<QString>(errorText(failure))});
}

// Replaces just the damage items of the selected photo, leaving line items and measurements alone.
// A failure is logged and the present list stays, without an error in the state.
QCoro::Task<> AssessmentDetailController::refreshDamageItems() {
  const std::shared_ptr<AssessmentImage> selected = state().selectedImage;
  if (!selected) co_return;
  QPointer<AssessmentDetailController> self(this);
  std::exception_ptr failure;
  QList<std::shared_ptr<DamageItem>> damage;
  try {
    QCoro::Task<QList<std::shared_ptr<DamageItem>>> fetching = fetchSelectionDamageItems(
        selected, state().images, QStringLiteral("Warning: Failed to refresh damage items for image "), false, true);
    damage = co_await std::move(fetching);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    logWarning(QStringLiteral("Failed to refresh damage items: ") + errorText(failure));
    co_return;
  }
  apply({.damageItems = damage});
}

// Swaps in the given objects for photos with the same id. Order and number of photos stay the
// same, and a given photo whose id is not in the list is not added.
void AssessmentDetailController::updateImagesMetadata(const QList<std::shared_ptr<AssessmentImage>>& images) {
  if (images.isEmpty()) return;
  ImageList next = state().images;
  for (auto& current : next) {
    if (const std::shared_ptr<AssessmentImage> replacement = findById(images, current->id)) current = replacement;
  }
  std::shared_ptr<AssessmentImage> selected = state().selectedImage;
  // The selection holds its own pointer, so it is swapped as well; otherwise it would go on
  // showing the old object while the list shows the new one.
  if (selected) {
    if (const std::shared_ptr<AssessmentImage> replacement = findById(images, selected->id)) selected = replacement;
  }
  apply({.images = next, .selectedImage = selected});
}

QCoro::Task<> AssessmentDetailController::deleteImage(std::shared_ptr<AssessmentImage> image) {
  QPointer<AssessmentDetailController> self(this);
  apply({.isLoading = true});
  // Taken before the wait, since the selection can change while the deletion runs.
  const bool wasSelected = state().selectedImage && image && state().selectedImage->id == image->id;
  std::exception_ptr failure;
  try {
    if (!image) throw ArgumentError(QStringLiteral("No image to delete"));
    const std::shared_ptr<Assessment> assessment = state().assessment;
    // The service needs a list to work on; this one stands in when no assessment is loaded. It and
    // the assessment pointer live in this coroutine's frame, so the address passed stays valid for
    // the whole wait.
    QList<std::shared_ptr<AssessmentImage>> scratch;
    AssessmentImageUploadService uploads;
    QCoro::Task<> deleting = uploads.deleteImage(assessment ? &assessment->images : &scratch, image);
    co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  // With the controller gone there is no state to update, but the caller must still learn of the
  // failure.
  if (!self) {
    if (failure) std::rethrow_exception(failure);
    co_return;
  }
  if (failure) {
    report(failure);
    apply({.isLoading = false, .error = std::optional<QString>(errorText(failure))});
    // The failure is both put into the state and thrown, so a caller must be ready to catch it.
    std::rethrow_exception(failure);
  }
  // Built from the state as it is after the wait, so photos that were added meanwhile are kept.
  ImageList remaining;
  for (const auto& other : state().images) {
    if (other->id != image->id) remaining.append(other);
  }
  if (!wasSelected) {
    apply({.images = remaining, .isLoading = false, .error = std::optional<QString>()});
    co_return;
  }
  // Cleared before the next photo is fetched, so the deleted photo and its items are not on
  // display during that time.
  apply({.images = remaining,
         .selectedImage = std::shared_ptr<AssessmentImage>(),
         .damageItems = QList<std::shared_ptr<DamageItem>>(),
         .selectedDamageItem = std::shared_ptr<DamageItem>(),
         .lineItems = QList<std::shared_ptr<LineItem>>(),
         .isLoading = false,
         .error = std::optional<QString>()});
  if (remaining.isEmpty()) {
    logInfo(QStringLiteral("AssessmentDetail: No images remaining after deletion"));
    co_return;
  }
  // Needs no force: the selection was just cleared, so the same-photo test in `select` cannot stop
  // it.
  QCoro::Task<> selecting = selectImage(remaining.first());
  co_await std::move(selecting);
}

// Gives an empty list when no assessment is loaded and also when reading fails, so an empty result
// does not prove that there are no line items. Members are read before the wait and not after it,
// which is why no check of the controller follows.
QCoro::Task<QList<std::shared_ptr<LineItem>>> AssessmentDetailController::getAllLineItems() {
  const std::shared_ptr<Assessment> assessment = state().assessment;
  if (!assessment) co_return QList<std::shared_ptr<LineItem>>();
  QPointer<ProviderContainer> holders = container_;
  const QString id = assessment->id;
  logInfo(QStringLiteral("🔍 getAllLineItems: Fetching all line items for assessment ") + id);
  std::exception_ptr failure;
  QList<std::shared_ptr<LineItem>> items;
  try {
    if (!holders) throw StateError(QStringLiteral("The workspace's holders are gone"));
    QCoro::Task<LineItemsGroupedData> reading = holders->future(assessmentLineItemsProvider(id));
    items = (co_await std::move(reading)).allItems;
    logInfo(QStringLiteral("🔍 getAllLineItems: Got %1 total items").arg(items.size()));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("Error getting all line items: ") + errorText(failure));
    co_return QList<std::shared_ptr<LineItem>>();
  }
  co_return QList<std::shared_ptr<LineItem>>(items);
}

// ---------------------------------------------------------------------------------------------
// Uploads

bool AssessmentDetailController::wouldExceedBasicAssessmentImageLimit(const Assessment& assessment, int toAdd) const {
  // An upload counts as long as its entry is in the pending list, whatever its phase. With 3
  // photos and 2 pending entries, `current` is 5 before the new files are added.
  const int current = static_cast<int>(state().images.size() + state().pendingUploads.size());
  return exceedsBasicAssessmentImageLimit(assessment, current, toAdd);
}

QCoro::Task<> AssessmentDetailController::pickAndUploadImages(Assessment assessment,
                                                              std::shared_ptr<AssessmentUploadView> view,
                                                              UploadMetadata metadata) {
  QPointer<AssessmentDetailController> self(this);
  std::optional<QList<PickedFile>> picked;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::optional<QList<PickedFile>>> picking =
        FilePickerLock::pickFiles(FileTypeFilter::image, std::nullopt, true, true);
    picked = co_await std::move(picking);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logWarning(QStringLiteral("FilePicker failed: ") + errorText(failure));
    // Reset so that the check after the second attempt sees that attempt's failure alone. The
    // second attempt stands outside the first handler because it has to be awaited.
    failure = nullptr;
    try {
      QCoro::Task<std::optional<QList<PickedFile>>> picking =
          FilePickerLock::pickFiles(FileTypeFilter::image, std::nullopt, true, false);
      picked = co_await std::move(picking);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      logError(QStringLiteral("FilePicker fallback failed: ") + errorText(failure));
      co_return;
    }
  }
  // No value or an empty list means nothing was picked, which ends quietly without a message.
  if (!self || !picked || picked->isEmpty()) co_return;
  const QList<PickedFile> files = *picked;
  // Judged for the whole batch before any entry is created: if the files together go over the
  // limit, none is uploaded. The validation below is all or nothing in the same way.
  if (wouldExceedBasicAssessmentImageLimit(assessment, static_cast<int>(files.size()))) {
    if (view && view->isShown()) {
      QCoro::Task<> showing = view->showImageLimitDialog();
      co_await std::move(showing);
    }
    co_return;
  }
  const ValidationResult validation = FileValidationHelper::validateFiles(files);
  if (!validation.isValid) {
    // `value(0)` yields an empty string when the error list is empty, where indexing would not be
    // allowed.
    const QString first = validation.errors.value(0);
    logError(QStringLiteral("File validation failed: ") + first);
    if (view && view->isShown()) view->showError(first);
    co_return;
  }
  QList<PendingImageUpload> uploads;
  for (const PickedFile& file : files) uploads.append(PendingImageUpload::create(file));
  // All entries are added before the first upload starts, so the whole batch is visible at once.
  // The order is also required, since `processFileUpload` finds its file by looking the id up in
  // the state.
  addPendingUploads(uploads);
  for (const PendingImageUpload& upload : uploads) {
    // Files are uploaded one after another. A failed one is recorded in its entry and not thrown,
    // so the rest still follow; the analysis of a stored photo runs on its own and does not hold
    // up the next file.
    QCoro::Task<> uploading = processFileUpload(assessment, upload.id, metadata);
    co_await std::move(uploading);
    if (!self) co_return;
  }
}

// The upload must already have been added through `addPendingUploads`. Just its id is passed on,
// and an id without an entry ends without uploading.
QCoro::Task<> AssessmentDetailController::processDroppedFileUpload(Assessment assessment, PendingImageUpload upload) {
  QCoro::Task<> uploading = processFileUpload(std::move(assessment), upload.id, {});
  co_await std::move(uploading);
}

void AssessmentDetailController::addPendingUploads(const QList<PendingImageUpload>& uploads) {
  if (uploads.isEmpty()) return;
  apply({.pendingUploads = state().pendingUploads + uploads});
}

QCoro::Task<> AssessmentDetailController::retryPendingUpload(Assessment assessment, QString pendingUploadId) {
  bool found = false;
  for (const auto& upload : state().pendingUploads) found = found || upload.id == pendingUploadId;
  // Reaches the caller when the task is awaited. It comes before the phase change, so an unknown
  // id leaves the state untouched.
  if (!found) throw StateError(QStringLiteral("Pending upload not found"));
  updatePendingUpload(pendingUploadId, ImageUploadPhase::uploading);
  QCoro::Task<> uploading = processFileUpload(std::move(assessment), pendingUploadId, {});
  co_await std::move(uploading);
}

// Uploads the file of one pending entry and moves that entry through its phases. Failures end in
// the entry's error phase rather than being thrown, which lets callers go on to the next file and
// lets the user retry this one.
QCoro::Task<> AssessmentDetailController::processFileUpload(Assessment assessment, QString uploadId,
                                                            UploadMetadata metadata) {
  QPointer<AssessmentDetailController> self(this);
  QPointer<ProviderContainer> holders = container_;
  std::optional<PendingImageUpload> entry;
  for (const auto& upload : state().pendingUploads) {
    if (upload.id == uploadId) entry = upload;
  }
  if (!entry) co_return;
  // Copied out of the entry, so the file stays available even if the entry is removed during a
  // wait.
  const PickedFile file = entry->file;
  std::exception_ptr failure;
  try {
    if (!holders) throw StateError(QStringLiteral("The workspace's holders are gone"));
    const AsyncValue<std::shared_ptr<User>> session = holders->read(authControllerProvider);
    const std::shared_ptr<User>* user = session.valueOrNull();
    if (!user || !*user) {
      updatePendingUpload(uploadId, ImageUploadPhase::error, QStringLiteral("Not authenticated"));
      co_return;
    }
    // The token itself is not used here. Awaiting it makes a failure to obtain one end in the
    // handler below, before the file is sent.
    QCoro::Task<QString> token = holders->notifier(authControllerProvider).getAccessToken();
    co_await std::move(token);
    if (!self) co_return;
    Json fields = Json::object();
    if (const auto name = given(metadata.name)) fields["name"] = name->toStdString();
    if (const auto description = given(metadata.description)) fields["description"] = description->toStdString();
    if (const auto location = given(metadata.location)) fields["location"] = location->toStdString();
    AssessmentImageUploadService uploads;
    // One file per call, so the first photo returned is taken as this file's.
    QCoro::Task<QList<std::shared_ptr<AssessmentImage>>> storing = uploads.uploadImages(assessment.id, fields, {file});
    const QList<std::shared_ptr<AssessmentImage>> created = co_await std::move(storing);
    if (!self) co_return;
    if (created.isEmpty()) {
      updatePendingUpload(uploadId, ImageUploadPhase::error, QStringLiteral("Upload returned no images"));
      co_return;
    }
    updatePendingUpload(uploadId, ImageUploadPhase::analyzing, std::nullopt, created.first());
    // Must come after the phase is set to analyzing. The coroutine runs at once up to its first
    // wait, and for a file without bytes it marks the entry completed straight away; in the other
    // order that phase would be overwritten.
    spawn(runBackgroundAnalysis(assessment, uploadId, created.first(), metadata));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || !self) co_return;
  logError(QStringLiteral("Upload failed for ") + file.name + QStringLiteral(": ") + errorText(failure));
  updatePendingUpload(uploadId, ImageUploadPhase::error, errorText(failure));
}

// Fills in texts for a photo that is already stored. The arguments are taken by value because the
// coroutine outlives the call that started it. Whatever the outcome, the entry is completed while
// the controller exists, and its removal is scheduled.
QCoro::Task<> AssessmentDetailController::runBackgroundAnalysis(Assessment assessment, QString uploadId,
                                                                std::shared_ptr<AssessmentImage> created,
                                                                UploadMetadata metadata) {
  QPointer<AssessmentDetailController> self(this);
  QPointer<ProviderContainer> holders = container_;
  // The bytes are copied from the entry, since the entry may be gone before the analysis ends.
  std::optional<QByteArray> bytes;
  QString fileName;
  for (const auto& upload : state().pendingUploads) {
    if (upload.id == uploadId) {
      bytes = upload.file.bytes;
      fileName = upload.file.name;
    }
  }
  // Without the bytes there is nothing to analyze, and the photo is already stored, so the entry
  // is simply completed.
  if (!bytes) {
    updatePendingUpload(uploadId, ImageUploadPhase::completed);
    schedulePendingRemoval(uploadId);
    co_return;
  }
  std::exception_ptr failure;
  try {
    if (!holders) throw StateError(QStringLiteral("The workspace's holders are gone"));
    auto access = std::make_shared<ContainerAIServiceAccess>(*holders);
    QCoro::Task<ImageMetadataService> building = ImageMetadataService::forCurrentUser(access, ImageAnalysisTools::standard());
    const ImageMetadataService service = co_await std::move(building);
    // The assessment's own property comes first; its event's property is used if there is none,
    // and with neither the pointer stays null.
    std::shared_ptr<const Property> property = assessment.property;
    if (!property && assessment.event) property = assessment.event->property;
    QCoro::Task<ImageMetadata> generating =
        service.generateImageMetadata(*bytes, assessment, metadata.description, metadata.location, metadata.name, property);
    const ImageMetadata generated = co_await std::move(generating);
    Json fields = Json::object();
    // What the user typed wins over generated text. If the user gave a name but no location, and
    // all three texts were generated, description and location are sent and the name is left out;
    // authenticity is sent in any case.
    if (generated.wasNameGenerated && !given(metadata.name)) fields["name"] = generated.name.toStdString();
    if (generated.wasDescriptionGenerated && !given(metadata.description)) {
      fields["description"] = generated.description.toStdString();
    }
    if (generated.wasLocationGenerated && !given(metadata.location)) fields["location"] = generated.location.toStdString();
    fields["authenticity"] = generated.authenticity;
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = detailClientOf(holders);
    const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
    AssessmentImagesApi api(client);
    QCoro::Task<AssessmentImage> updating = api.update(created->id, fields);
    const AssessmentImage updated = co_await std::move(updating);
    // Changes the shared object in place, so the pending entry, which holds the same pointer, sees
    // the new texts too. From the analysis up to here nothing of the controller is used, so the
    // service is updated even if the controller has been destroyed.
    created->updateFromJson(updated.toJson());
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // A failed analysis costs the generated texts, not the photo, so the upload still counts as
  // completed.
  if (failure) logWarning(QStringLiteral("AI analysis failed for ") + fileName + QStringLiteral(": ") + errorText(failure));
  updatePendingUpload(uploadId, ImageUploadPhase::completed, std::nullopt, created);
  schedulePendingRemoval(uploadId);
}

// An id that is no longer in the list changes no entry, so a late result for a removed upload is
// harmless to the others.
void AssessmentDetailController::updatePendingUpload(const QString& id, ImageUploadPhase phase,
                                                     std::optional<QString> error,
                                                     std::shared_ptr<AssessmentImage> result) {
  QList<PendingImageUpload> uploads = state().pendingUploads;
  for (auto& upload : uploads) {
    if (upload.id == id) upload = upload.copyWith(phase, error, result);
  }
  apply({.pendingUploads = uploads});
}

void AssessmentDetailController::schedulePendingRemoval(const QString& id) {
  // The delay leaves the completed entry on display for a moment. The id is captured by value, as
  // the reference may not last that long, and `this` as context cancels the call if the controller
  // goes away.
  QTimer::singleShot(timings_.removalDelay, this, [this, id] { removePendingUpload(id); });
}

void AssessmentDetailController::removePendingUpload(const QString& id) {
  std::shared_ptr<AssessmentImage> result;
  QList<PendingImageUpload> kept;
  for (const auto& upload : state().pendingUploads) {
    if (upload.id == id) {
      result = upload.result;
    } else {
      kept.append(upload);
    }
  }
  // Without a result there is no photo to add. With one, its id may already be in the list, for
  // example because a poll has fetched it meanwhile; adding it again would show the photo twice.
  if (!result || findById(state().images, result->id)) {
    apply({.pendingUploads = kept});
    return;
  }
  // Adding the photo and dropping the entry in one change keeps the photo from vanishing or
  // appearing twice in between.
  apply({.images = state().images + ImageList{result}, .pendingUploads = kept});
  if (!state().selectedImage) spawn(selectImage(result));
}

void AssessmentDetailController::addUploadedImages(const QList<std::shared_ptr<AssessmentImage>>& images) {
  if (images.isEmpty()) return;
  const bool nothingSelected = !state().selectedImage;
  if (!nothingSelected) {
    apply({.images = state().images + images});
    return;
  }
  apply({.images = state().images + images, .selectedImage = images.first()});
  // The line above has already made this photo the selected one, so without force `select` would
  // return before fetching its items. With a selection in place, the earlier branch just adds the
  // photos and leaves the selection alone.
  spawn(selectImage(images.first(), true));
}

// ---------------------------------------------------------------------------------------------
// Holders

const SettableProvider<AssessmentDetailTimings> assessmentDetailTimingsProvider(
    QStringLiteral("assessmentDetailTimingsProvider"), [](Ref&) { return AssessmentDetailTimings{}; },
    Lifetime::KeepAlive);

const StateControllerProviderFamily<AssessmentDetailController, QString> assessmentDetailControllerProvider(
    QStringLiteral("assessmentDetailControllerProvider"), [](Ref& ref, const QString& id) {
      ref.markUserScoped();
      // Read once when the controller is built; a later change of the timings applies to
      // controllers created after it.
      const AssessmentDetailTimings timings = ref.read(assessmentDetailTimingsProvider);
      return std::make_unique<AssessmentDetailController>(ref.container(), id, timings);
    });

namespace {

// What the grouped damage items depend on: the assessment and each photo's id and key texts.
struct ImagesSignature {
  QString assessmentId;
  // Id, location, name and description, the same fields `damageKeyOf` draws on. If the key ever
  // uses another field, it belongs here too, or the groups will not be rebuilt when it changes.
  QList<std::tuple<QString, std::optional<QString>, std::optional<QString>, std::optional<QString>>> images;
  // Order counts in this comparison. That suits the grouped value, whose groups follow the order
  // of the photos.
  bool operator==(const ImagesSignature&) const = default;
};

ImagesSignature signatureOf(const AssessmentDetailState& state) {
  ImagesSignature signature;
  if (state.assessment) signature.assessmentId = state.assessment->id;
  for (const auto& image : state.images) {
    if (image) signature.images.append({image->id, image->location, image->name, image->description});
  }
  return signature;
}

// Picks the heading under which a photo's damage items are grouped, from the most to the least
// telling text. A photo at "Roof" named "Front" gives "Roof"; with an empty location it gives
// "Front"; with none of the texts set, the id keeps it apart.
QString damageKeyOf(const AssessmentImage& image) {
  if (image.location && !image.location->isEmpty()) return *image.location;
  if (image.name) return *image.name;
  if (image.description) return *image.description;
  return image.id;
}

}  // namespace

const FutureProviderFamily<DamageItemsByKey, QString> allAssessmentDamageItemsProvider(
    QStringLiteral("allAssessmentDamageItemsProvider"), [](Ref& ref, const QString& id) -> QCoro::Task<DamageItemsByKey> {
      ref.markUserScoped();
      // The parameter is a reference and may not outlive the first wait, so the coroutine keeps
      // its own copy.
      const QString assessmentId = id;
      ProviderContainer& container = ref.container();
      const auto member = assessmentDetailControllerProvider(assessmentId);
      // A watch of the workspace state that recomputes only when what the value depends on changes.
      auto last = std::make_shared<ImagesSignature>();
      auto context = std::make_shared<QObject>();
      Ref* self = &ref;
      // The listener compares a new state with the signature this run was built from. Changes of
      // selection, uploads or loading flags leave the signature equal and cause no new requests.
      auto hold = std::make_shared<ProviderSubscription>(container.listen(
          member, context.get(), [self, last](const AssessmentDetailState& state) {
            if (signatureOf(state) != *last) self->invalidateSelf();
          }));
      // The captures keep the subscription and its context object alive until this run is
      // disposed. Releasing it then ends the watch, so the raw `self` pointer in the listener is
      // not used afterwards.
      ref.onDispose([hold, context] { hold->release(); });
      // The state is copied and its signature recorded before the first wait, so a change during
      // the requests is noticed against the very photos being fetched.
      const AssessmentDetailState state = container.read(member);
      *last = signatureOf(state);
      QPointer<ProviderContainer> holders(&container);
      QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = detailClientOf(holders);
      const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
      DamageItemsByKey grouped;
      for (const auto& image : state.images) {
        std::exception_ptr failure;
        QList<std::shared_ptr<DamageItem>> items;
        try {
          QCoro::Task<QList<std::shared_ptr<DamageItem>>> fetching = fetchDamageItemsForImage(client, assessmentId, image);
          items = co_await std::move(fetching);
        } catch (...) {
          failure = std::current_exception();
        }
        if (failure) {
          logError(QStringLiteral("Error fetching damage items for image ") + image->id + QStringLiteral(": ") +
                   errorText(failure));
          // A photo whose items cannot be fetched is left out, and the other photos still make up
          // the result.
          continue;
        }
        // A photo without damage creates no group, so the result holds no empty ones.
        if (items.isEmpty()) continue;
        const QString key = damageKeyOf(*image);
        // A search through a list, not a sorted map, keeps the groups in order of first
        // appearance. Photos keyed Roof, Wall, Roof with 2, 1 and 3 items give Roof with 5 and
        // then Wall with 1.
        auto found = std::find_if(grouped.begin(), grouped.end(), [&](const auto& entry) { return entry.first == key; });
        if (found == grouped.end()) {
          grouped.append({key, items});
        } else {
          found->second += items;
        }
      }
      co_return grouped;
    });

// Reads through the controller once and does not watch it, so the value is computed again when
// something invalidates it, as `invalidateRelatedHolders` does after processing. While no
// assessment is loaded, or when reading fails, the value is an empty list and not an error.
const FutureProviderFamily<QList<std::shared_ptr<LineItem>>, QString> allAssessmentLineItemsProvider(
    QStringLiteral("allAssessmentLineItemsProvider"),
    [](Ref& ref, const QString& id) -> QCoro::Task<QList<std::shared_ptr<LineItem>>> {
      ref.markUserScoped();
      AssessmentDetailController& controller = ref.container().notifier(assessmentDetailControllerProvider(id));
      QCoro::Task<QList<std::shared_ptr<LineItem>>> reading = controller.getAllLineItems();
      co_return co_await std::move(reading);
    });

}  // namespace kestrova
