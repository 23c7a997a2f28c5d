#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "brenk_common/models/system_notification.h"
#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace kestrova {

// The parsed reply of "/go-api/notifications/active".
struct ActiveSystemNotificationResponse {
  brenk::DateTime serverTime;  // UTC
  QList<brenk::SystemNotification> notifications;
  std::optional<brenk::SystemNotification> blockingMaintenance;

  // Raises FormatError ("Active notifications missing serverTime." / "... notifications.", an
  // unreadable time) or the first notification's failure.
  static ActiveSystemNotificationResponse fromJson(const brenk::Json& json);
};

enum class SystemNotificationAppStatus { normal, announcement, maintenanceNotice };

// What the program knows of the notifications active now.
struct SystemNotificationState {
  SystemNotificationAppStatus appStatus = SystemNotificationAppStatus::normal;
  bool isLoading = false;
  std::optional<brenk::DateTime> serverTime;
  QList<brenk::SystemNotification> activeNotifications;
  std::optional<brenk::SystemNotification> primaryNotification;
  // The text of the last failed refresh; the lists above are those of the last good one.
  std::optional<QString> errorText;

  // Whether the notification is inside its display window at the server's time.
  static bool isDisplayActive(const brenk::SystemNotification& notification, const brenk::DateTime& serverTime);
  static SystemNotificationState fromActiveResponse(const ActiveSystemNotificationResponse& response);
};

// Ids of the active announcements and maintenance notices (the ones that count as unread).
QSet<QString> activeSystemNotificationIds(const SystemNotificationState& state);

}  // namespace kestrova
