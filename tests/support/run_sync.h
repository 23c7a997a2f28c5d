#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace testsupport {

namespace detail {

template <typename T>
struct SyncState {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
  std::function<void()> onDone;
};
template <>
struct SyncState<void> {
  std::exception_ptr error;
  bool done = false;
  std::function<void()> onDone;
};

template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<SyncState<T>> state) {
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
  if (state->onDone) state->onDone();
}

}  // namespace detail

// Runs the event loop until the task ends and gives its result or rethrows its exception.
// Raises std::runtime_error when `timeout` passes first. (Unlike QCoro's own blocking wait, a throwing task
// does not hang.) The default leaves room for a heavily loaded machine (a 15 MB upload to the
// stand-in took over ten seconds at a load of 90): a task that ends returns at once.
template <typename T>
T runSync(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  auto state = std::make_shared<detail::SyncState<T>>();
  detail::drive(std::move(task), state);
  if (!state->done) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    state->onDone = [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); };
    timer.start(timeout);
    loop.exec();
    state->onDone = nullptr;
  }
  if (!state->done) throw std::runtime_error("runSync: the task did not finish in time");
  if (state->error) std::rethrow_exception(state->error);
  if constexpr (!std::is_void_v<T>) return std::move(*state->value);
}

// Starts the task on the event loop and gives what it becomes: `done` turns true when it ends (a
// test that must act while the task waits, say answer its dialog, then waits for `done`).
template <typename T>
std::shared_ptr<const detail::SyncState<T>> startTask(QCoro::Task<T> task) {
  auto state = std::make_shared<detail::SyncState<T>>();
  detail::drive(std::move(task), state);
  return state;
}

// Processes events for `duration`.
void processEventsFor(std::chrono::milliseconds duration);
// Processes events until `condition` holds or `timeout` passes; gives whether it holds. The
// default leaves room for a loaded machine: a condition that holds returns at once.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Lets queued and zero-delay timer events run once ("the next event-loop turn").
void nextTurn();

}  // namespace testsupport
