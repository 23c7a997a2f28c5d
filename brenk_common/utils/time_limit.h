#pragma once

#include <QObject>
#include <QCoroTask>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/api/api_error.h"

namespace brenk {

// Shared between a caller that bounds a call and the call itself: a cooperating call (a network
// request) stops its work when the signal is cancelled.
class CancelSignal : public QObject {
  Q_OBJECT

 public:
  bool isCancelled() const { return cancelled_; }
  // Cancels once; later calls do nothing.
  void cancel();

 signals:
  void cancelled();

 private:
  bool cancelled_ = false;
};

namespace detail {

// What the bounded call and its limit share, whatever the call gives.
struct TimeLimitStateBase {
  std::exception_ptr error;
  bool done = false;
  bool timedOut = false;
  std::coroutine_handle<> waiter;
  QTimer timer;

  void wake() {
    if (!waiter) return;
    auto handle = waiter;
    waiter = nullptr;
    timer.stop();
    // Resumed from the event loop, never from inside the finishing call or the timer's own
    // signal: the caller may run on and free what those still use (the limit's timer, the
    // reply whose signal finished the call).
    QMetaObject::invokeMethod(&timer, [handle] { handle.resume(); }, Qt::QueuedConnection);
  }
};

template <typename T>
struct TimeLimitState : TimeLimitStateBase {
  std::optional<T> value;
};

template <>
struct TimeLimitState<void> : TimeLimitStateBase {};

template <typename T>
QCoro::Task<> driveLimited(QCoro::Task<T> task, std::shared_ptr<TimeLimitState<T>> state) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
    } else {
      state->value.emplace(co_await std::move(task));
    }
  } catch (...) {
    state->error = std::current_exception();
  }
  state->done = true;
  state->wake();
}

template <typename T>
struct TimeLimitAwaiter {
  std::shared_ptr<TimeLimitState<T>> state;
  bool await_ready() const noexcept { return state->done || state->timedOut; }
  void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
  void await_resume() const noexcept {}
};

}  // namespace detail

// Runs the call that `start` begins for at most `limit`. Past the limit the signal handed to the
// call is cancelled, the call's own outcome is dropped and TimeoutFailure(`message`) is raised, so
// the caller never waits longer than the limit even when the call does not cooperate.
template <typename T>
QCoro::Task<T> withTimeLimit(std::function<QCoro::Task<T>(std::shared_ptr<CancelSignal>)> start,
                             std::chrono::milliseconds limit, QString message) {
  auto signal = std::make_shared<CancelSignal>();
  auto state = std::make_shared<detail::TimeLimitState<T>>();
  state->timer.setSingleShot(true);
  std::weak_ptr<detail::TimeLimitState<T>> weak = state;
  QObject::connect(&state->timer, &QTimer::timeout, [weak, signal] {
    auto s = weak.lock();
    if (!s || s->done) return;
    s->timedOut = true;
    signal->cancel();
    s->wake();
  });
  state->timer.start(limit);
  detail::driveLimited<T>(start(signal), state);
  detail::TimeLimitAwaiter<T> awaiter{state};
  co_await awaiter;
  state->timer.stop();
  // Past the limit the call's own outcome (often the failure its cancelling caused) is dropped.
  if (state->timedOut || !state->done) throw TimeoutFailure(message);
  if (state->error) std::rethrow_exception(state->error);
  if constexpr (!std::is_void_v<T>) {
    T result = std::move(*state->value);
    co_return result;
  }
}

}  // namespace brenk
