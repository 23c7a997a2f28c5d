#pragma once

#include <QList>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/damage_item.h"
#include "kestrova/screens/assessments/models/assessment_detail_models.h"

namespace kestrova {

// Makes the workspace's view records from the records of its state.
class DataConverter {
 public:
  static ImageData convertToImageData(const brenk::AssessmentImage& image);
  static DamageTag convertToDamageTag(const brenk::DamageItem& item, int index);
  // Sudden-payout items first (a stable order otherwise); each tag's index is its item's
  // position in the given list.
  static QList<DamageTag> convertToDamageTagList(const QList<std::shared_ptr<brenk::DamageItem>>& items);
  // The tag of the first item equal (by id) to the selected one, or none.
  static std::optional<DamageTag> getSelectedDamageTag(const std::shared_ptr<brenk::DamageItem>& selected,
                                                       const QList<std::shared_ptr<brenk::DamageItem>>& items);
};

}  // namespace kestrova
