/*
 * Reads the selection by what the variant holds, not by the `type` field, and gives null when it
 * holds the other kind or nothing.
 */
#include "kestrova/screens/assessments/models/assessment_detail_models.h"

namespace kestrova {

const SelectionState kEmptySelection{};

std::shared_ptr<brenk::DamageItem> SelectionState::damageItem() const {
  const auto* held = std::get_if<std::shared_ptr<brenk::DamageItem>>(&item);
  return held ? *held : nullptr;
}

std::shared_ptr<brenk::LineItem> SelectionState::lineItem() const {
  const auto* held = std::get_if<std::shared_ptr<brenk::LineItem>>(&item);
  return held ? *held : nullptr;
}

}  // namespace kestrova
