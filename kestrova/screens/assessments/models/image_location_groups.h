#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment_image.h"
#include "kestrova/services/providers/assessment_detail_state.h"

namespace kestrova {

// The label of the photos without a location.
inline const QString kNoLocationLabel = QStringLiteral("No Location");

// One location of the gallery: its label (the first spelling met) and its photos in host order.
struct ImageLocationGroup {
  QString label;
  QList<std::shared_ptr<brenk::AssessmentImage>> images;
};

// Photos grouped by location: an absent or blank location is "No Location"; other locations are
// kept untrimmed and joined by their lower-case form under the first spelling; groups are ordered
// by label in UTF-16 code units (case-sensitive), the "no location" group last.
QList<ImageLocationGroup> groupImagesByLocation(const QList<std::shared_ptr<brenk::AssessmentImage>>& images);

// "1 image", "4 images".
QString imageCountText(int count);

// The colour band of a thumbnail's authenticity badge (bounds strict: 90 is uncertain, 70 generated).
enum class ThumbnailAuthenticity { genuine, uncertain, generated };
ThumbnailAuthenticity thumbnailAuthenticity(double score);
// The badge text: the score's integer part and "%" (89.9 → "89%").
QString authenticityBadgeText(double score);

// "UID: " and the first 8 characters of the id.
QString imageUidText(const QString& imageId);

// A photo still in the pipeline (queued, preprocessing or in progress) cannot be dragged.
bool isImageInPipeline(const ProcessingStatusMap& statuses, const QString& imageId);

// The location a move to a group writes: none for "No Location", else the label.
std::optional<QString> locationForGroupLabel(const QString& label);
// Whether a photo dropped on the group of `label` changes its location (its own group refuses).
bool dropChangesLocation(const brenk::AssessmentImage& image, const QString& label);

}  // namespace kestrova
