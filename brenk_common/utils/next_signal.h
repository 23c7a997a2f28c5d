#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <coroutine>

namespace brenk {

// Awaits the next emission of a signal and drops its arguments. QCoro's signal waiter keeps every
// argument, which binds the private tag of signals such as QTimer::timeout (handed over as a null
// reference); this waiter never touches them. It resumes inside the emission; destroyed with a
// frame that is never resumed, it disconnects. A sender that is already gone ends the wait at once.
template <typename Sender, typename Signal>
class NextSignal {
 public:
  NextSignal(Sender* sender, Signal signal) : sender_(sender), signal_(signal) {}
  // Moved only before the wait begins (the coroutine's await step takes the waiter by value);
  // the connection is made on the waiter that stays in the frame.
  NextSignal(NextSignal&& other) noexcept : sender_(other.sender_), signal_(other.signal_) {}
  NextSignal(const NextSignal&) = delete;
  NextSignal& operator=(const NextSignal&) = delete;
  NextSignal& operator=(NextSignal&&) = delete;
  ~NextSignal() { QObject::disconnect(connection_); }

  bool await_ready() const noexcept { return sender_.isNull(); }
  void await_suspend(std::coroutine_handle<> handle) {
    connection_ = QObject::connect(sender_.data(), signal_, sender_.data(), [this, handle] {
      QObject::disconnect(connection_);
      handle.resume();
    });
  }
  void await_resume() const noexcept {}

 private:
  QPointer<Sender> sender_;
  Signal signal_;
  QMetaObject::Connection connection_;
};

template <typename Sender, typename Signal>
NextSignal<Sender, Signal> nextSignal(Sender* sender, Signal signal) {
  return NextSignal<Sender, Signal>(sender, signal);
}

}  // namespace brenk
