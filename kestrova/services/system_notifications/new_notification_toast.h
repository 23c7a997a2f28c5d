#pragma once

#include <QSet>
#include <QString>
#include <optional>

#include "brenk_common/models/system_notification.h"
#include "kestrova/services/system_notifications/system_notification_state.h"

namespace kestrova {

// The toast a change of the notification feed raises: its text and the severity that picks
// the toast's kind (critical: error, warning: warning, info: info).
struct NewNotificationToast {
  QString text;
  brenk::SystemNotificationSeverity severity = brenk::SystemNotificationSeverity::info;
};

// Follows the feed of one shell and says which change deserves a toast. The announcements and
// maintenance notices active when the feed first delivers any are the baseline and raise
// nothing; later ones raise a toast unless they were active before or are read already (one
// new: its title; several: "<n> new notifications", with the severity of the first in feed
// order). Dashboard notifications never count.
class NewNotificationWatch {
 public:
  std::optional<NewNotificationToast> next(const std::optional<SystemNotificationState>& previous,
                                           const SystemNotificationState& next, const QSet<QString>& readIds);
  bool baselineTaken() const { return baselineTaken_; }

 private:
  bool baselineTaken_ = false;
};

}  // namespace kestrova
