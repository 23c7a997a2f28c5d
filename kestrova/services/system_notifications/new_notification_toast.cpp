/*
 * Compares the active ids of two successive feed states and turns the unread newcomers into at
 * most one toast. The only memory between calls is the baseline flag; the previous state and the
 * read ids come from the caller.
 */
#include "kestrova/services/system_notifications/new_notification_toast.h"

#include <QList>

namespace kestrova {

std::optional<NewNotificationToast> NewNotificationWatch::next(const std::optional<SystemNotificationState>& previous,
                                                               const SystemNotificationState& next,
                                                               const QSet<QString>& readIds) {
  const QSet<QString> nextIds = activeSystemNotificationIds(next);
  // Returning before the flag is touched means an empty first delivery does not use up the
  // baseline.
  if (nextIds.isEmpty()) return std::nullopt;
  if (!baselineTaken_) {
    baselineTaken_ = true;
    return std::nullopt;
  }
  const QSet<QString> previousIds = previous ? activeSystemNotificationIds(*previous) : QSet<QString>();
  QSet<QString> fresh;
  for (const QString& id : nextIds) {
    if (!previousIds.contains(id) && !readIds.contains(id)) fresh.insert(id);
  }
  if (fresh.isEmpty()) return std::nullopt;
  // These pointers refer into next.activeNotifications and are used only within this call.
  QList<const brenk::SystemNotification*> selected;
  for (const brenk::SystemNotification& n : next.activeNotifications) {
    const bool counted = n.type == brenk::SystemNotificationType::announcement ||
                         n.type == brenk::SystemNotificationType::maintenance;
    if (counted && fresh.contains(n.id)) selected.append(&n);
  }
  if (selected.isEmpty()) return std::nullopt;
  NewNotificationToast toast;
  toast.severity = selected.first()->severity;
  toast.text = selected.size() == 1 ? selected.first()->title
                                    : QString::number(selected.size()) + QStringLiteral(" new notifications");
  return toast;
}

}  // namespace kestrova
