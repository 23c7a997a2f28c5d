#pragma once

#include <QWidget>
#include <functional>

namespace kestrova {

// The system-notification button of the app bar: `dialog` true on narrow windows (a press
// opens the notifications dialog), false otherwise (a popover). Until the notification views
// install their factory the bar has no such button.
using NotificationButtonFactory = std::function<QWidget*(QWidget* parent, bool dialog)>;
void setNotificationButtonFactory(NotificationButtonFactory factory);
QWidget* makeNotificationButton(QWidget* parent, bool dialog);

}  // namespace kestrova
