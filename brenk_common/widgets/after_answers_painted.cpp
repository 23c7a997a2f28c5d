#include "brenk_common/widgets/after_answers_painted.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include "brenk_common/api/exchanges_in_flight.h"

namespace brenk {

namespace {

// Watches the application's paints until one of the widget's window comes with no exchange under
// way; lives as the widget's child.
class AnswersPaintedWatch : public QObject {
 public:
  AnswersPaintedWatch(QWidget* widget, std::function<void()> then, std::chrono::milliseconds latest)
      : QObject(widget), widget_(widget), then_(std::move(then)) {
    QCoreApplication::instance()->installEventFilter(this);
    QTimer::singleShot(latest, this, [this] { fire(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == widget_->window() && restExchangesInFlight() == 0) {
      painted_ = true;
      QCoreApplication::instance()->removeEventFilter(this);
      // The rest of the frame is painted first.
      QTimer::singleShot(0, this, [this] { fire(); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void fire() {
    if (fired_) return;
    fired_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    std::function<void()> then = std::move(then_);
    deleteLater();
    then();
  }

  QWidget* widget_;
  std::function<void()> then_;
  bool painted_ = false;
  bool fired_ = false;
};

}  // namespace

void callAfterAnswersPainted(QWidget* widget, std::function<void()> then, std::chrono::milliseconds latest) {
  new AnswersPaintedWatch(widget, std::move(then), latest);
}

}  // namespace brenk
