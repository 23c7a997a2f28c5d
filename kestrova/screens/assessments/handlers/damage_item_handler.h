#pragma once

#include <QCoroTask>
#include <QList>
#include <memory>

#include "brenk_common/models/damage_item.h"
#include "brenk_common/utils/json.h"
#include "kestrova/screens/assessments/handlers/dialog_handler.h"
#include "kestrova/screens/assessments/models/assessment_detail_models.h"

namespace kestrova {

// Selecting and saving the workspace's damage items on the controller of the assessment, read
// anew for every operation. A cheap value, like the dialog handler it carries.
class DamageItemHandler {
 public:
  explicit DamageItemHandler(DialogHandler dialogs);

  // Saves behind the progress dialog "Updating Damage Item", reloads the selected photo and
  // selects the saved item again with its fresh data, then "Damage item updated successfully";
  // a failure closes the dialog and shows "Error updating damage item: " and the error.
  QCoro::Task<> updateDamageItemWithFeedback(std::shared_ptr<brenk::DamageItem> item, brenk::Json changes) const;
  // Saves the item's box as the record holds it; the selection is not reloaded.
  QCoro::Task<> handleDamageItemChanged(std::shared_ptr<brenk::DamageItem> item) const;
  QCoro::Task<> updateDamageItem(std::shared_ptr<brenk::DamageItem> item, brenk::Json changes) const;
  void clearSelection() const;
  std::shared_ptr<brenk::DamageItem> getSelectedDamageItem() const;
  void handleDamageTagSelection(const DamageTag& tag, const QList<std::shared_ptr<brenk::DamageItem>>& items) const;
  void selectDamageItem(std::shared_ptr<brenk::DamageItem> item) const;
  // The item at the tag's index, or none when the index lies outside the list.
  static std::shared_ptr<brenk::DamageItem> findDamageItemByTag(const DamageTag& tag,
                                                                const QList<std::shared_ptr<brenk::DamageItem>>& items);

  const DialogHandler& dialogs() const { return dialogs_; }

 private:
  DialogHandler dialogs_;
};

}  // namespace kestrova
