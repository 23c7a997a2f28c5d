#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "brenk_common/utils/spawn_for.h"

namespace brenk {

class S3Object;

// The load of a file viewer: whether it is under way, why it failed, and a generation that every
// new load raises, so that the outcome of a load overtaken by another file, or of a closed viewer,
// is dropped. `settled` runs whenever a load ends (the viewer shows its state and says so).
class ViewerLoad {
 public:
  ViewerLoad(QObject* owner, std::function<void()> settled) : owner_(owner), settled_(std::move(settled)) {}

  bool loading() const { return loading_; }
  const std::optional<QString>& error() const { return error_; }
  // Which load this is: raised by every start.
  quint64 generation() const { return generation_; }

  // A new load: under way, without failure; what earlier loads deliver from now on is dropped.
  void start() {
    ++generation_;
    loading_ = true;
    error_.reset();
  }
  // Ends the load with the failure shown.
  void fail(QString text) {
    loading_ = false;
    error_ = std::move(text);
    settled_();
  }
  // Ends the load with what the viewer holds now.
  void finish() {
    loading_ = false;
    settled_();
  }

  // Runs `task` for the current load: `onValue` gets its result, `onFailure` its exception, but
  // only while the owner lives and no newer load has started.
  template <typename T, typename OnValue, typename OnFailure>
  void run(QCoro::Task<T>&& task, OnValue onValue, OnFailure onFailure) {
    const quint64 generation = generation_;
    brenk::spawnFor(
        owner_, std::move(task),
        [this, generation, onValue = std::move(onValue)](auto&&... value) mutable {
          if (generation == generation_) onValue(std::forward<decltype(value)>(value)...);
        },
        [this, generation, onFailure = std::move(onFailure)](std::exception_ptr failure) mutable {
          if (generation == generation_) onFailure(failure);
        });
  }

 private:
  QObject* owner_;
  std::function<void()> settled_;
  bool loading_ = true;
  std::optional<QString> error_;
  quint64 generation_ = 0;
};

// The bytes of a stored object, which is kept alive until they have arrived.
QCoro::Task<QByteArray> storedObjectBytes(std::shared_ptr<brenk::S3Object> object);

// The bytes of a stored object, then `work` on them on a worker thread, so that the window keeps
// answering while a large file is read; a failure of either is the task's failure. `work` must
// touch nothing of the UI thread (the log included).
template <typename Work>
QCoro::Task<std::invoke_result_t<Work&, const QByteArray&>> storedObjectBytesReadOffThread(std::shared_ptr<brenk::S3Object> object,
                                                                                           Work work) {
  using Result = std::invoke_result_t<Work&, const QByteArray&>;
  using Outcome = std::pair<std::optional<Result>, std::exception_ptr>;
  const QByteArray bytes = co_await storedObjectBytes(std::move(object));
  QFuture<Outcome> reading = QtConcurrent::run([bytes, work]() mutable -> Outcome {
    try {
      return {std::optional<Result>(work(bytes)), nullptr};
    } catch (...) {
      return {std::nullopt, std::current_exception()};
    }
  });
  Outcome outcome = co_await reading;
  if (outcome.second) std::rethrow_exception(outcome.second);
  co_return std::move(*outcome.first);
}

// Logs a viewer's failed load with the id of the file it was for.
void logViewerLoadError(const QString& message, const QString& fileId);
// The same for a stored object ("unknown" when it has no id).
void logViewerLoadError(const QString& message, const brenk::S3Object& object);

}  // namespace brenk
