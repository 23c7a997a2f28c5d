/*
 * Turns assessment records into the plain view records the workspace shows, filling absent
 * optional fields with fixed fallbacks. A tag's index is its item's position in the source list,
 * not its place on screen, so a tag can be traced back to its item after the tags are reordered.
 * Null list entries give no tag but still take up their position.
 */
#include "kestrova/screens/assessments/handlers/data_converter.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "brenk_common/models/s3_object.h"

namespace kestrova {

ImageData DataConverter::convertToImageData(const brenk::AssessmentImage& image) {
  ImageData data;
  if (image.image) {
    data.url = image.image->url.value_or(image.image->key);
  } else {
    data.url = QStringLiteral("/placeholder.jpg");
  }
  data.authenticity = image.authenticity.value_or(95);
  data.isChecked = image.isChecked.value_or(false);
  // Keeps what stands before the "T" of the ISO text, so "yyyy-MM-ddTHH:mm:ss" is cut to
  // "yyyy-MM-dd".
  data.uploadDate =
      image.createdAt ? image.createdAt->toIso8601().section(QLatin1Char('T'), 0, 0) : QStringLiteral("Unknown");
  return data;
}

DamageTag DataConverter::convertToDamageTag(const brenk::DamageItem& item, int index) {
  DamageTag tag;
  tag.index = index;
  tag.id = item.id;
  tag.name = item.name.value_or(QStringLiteral("Damage %1").arg(index + 1));
  // What the cards and dialogs show after "Type: ": the type's display text ("Moisture & Water").
  tag.type = item.damageType ? brenk::toString(*item.damageType) : QStringLiteral("Unknown");
  tag.severity = item.severity.value_or(QStringLiteral("Unknown"));
  tag.description = item.description.value_or(QString());
  tag.color = item.color();
  tag.policyPayoutType = item.policyPayoutType;
  return tag;
}

QList<DamageTag> DataConverter::convertToDamageTagList(const QList<std::shared_ptr<brenk::DamageItem>>& items) {
  std::vector<int> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  const auto sudden = [&](int i) {
    return items[i] && items[i]->policyPayoutType == brenk::PolicyPayoutType::sudden;
  };
  // Sorts positions rather than items: with sudden payouts at 1 and 3 of four items, order becomes
  // 1, 3, 0, 2, and the first tag still carries index 1.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sudden(a) && !sudden(b); });
  QList<DamageTag> tags;
  tags.reserve(items.size());
  for (int i : order) {
    if (items[i]) tags.append(convertToDamageTag(*items[i], i));
  }
  return tags;
}

std::optional<DamageTag> DataConverter::getSelectedDamageTag(const std::shared_ptr<brenk::DamageItem>& selected,
                                                             const QList<std::shared_ptr<brenk::DamageItem>>& items) {
  if (!selected) return std::nullopt;
  for (int i = 0; i < items.size(); ++i) {
    if (items[i] && items[i]->id == selected->id) return convertToDamageTag(*items[i], i);
  }
  return std::nullopt;
}

}  // namespace kestrova
