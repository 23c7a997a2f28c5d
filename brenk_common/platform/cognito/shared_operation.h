#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace brenk {

// Tells the waiters of a shared operation that it ended.
class OperationSignal : public QObject {
  Q_OBJECT
 signals:
  void finished();
};

// One run of an asynchronous operation shared by every caller that asks while it runs: the
// first call starts it, later calls wait for the same run, and all get its result or its
// failure. The next call after it ended starts a new run.
template <typename T>
class SharedOperation {
 public:
  SharedOperation() : slot_(std::make_shared<std::shared_ptr<State>>()) {}

  bool running() const { return static_cast<bool>(*slot_); }

  QCoro::Task<T> join(std::function<QCoro::Task<T>()> start) {
    std::shared_ptr<State> state = *slot_;
    if (!state) {
      state = std::make_shared<State>();
      *slot_ = state;
      drive(start(), state, slot_);
    }
    if (!state->done) co_await qCoro(state->signal.get(), &OperationSignal::finished);
    if (state->error) std::rethrow_exception(state->error);
    // A copy: QCoro moves from a non-const lvalue given to co_return, which would empty the
    // result for the other waiters.
    T result = *state->value;
    co_return result;
  }

 private:
  struct State {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    std::unique_ptr<OperationSignal> signal = std::make_unique<OperationSignal>();
  };

  static QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<State> state,
                             std::weak_ptr<std::shared_ptr<State>> slot) {
    try {
      state->value.emplace(co_await std::move(task));
    } catch (...) {
      state->error = std::current_exception();
    }
    state->done = true;
    if (auto s = slot.lock(); s && *s == state) s->reset();
    emit state->signal->finished();
  }

  std::shared_ptr<std::shared_ptr<State>> slot_;
};

}  // namespace brenk
