#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/damage_item.h"
#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/measurement_result.h"
#include "brenk_common/services/picked_file.h"

namespace kestrova {

// Where one photo upload stands, in this order.
enum class ImageUploadPhase { uploading, analyzing, completed, error };

// One photo upload in progress; replaced as a whole on every change.
struct PendingImageUpload {
  QString id;  // a random version-4 UUID
  brenk::PickedFile file;
  ImageUploadPhase phase = ImageUploadPhase::uploading;
  std::optional<QString> errorMessage;               // why it failed (phase error)
  std::shared_ptr<brenk::AssessmentImage> result;    // the image record the upload created

  // A new upload of the file: a fresh id, phase uploading.
  static PendingImageUpload create(brenk::PickedFile file);
  // A copy in the new phase; the error text and the result change only when given.
  PendingImageUpload copyWith(ImageUploadPhase newPhase, std::optional<QString> newError = std::nullopt,
                              std::shared_ptr<brenk::AssessmentImage> newResult = nullptr) const;
};

// The last known processing status of each photo that carries one, in insertion order.
class ProcessingStatusMap {
 public:
  // Replaces the status of a known id in place, else appends it.
  void insert(const QString& imageId, brenk::ProcessingStatus status);
  std::optional<brenk::ProcessingStatus> value(const QString& imageId) const;
  const QList<std::pair<QString, brenk::ProcessingStatus>>& entries() const { return entries_; }
  int size() const { return static_cast<int>(entries_.size()); }
  bool isEmpty() const { return entries_.isEmpty(); }
  bool operator==(const ProcessingStatusMap& other) const { return entries_ == other.entries_; }

  // The photos' statuses in their order; photos without a status have no entry.
  static ProcessingStatusMap fromImages(const QList<std::shared_ptr<brenk::AssessmentImage>>& images);

 private:
  QList<std::pair<QString, brenk::ProcessingStatus>> entries_;
  QHash<QString, int> index_;
};

// QUEUED, IN_PROGRESS and IN_PREPROCESSING: the service's pipeline still works on the photo.
bool isActiveProcessingStatus(brenk::ProcessingStatus status);

// What an open photo assessment shows. Immutable: every change is a copy (copyWith). Records are
// shared: a view that changes a field of one changes it for every holder.
struct AssessmentDetailState {
  std::shared_ptr<brenk::Assessment> assessment;                 // as last loaded
  QList<std::shared_ptr<brenk::AssessmentImage>> images;         // service order; uploads appended
  std::shared_ptr<brenk::AssessmentImage> selectedImage;
  QList<std::shared_ptr<brenk::DamageItem>> damageItems;         // of the selection (image or location group)
  std::shared_ptr<brenk::DamageItem> selectedDamageItem;
  QList<std::shared_ptr<brenk::LineItem>> lineItems;             // of the selection, assessment-level ones last
  QList<std::shared_ptr<brenk::ImageMeasurementResult>> measurements;  // of the selected image
  ProcessingStatusMap processingStatus;
  bool isLoading = false;      // a load or an image deletion runs
  std::optional<QString> error;  // text of the last failure
  bool errorFromLoad = false;    // `error` came from a failed load (not from a later operation)
  QList<PendingImageUpload> pendingUploads;  // in start order

  // The fields a copy changes: a field left empty keeps its value. The three nullable fields
  // take a nested optional: {nullptr} (or {std::nullopt} for `error`) clears them.
  struct Changes {
    std::optional<std::shared_ptr<brenk::Assessment>> assessment = std::nullopt;
    std::optional<QList<std::shared_ptr<brenk::AssessmentImage>>> images = std::nullopt;
    std::optional<std::shared_ptr<brenk::AssessmentImage>> selectedImage = std::nullopt;
    std::optional<QList<std::shared_ptr<brenk::DamageItem>>> damageItems = std::nullopt;
    std::optional<std::shared_ptr<brenk::DamageItem>> selectedDamageItem = std::nullopt;
    std::optional<QList<std::shared_ptr<brenk::LineItem>>> lineItems = std::nullopt;
    std::optional<QList<std::shared_ptr<brenk::ImageMeasurementResult>>> measurements = std::nullopt;
    std::optional<ProcessingStatusMap> processingStatus = std::nullopt;
    std::optional<bool> isLoading = std::nullopt;
    std::optional<std::optional<QString>> error = std::nullopt;
    std::optional<bool> errorFromLoad = std::nullopt;
    std::optional<QList<PendingImageUpload>> pendingUploads = std::nullopt;
  };
  AssessmentDetailState copyWith(Changes changes) const;

  // Any recorded status is active.
  bool hasActiveProcessing() const;
};

// What one poll found: the changed photos and those whose processing ended.
struct StatusComparison {
  bool changed = false;
  // Photos whose status went from an active one to SUCCEEDED or ERRORED, with both statuses.
  struct Completion {
    QString imageId;
    brenk::ProcessingStatus previous;
    brenk::ProcessingStatus current;
  };
  QList<Completion> completed;
};
// Compares each fetched photo's status with the previous map (a photo new to it is a change).
StatusComparison compareStatuses(const ProcessingStatusMap& previous,
                                 const QList<std::shared_ptr<brenk::AssessmentImage>>& fetched);

// The fetched photos in their order; one that is already shown keeps the shown record's name,
// description and location (edits made while the service processed it), the rest is the service's.
QList<std::shared_ptr<brenk::AssessmentImage>> mergeImagesPreservingMetadata(
    const QList<std::shared_ptr<brenk::AssessmentImage>>& current,
    const QList<std::shared_ptr<brenk::AssessmentImage>>& fetched);

// A photo's location label: trimmed, empty when absent.
QString locationLabel(const brenk::AssessmentImage& image);
// The photos that share the image's non-empty label, in order; empty when the label is empty.
QList<std::shared_ptr<brenk::AssessmentImage>> locationGroupOf(
    const brenk::AssessmentImage& image, const QList<std::shared_ptr<brenk::AssessmentImage>>& images);

}  // namespace kestrova
