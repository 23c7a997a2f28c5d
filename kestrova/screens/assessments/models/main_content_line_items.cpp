/*
 * Picks the line items for a photo by first collecting the ids of the matching photos, then
 * passing over the items twice, so photo items come before assessment-level ones.
 */
#include "kestrova/screens/assessments/models/main_content_line_items.h"

#include <QSet>

namespace kestrova {

QList<std::shared_ptr<brenk::LineItem>> filterMainContentLineItems(
    const QList<std::shared_ptr<brenk::LineItem>>& allItems, const brenk::AssessmentImage& shownImage,
    const QList<std::shared_ptr<brenk::AssessmentImage>>& images) {
  const QString location = shownImage.location.value_or(QString()).trimmed();
  QSet<QString> imageIds;
  if (location.isEmpty()) {
    imageIds.insert(shownImage.id);
  } else {
    // With a location the ids come from `images` alone, so the shown photo must be in that list
    // for its own items to appear.
    for (const auto& image : images) {
      if (!image || !image->location) continue;
      const QString other = image->location->trimmed();
      if (!other.isEmpty() && other == location) imageIds.insert(image->id);
    }
  }
  QList<std::shared_ptr<brenk::LineItem>> shown;
  for (const auto& item : allItems) {
    if (item && item->assessmentImage && imageIds.contains(item->assessmentImage->id)) shown.append(item);
  }
  // The first pass needs a photo and this one needs none, so no item can match both.
  for (const auto& item : allItems) {
    if (item && !item->assessmentImage && !item->assessmentFile) shown.append(item);
  }
  return shown;
}

}  // namespace kestrova
