/*
 * Runs a callback once a window has painted, or when a time limit runs out. A watcher filters all
 * events of the application, because a paint may go to any widget inside the window. Paint and
 * timer both end in fire(), where a flag lets only the first through.
 */
#include "kestrova/core/after_first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace kestrova {

namespace {

// Watches the application's paints until one of the window's; lives as the window's child.
class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWidget* window, std::function<void()> then, std::chrono::milliseconds latest)
      : QObject(window), window_(window), then_(std::move(then)) {
    QCoreApplication::instance()->installEventFilter(this);
    QTimer::singleShot(latest, this, [this] { fire(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !fired_) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && widget->window() == window_) {
        QCoreApplication::instance()->removeEventFilter(this);
        // With the watcher as context, the pending calls lapse if the window is destroyed first.
        QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { fire(); }); });
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void fire() {
    if (fired_) return;
    fired_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    // The callback may destroy the window and this watcher with it, so it runs last and from a
    // local variable.
    std::function<void()> then = std::move(then_);
    deleteLater();
    then();
  }

  QWidget* window_;
  std::function<void()> then_;
  bool fired_ = false;
};

}  // namespace

void callAfterFirstPaint(QWidget* window, std::function<void()> then, std::chrono::milliseconds latest) {
  new FirstPaintWatch(window, std::move(then), latest);
}

}  // namespace kestrova
