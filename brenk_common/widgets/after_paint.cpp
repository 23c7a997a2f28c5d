#include "brenk_common/widgets/after_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include "brenk_common/api/exchanges_in_flight.h"

namespace brenk {

namespace {

// Watches the application's paints until one of the widget's window that `counts` accepts, then
// calls `then` `turns` turns of the event loop later (or after `latest`); lives as the widget's
// child.
class PaintWatch : public QObject {
 public:
  PaintWatch(QWidget* widget, int turns, std::function<bool()> counts, std::function<void()> then,
             std::chrono::milliseconds latest)
      : QObject(widget), widget_(widget), turns_(turns), counts_(std::move(counts)), then_(std::move(then)) {
    QCoreApplication::instance()->installEventFilter(this);
    QTimer::singleShot(latest, this, [this] { fire(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == widget_->window() && (!counts_ || counts_())) {
      painted_ = true;
      QCoreApplication::instance()->removeEventFilter(this);
      afterTurns(turns_);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void afterTurns(int left) {
    if (left <= 0) {
      fire();
      return;
    }
    QTimer::singleShot(0, this, [this, left] { afterTurns(left - 1); });
  }

  void fire() {
    if (fired_) return;
    fired_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    std::function<void()> then = std::move(then_);
    deleteLater();
    then();
  }

  QWidget* widget_;
  int turns_;
  std::function<bool()> counts_;
  std::function<void()> then_;
  bool painted_ = false;
  bool fired_ = false;
};

}  // namespace

void callAfterFirstPaint(QWidget* window, std::function<void()> then, std::chrono::milliseconds latest) {
  new PaintWatch(window, 2, {}, std::move(then), latest);
}

void callAfterAnswersPainted(QWidget* widget, std::function<void()> then, std::chrono::milliseconds latest) {
  // The rest of the frame is painted first.
  new PaintWatch(widget, 1, [] { return restExchangesInFlight() == 0; }, std::move(then), latest);
}

}  // namespace brenk
