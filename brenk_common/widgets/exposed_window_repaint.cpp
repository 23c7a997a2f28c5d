/*
 * Watches expose events of the whole application and schedules one full repaint for a window's
 * first exposure. A flag stored on the QWindow itself tells the first exposure from later ones,
 * and it is cleared when the window is no longer exposed.
 */
#include "brenk_common/widgets/exposed_window_repaint.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace brenk {

namespace {

const char* const kShownOnce = "brenkExposedOnce";

QWidget* widgetOfWindow(const QWindow* window) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowHandle() == window) return widget;
  }
  return nullptr;
}

}  // namespace

void ExposedWindowRepaint::install() {
  static ExposedWindowRepaint* watch = nullptr;
  if (watch || !qApp) return;
  watch = new ExposedWindowRepaint(qApp);
  qApp->installEventFilter(watch);
}

bool ExposedWindowRepaint::eventFilter(QObject* watched, QEvent* event) {
  // The window type check also makes the cast below valid.
  if (event->type() != QEvent::Expose || !watched->isWindowType()) return QObject::eventFilter(watched, event);
  auto* window = static_cast<QWindow*>(watched);
  if (!window->isExposed()) {
    // Unmapped: the next mapping is a first exposure again.
    window->setProperty(kShownOnce, false);
    return QObject::eventFilter(watched, event);
  }
  if (window->property(kShownOnce).toBool()) return QObject::eventFilter(watched, event);
  // Set before the repaint is queued, so further exposures arriving meanwhile do not queue a
  // second one.
  window->setProperty(kShownOnce, true);
  QPointer<QWidget> widget = widgetOfWindow(window);
  if (widget) {
    // After the exposure itself has been handled: the window is viewable by then.
    QTimer::singleShot(0, widget, [widget] {
      // The widget may be deleted or hidden before the timer fires.
      if (widget && widget->isVisible()) widget->repaint();
    });
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace brenk
