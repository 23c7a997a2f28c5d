/*
 * Keeps an action and its due time, set and cleared together; a timeout only makes runIfDue look
 * at the clock, which alone decides whether the action runs.
 */
#include "kestrova/services/shared/debouncer.h"

#include <algorithm>

namespace kestrova {

Debouncer::Debouncer(Options options) : options_(options) {
  if (options_.useTimer) {
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { runIfDue(); });
  }
}

Debouncer::~Debouncer() = default;

void Debouncer::schedule(std::function<void()> action) {
  action_ = std::move(action);
  due_ = clock().now().addMilliseconds(options_.delay.count());
  startTimer(options_.delay);
}

void Debouncer::cancel() {
  action_ = nullptr;
  due_.reset();
  if (timer_) timer_->stop();
}

bool Debouncer::runIfDue() {
  if (!action_ || !due_) return false;
  const qint64 remaining = due_->millisecondsSinceEpoch() - clock().now().millisecondsSinceEpoch();
  if (remaining > 0) {
    // The timer may fire early by this clock: with 480 of 500 ms passed, it waits another 20.
    startTimer(std::chrono::milliseconds(remaining));
    return false;
  }
  // The pending state is emptied before the call, so an action that schedules a new one does not
  // have it wiped afterwards.
  std::function<void()> action = std::move(action_);
  action_ = nullptr;
  due_.reset();
  action();
  return true;
}

void Debouncer::startTimer(std::chrono::milliseconds wait) {
  if (!timer_) return;
  timer_->start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(1)));
}

}  // namespace kestrova
