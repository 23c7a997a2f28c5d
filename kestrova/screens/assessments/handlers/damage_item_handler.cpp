/*
 * Applies edits and selections of damage items to the assessment on screen. Selection and plain
 * updates go straight to the assessment's controller, which holds the shared state. The variant
 * with feedback calls the API itself behind a loading dialog, then has the controller select the
 * current image again and picks the edited item out of the resulting list.
 */
#include "kestrova/screens/assessments/handlers/damage_item_handler.h"

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/api/damage_items_api.h"
#include "kestrova/services/providers/assessment_detail_provider.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// Takes the handler by value so that the coroutine owns a copy; the `dialogs` reference below
// points into it and stays valid when the caller's handler is gone. The item must not be null.
// Errors end in a toast and do not reach the awaiting caller.
QCoro::Task<> runUpdateWithFeedback(DamageItemHandler handler, std::shared_ptr<brenk::DamageItem> item,
                                    brenk::Json changes) {
  const DialogHandler& dialogs = handler.dialogs();
  std::function<void()> closeLoading;
  try {
    closeLoading = dialogs.showLoadingDialog(QStringLiteral("Saving changes..."), QStringLiteral("Updating Damage Item"));
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = dialogs.container().future(brenk::httpClientProvider);
    const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
    DamageItemsApi api(client);
    co_await api.update(item->id, changes);
    AssessmentDetailController& controller = dialogs.controller();
    const std::shared_ptr<brenk::AssessmentImage> image = controller.state().selectedImage;
    if (image) {
      co_await controller.selectImage(image, true);
      // Looks the item up by id in the controller's current list, and falls back to the object
      // passed in when the list no longer has it.
      std::shared_ptr<brenk::DamageItem> fresh = item;
      for (const auto& candidate : dialogs.controller().state().damageItems) {
        if (candidate && candidate->id == item->id) {
          fresh = candidate;
          break;
        }
      }
      dialogs.controller().selectDamageItem(fresh);
    }
    if (dialogs.isWorkspaceShown()) {
      closeLoading();
      showInfoToast(dialogs.workspace(), QStringLiteral("Damage item updated successfully"));
    }
  } catch (...) {
    if (dialogs.isWorkspaceShown()) {
      // Still empty if showing the loading dialog was itself what threw.
      if (closeLoading) closeLoading();
      showErrorToast(dialogs.workspace(),
                     QStringLiteral("Error updating damage item: ") + brenk::errorText(std::current_exception()));
    }
  }
}

}  // namespace

DamageItemHandler::DamageItemHandler(DialogHandler dialogs) : dialogs_(std::move(dialogs)) {}

QCoro::Task<> DamageItemHandler::updateDamageItemWithFeedback(std::shared_ptr<brenk::DamageItem> item,
                                                              brenk::Json changes) const {
  return runUpdateWithFeedback(*this, std::move(item), std::move(changes));
}

QCoro::Task<> DamageItemHandler::handleDamageItemChanged(std::shared_ptr<brenk::DamageItem> item) const {
  // An item without a bounding box sends an explicit null; otherwise the numbers are sent as an
  // array in their stored order.
  brenk::Json box = brenk::Json(nullptr);
  if (item && item->boundingBox) {
    box = brenk::Json::array();
    for (double v : *item->boundingBox) box.push_back(v);
  }
  // The box had to be built first, because the item is moved away here.
  return updateDamageItem(std::move(item), brenk::Json{{"boundingBox", box}});
}

// Shows no loading dialog or toast, unlike updateDamageItemWithFeedback(); the caller gets the
// controller's own task.
QCoro::Task<> DamageItemHandler::updateDamageItem(std::shared_ptr<brenk::DamageItem> item, brenk::Json changes) const {
  return dialogs_.controller().updateDamageItem(std::move(item), std::move(changes));
}

void DamageItemHandler::clearSelection() const { dialogs_.controller().selectDamageItem(nullptr); }

std::shared_ptr<brenk::DamageItem> DamageItemHandler::getSelectedDamageItem() const {
  return dialogs_.controller().state().selectedDamageItem;
}

void DamageItemHandler::handleDamageTagSelection(const DamageTag& tag,
                                                 const QList<std::shared_ptr<brenk::DamageItem>>& items) const {
  // A tag without a matching item leaves the current selection as it is.
  if (std::shared_ptr<brenk::DamageItem> item = findDamageItemByTag(tag, items)) selectDamageItem(std::move(item));
}

void DamageItemHandler::selectDamageItem(std::shared_ptr<brenk::DamageItem> item) const {
  dialogs_.controller().selectDamageItem(std::move(item));
}

// Treats the tag's index as a position in `items`, so the list must be in the order the tags were
// numbered by. With three items, 0 to 2 are valid and -1 or 3 give null.
std::shared_ptr<brenk::DamageItem> DamageItemHandler::findDamageItemByTag(
    const DamageTag& tag, const QList<std::shared_ptr<brenk::DamageItem>>& items) {
  if (tag.index < 0 || tag.index >= items.size()) return nullptr;
  return items[tag.index];
}

}  // namespace kestrova
