/*
 * Keeps a due time read from the clock, with a single-shot timer as its alarm. Each timeout checks
 * the clock again and either runs the action or arms the timer for what is left.
 */
#include "brenk_common/utils/periodic_ticker.h"

#include <algorithm>

namespace brenk {

PeriodicTicker::PeriodicTicker(std::chrono::milliseconds interval, std::function<void()> action, const Clock* clock,
                               QObject* parent)
    : QObject(parent), interval_(interval), action_(std::move(action)), clock_(clock) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (!runIfDue()) wake();
  });
}

void PeriodicTicker::start() { startIn(interval_); }

void PeriodicTicker::startIn(std::chrono::milliseconds first) {
  if (due_) return;
  due_ = clock().now().addMilliseconds(first.count());
  wake();
}

void PeriodicTicker::stop() {
  due_.reset();
  timer_.stop();
}

bool PeriodicTicker::runIfDue() {
  if (!due_) return false;
  const DateTime now = clock().now();
  if (now.millisecondsSinceEpoch() < due_->millisecondsSinceEpoch()) return false;
  // Set before the action runs, so a stop() inside the action holds. Counting from now means
  // missed intervals are not made up.
  due_ = now.addMilliseconds(interval_.count());
  wake();
  if (action_) action_();
  return true;
}

void PeriodicTicker::wake() {
  if (!due_) return;
  const qint64 left = due_->millisecondsSinceEpoch() - clock().now().millisecondsSinceEpoch();
  // A first wait longer than the interval is slept in several pieces.
  timer_.start(static_cast<int>(std::clamp<qint64>(left, 0, interval_.count())));
}

}  // namespace brenk
