/*
 * Turns chat notification levels into toast kinds, one to one, and registers a handler that shows
 * each notification as a toast for its context widget.
 */
#include "kestrova/widgets/chat_toast_notifier.h"

#include "brenk_common/services/chat/chat_domain_adapter.h"

namespace kestrova {

ToastKind toastKindForChatLevel(brenk::ChatNotifyLevel level) {
  switch (level) {
    case brenk::ChatNotifyLevel::info:
      return ToastKind::info;
    case brenk::ChatNotifyLevel::success:
      return ToastKind::success;
    case brenk::ChatNotifyLevel::warning:
      return ToastKind::warning;
    case brenk::ChatNotifyLevel::error:
      return ToastKind::error;
  }
  // Reached only by a value outside the four cases above, which then shows as info.
  return ToastKind::info;
}

void installChatToastNotifier() {
  brenk::setChatNotifier([](QWidget* context, brenk::ChatNotifyLevel level, const QString& message) {
    showToast(context, toastKindForChatLevel(level), message);
  });
}

}  // namespace kestrova
