/*
 * Turns the active-notifications reply into the state shown to the user. fromJson() checks and
 * parses the reply, fromActiveResponse() filters it by display window and picks one primary
 * notification, and activeSystemNotificationIds() reduces the result to ids.
 */
#include "kestrova/services/system_notifications/system_notification_state.h"

#include "brenk_common/error/errors.h"

namespace kestrova {

using brenk::SystemNotification;
using brenk::SystemNotificationStatus;
using brenk::SystemNotificationType;

// Parsing is all or nothing: one malformed notification raises and no partial response is
// returned. blockingMaintenance alone is optional, and absent and null both leave it empty.
ActiveSystemNotificationResponse ActiveSystemNotificationResponse::fromJson(const brenk::Json& json) {
  if (!json.is_object() || !json.contains("serverTime") || !json["serverTime"].is_string()) {
    throw brenk::FormatError(QStringLiteral("Active notifications missing serverTime."));
  }
  if (!json.contains("notifications") || !json["notifications"].is_array()) {
    throw brenk::FormatError(QStringLiteral("Active notifications missing notifications."));
  }
  ActiveSystemNotificationResponse response;
  response.serverTime = brenk::DateTime::parse(QString::fromStdString(json["serverTime"].get<std::string>())).toUtc();
  for (const auto& item : json["notifications"]) response.notifications.append(SystemNotification::fromJson(item));
  if (json.contains("blockingMaintenance") && !json["blockingMaintenance"].is_null()) {
    const auto& blocking = json["blockingMaintenance"];
    if (!blocking.is_object()) {
      throw brenk::TypeError(QStringLiteral("blockingMaintenance is not an object"));
    }
    response.blockingMaintenance = SystemNotification::fromJson(blocking);
  }
  return response;
}

// The window includes its start and excludes its end: with 10:00 to 11:00, a server time of 10:00
// is active and 11:00 is not. Without an end it stays open. A scheduled notification passes like a
// published one once its start is reached.
bool SystemNotificationState::isDisplayActive(const SystemNotification& n, const brenk::DateTime& serverTime) {
  if (n.status != SystemNotificationStatus::scheduled && n.status != SystemNotificationStatus::published) return false;
  const qint64 now = serverTime.microsecondsSinceEpoch();
  if (now < n.displayStartAt.microsecondsSinceEpoch()) return false;
  return !n.displayEndAt || now < n.displayEndAt->microsecondsSinceEpoch();
}

SystemNotificationState SystemNotificationState::fromActiveResponse(const ActiveSystemNotificationResponse& response) {
  SystemNotificationState state;
  state.serverTime = response.serverTime.toUtc();
  for (const auto& n : response.notifications) {
    if (isDisplayActive(n, response.serverTime)) state.activeNotifications.append(n);
  }
  // Maintenance outranks announcements whatever the order, and within a type the first in the
  // server's order wins. For [announcement A, maintenance B] the primary is B; both stay in the
  // active list.
  for (const auto& n : state.activeNotifications) {
    if (n.type == SystemNotificationType::maintenance) {
      state.primaryNotification = n;
      state.appStatus = SystemNotificationAppStatus::maintenanceNotice;
      return state;
    }
  }
  for (const auto& n : state.activeNotifications) {
    if (n.type == SystemNotificationType::announcement) {
      state.primaryNotification = n;
      state.appStatus = SystemNotificationAppStatus::announcement;
      return state;
    }
  }
  return state;
}

QSet<QString> activeSystemNotificationIds(const SystemNotificationState& state) {
  QSet<QString> ids;
  for (const auto& n : state.activeNotifications) {
    if (n.type == SystemNotificationType::announcement || n.type == SystemNotificationType::maintenance) {
      // markRead() takes only non-empty ids, so an empty one could never be marked as seen.
      if (!n.id.isEmpty()) ids.insert(n.id);
    }
  }
  return ids;
}

}  // namespace kestrova
