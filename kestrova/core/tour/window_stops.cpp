/*
 * Lists the windows the tour can open, each with the page it starts from and a function that finds
 * its control in the main window. Those functions look the control up at the time of the call, by
 * object name, name prefix or class, and only queue the press. A true result therefore means that
 * the control was found, not that the window is already open.
 */
#include "kestrova/core/tour/window_stops.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QWidget>

namespace kestrova {

namespace {

// The first shown button of `mainWindow` that answers to `matches`.
QAbstractButton* shownButton(QWidget& mainWindow, const std::function<bool(const QAbstractButton&)>& matches) {
  // The first match in child order wins. isVisible() is false for a button inside a hidden parent,
  // so controls on a page that is not on show are passed over.
  for (QAbstractButton* button : mainWindow.findChildren<QAbstractButton*>()) {
    if (button->isVisible() && button->isEnabled() && matches(*button)) return button;
  }
  return nullptr;
}

bool clickLater(QAbstractButton* button) {
  if (!button) return false;
  // The button is also the timer's context: if it is destroyed before the next turn, the click is
  // dropped instead of reaching a dead pointer.
  QTimer::singleShot(0, button, [button] { button->click(); });
  return true;
}

bool clickNamed(QWidget& mainWindow, const QString& name) {
  // Capturing the name by reference is fine, because the search ends before this function returns;
  // only the click is delayed.
  return clickLater(shownButton(mainWindow, [&name](const QAbstractButton& b) { return b.objectName() == name; }));
}

bool clickOfClass(QWidget& mainWindow, const char* className) {
  // inherits() compares with the meta-object's class name, so the namespace must be spelled out;
  // subclasses match too.
  return clickLater(shownButton(mainWindow, [className](const QAbstractButton& b) { return b.inherits(className); }));
}

}  // namespace

QList<WindowStop> windowStops() {
  const QString dashboard = QStringLiteral("/dashboard");
  return {
      {QStringLiteral("new-menu"), dashboard,
       [](QWidget& w) { return clickNamed(w, QStringLiteral("newMenuButton")); }},
      {QStringLiteral("create-assessment-dialog"), dashboard,
       [](QWidget& w) {
         // The menu need not be open: its entry is triggered directly. Without the menu both
         // lookups find nothing and the stop reports false.
         auto* menu = w.findChild<QMenu*>(QStringLiteral("newMenu"));
         QAction* entry = menu ? menu->findChild<QAction*>(QStringLiteral("newAssessmentEntry")) : nullptr;
         if (!entry) {
           // A menu can show actions that are not its children, which findChild() misses, so its
           // action list is searched as well.
           for (QAction* action : menu ? menu->actions() : QList<QAction*>{}) {
             if (action->objectName() == QStringLiteral("newAssessmentEntry")) entry = action;
           }
         }
         if (!entry) return false;
         QTimer::singleShot(0, entry, [entry] { entry->trigger(); });
         return true;
       }},
      {QStringLiteral("notifications-popover"), dashboard,
       [](QWidget& w) { return clickOfClass(w, "kestrova::SystemNotificationMenuButton"); }},
      {QStringLiteral("appearance-picker"), dashboard,
       [](QWidget& w) { return clickOfClass(w, "kestrova::AppearanceQuickPicker"); }},
      {QStringLiteral("card-menu"), dashboard,
       [](QWidget& w) {
         // The names share a prefix and differ after it, so this takes the first card menu button
         // on show, whichever card it belongs to.
         return clickLater(shownButton(
             w, [](const QAbstractButton& b) { return b.objectName().startsWith(QStringLiteral("assessment_menu_")); }));
       }},
      {QStringLiteral("upload-file-dialog"), QStringLiteral("/assessments/demo-photos"),
       [](QWidget& w) { return clickNamed(w, QStringLiteral("galleryUpload")); }},
  };
}

}  // namespace kestrova
