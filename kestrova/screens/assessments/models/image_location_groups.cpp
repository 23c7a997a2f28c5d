/*
 * Turns photo locations into gallery groups, formats the short texts of a thumbnail, and decides
 * what a drop on a group means. Blank and absent locations share one label, which grouping,
 * locationForGroupLabel and dropChangesLocation treat as the mark of having no location.
 */
#include "kestrova/screens/assessments/models/image_location_groups.h"

#include <algorithm>
#include <cmath>


namespace kestrova {

namespace {

QString groupLabelOf(const brenk::AssessmentImage& image) {
  if (!image.location || image.location->trimmed().isEmpty()) return kNoLocationLabel;
  return *image.location;
}

}  // namespace

QList<ImageLocationGroup> groupImagesByLocation(const QList<std::shared_ptr<brenk::AssessmentImage>>& images) {
  QList<ImageLocationGroup> groups;
  QList<QString> keys;
  for (const auto& image : images) {
    if (!image) continue;
    const QString label = groupLabelOf(*image);
    const QString key = label.toLower();
    // `keys` runs parallel to `groups`, so an index found in one addresses the other; they must be
    // appended to together. "Kitchen" followed by "kitchen" finds index 0 and keeps the label
    // "Kitchen".
    const qsizetype at = keys.indexOf(key);
    if (at < 0) {
      keys.append(key);
      groups.append({label, {image}});
    } else {
      groups[at].images.append(image);
    }
  }
  const QString noLocationKey = kNoLocationLabel.toLower();
  std::stable_sort(groups.begin(), groups.end(), [&](const ImageLocationGroup& a, const ImageLocationGroup& b) {
    const bool aLast = a.label.toLower() == noLocationKey;
    const bool bLast = b.label.toLower() == noLocationKey;
    // When just one side is the no-location group, `a` goes first only if `b` is that group.
    // Otherwise code units decide, so "Zoo" precedes "attic".
    if (aLast != bLast) return bLast;
    return QString::compare(a.label, b.label, Qt::CaseSensitive) < 0;
  });
  return groups;
}

QString imageCountText(int count) {
  return QString::number(count) + QStringLiteral(" image") + (count == 1 ? QString() : QStringLiteral("s"));
}

ThumbnailAuthenticity thumbnailAuthenticity(double score) {
  if (score > 90) return ThumbnailAuthenticity::genuine;
  if (score > 70) return ThumbnailAuthenticity::uncertain;
  return ThumbnailAuthenticity::generated;
}

QString authenticityBadgeText(double score) {
  return QString::number(static_cast<long long>(std::trunc(score))) + QStringLiteral("%");
}

QString imageUidText(const QString& imageId) { return QStringLiteral("UID: ") + imageId.left(8); }

bool isImageInPipeline(const ProcessingStatusMap& statuses, const QString& imageId) {
  const std::optional<brenk::ProcessingStatus> status = statuses.value(imageId);
  return status && isActiveProcessingStatus(*status);
}

std::optional<QString> locationForGroupLabel(const QString& label) {
  if (label == kNoLocationLabel) return std::nullopt;
  return label;
}

bool dropChangesLocation(const brenk::AssessmentImage& image, const QString& label) {
  QString current = image.location ? image.location->trimmed().toLower() : QString();
  // A photo without a location counts as already being in the no-location group, so dropping it
  // there changes nothing.
  if (current.isEmpty()) current = kNoLocationLabel.toLower();
  return current != label.toLower();
}

}  // namespace kestrova
