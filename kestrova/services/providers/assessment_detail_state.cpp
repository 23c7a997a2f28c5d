/*
 * Supplies the value logic behind an open photo assessment: copying state with selected fields
 * changed, tracking each photo's processing status and folding a fresh listing into the photos on
 * screen. A status map built by fromImages is the baseline that compareStatuses checks a later
 * listing against, so the comparison has to run before the baseline is replaced from that same
 * listing. The copy functions leave their source untouched, whereas the merge writes into the
 * fetched records it is handed.
 */
#include "kestrova/services/providers/assessment_detail_state.h"

#include <QUuid>

namespace kestrova {

using brenk::AssessmentImage;
using brenk::ProcessingStatus;

PendingImageUpload PendingImageUpload::create(brenk::PickedFile file) {
  PendingImageUpload upload;
  upload.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  upload.file = std::move(file);
  return upload;
}

// Omitted arguments mean "keep", so this method cannot clear an error text or a result: an upload
// moved from error back to uploading still carries its old text.
PendingImageUpload PendingImageUpload::copyWith(ImageUploadPhase newPhase, std::optional<QString> newError,
                                                std::shared_ptr<AssessmentImage> newResult) const {
  PendingImageUpload copy = *this;
  copy.phase = newPhase;
  if (newError) copy.errorMessage = std::move(newError);
  if (newResult) copy.result = std::move(newResult);
  return copy;
}

// index_ holds each id's position in entries_, which stays valid because entries are never removed
// or reordered. Inserting a, b and then a again leaves a at position 0 with the new status.
void ProcessingStatusMap::insert(const QString& imageId, ProcessingStatus status) {
  const auto found = index_.constFind(imageId);
  if (found != index_.constEnd()) {
    entries_[*found].second = status;
    return;
  }
  // The size is read before the append, when it equals the position the new entry is about to
  // take.
  index_.insert(imageId, static_cast<int>(entries_.size()));
  entries_.append({imageId, status});
}

std::optional<ProcessingStatus> ProcessingStatusMap::value(const QString& imageId) const {
  const auto found = index_.constFind(imageId);
  if (found == index_.constEnd()) return std::nullopt;
  return entries_[*found].second;
}

ProcessingStatusMap ProcessingStatusMap::fromImages(const QList<std::shared_ptr<AssessmentImage>>& images) {
  ProcessingStatusMap map;
  for (const auto& image : images) {
    if (image && image->status) map.insert(image->id, *image->status);
  }
  return map;
}

bool isActiveProcessingStatus(ProcessingStatus status) {
  return status == ProcessingStatus::queued || status == ProcessingStatus::inProgress ||
         status == ProcessingStatus::inPreProcessing;
}

AssessmentDetailState AssessmentDetailState::copyWith(Changes changes) const {
  AssessmentDetailState next = *this;
  // The outer optional only says whether the field was given. The inner value may itself be null,
  // which is how a selection is cleared instead of kept.
  if (changes.assessment) next.assessment = std::move(*changes.assessment);
  if (changes.images) next.images = std::move(*changes.images);
  if (changes.selectedImage) next.selectedImage = std::move(*changes.selectedImage);
  if (changes.damageItems) next.damageItems = std::move(*changes.damageItems);
  if (changes.selectedDamageItem) next.selectedDamageItem = std::move(*changes.selectedDamageItem);
  if (changes.lineItems) next.lineItems = std::move(*changes.lineItems);
  if (changes.measurements) next.measurements = std::move(*changes.measurements);
  if (changes.processingStatus) next.processingStatus = std::move(*changes.processingStatus);
  if (changes.isLoading) next.isLoading = *changes.isLoading;
  if (changes.error) next.error = std::move(*changes.error);
  if (changes.errorFromLoad) next.errorFromLoad = *changes.errorFromLoad;
  if (changes.pendingUploads) next.pendingUploads = std::move(*changes.pendingUploads);
  return next;
}

bool AssessmentDetailState::hasActiveProcessing() const {
  for (const auto& entry : processingStatus.entries()) {
    if (isActiveProcessingStatus(entry.second)) return true;
  }
  return false;
}

StatusComparison compareStatuses(const ProcessingStatusMap& previous,
                                 const QList<std::shared_ptr<AssessmentImage>>& fetched) {
  StatusComparison result;
  for (const auto& image : fetched) {
    if (!image || !image->status) continue;
    const ProcessingStatus current = *image->status;
    const std::optional<ProcessingStatus> before = previous.value(image->id);
    // An empty optional never equals a status, so a photo missing from the previous map passes
    // this test and counts as changed. Photos that vanished from the listing are not looked at.
    if (before == current) continue;
    result.changed = true;
    // Going from queued to succeeded is a completion, while queued to inProgress only sets the
    // changed flag. So does a photo first seen as succeeded, since it has no earlier active
    // status.
    if (before && isActiveProcessingStatus(*before) &&
        (current == ProcessingStatus::succeeded || current == ProcessingStatus::errored)) {
      result.completed.append({image->id, *before, current});
    }
  }
  return result;
}

QList<std::shared_ptr<AssessmentImage>> mergeImagesPreservingMetadata(
    const QList<std::shared_ptr<AssessmentImage>>& current, const QList<std::shared_ptr<AssessmentImage>>& fetched) {
  // The raw pointers are borrowed from the records in current, which keeps them alive for the
  // whole call.
  QHash<QString, const AssessmentImage*> shown;
  shown.reserve(current.size());
  for (const auto& image : current) {
    if (image) shown.insert(image->id, image.get());
  }
  QList<std::shared_ptr<AssessmentImage>> merged;
  merged.reserve(fetched.size());
  for (const auto& image : fetched) {
    const AssessmentImage* mine = image ? shown.value(image->id, nullptr) : nullptr;
    if (mine) {
      // The shown values win even when they are absent, so a name cleared on screen does not
      // return from the service.
      image->location = mine->location;
      image->name = mine->name;
      image->description = mine->description;
    }
    merged.append(image);
  }
  return merged;
}

QString locationLabel(const AssessmentImage& image) { return image.location.value_or(QString()).trimmed(); }

QList<std::shared_ptr<AssessmentImage>> locationGroupOf(const AssessmentImage& image,
                                                        const QList<std::shared_ptr<AssessmentImage>>& images) {
  QList<std::shared_ptr<AssessmentImage>> group;
  const QString label = locationLabel(image);
  // Without this exit, every photo lacking a location would match the others and form one large
  // group.
  if (label.isEmpty()) return group;
  for (const auto& other : images) {
    if (other && locationLabel(*other) == label) group.append(other);
  }
  return group;
}

}  // namespace kestrova
