/*
 * Keeps one process-wide factory for the notification button: setting it replaces the one before,
 * and while it is empty the maker returns null.
 */
#include "kestrova/widgets/app_bar/notification_button_slot.h"

namespace kestrova {

namespace {
NotificationButtonFactory& slot() {
  static NotificationButtonFactory factory;
  return factory;
}
}  // namespace

void setNotificationButtonFactory(NotificationButtonFactory factory) { slot() = std::move(factory); }

QWidget* makeNotificationButton(QWidget* parent, bool dialog) { return slot() ? slot()(parent, dialog) : nullptr; }

}  // namespace kestrova
