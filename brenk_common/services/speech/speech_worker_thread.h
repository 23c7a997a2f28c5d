#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

#include "brenk_common/platform/speech/speech_runtime.h"
#include "brenk_common/services/speech/speech_worker_messages.h"

namespace brenk::speech {

class SpeechWorker;

// The speech worker on a thread of its own. `post` queues a message and returns at once; the
// worker handles the messages one at a time in the order posted, and its replies arrive as
// `replied` on the thread that made this object, in the order they were sent. Destroying it
// drops the messages not yet handled, frees the worker on its thread (unless it is kept until
// the process ends) and ends the thread.
class SpeechWorkerThread : public QObject {
  Q_OBJECT

 public:
  using RuntimeFactory = std::function<std::shared_ptr<SpeechRuntime>()>;
  // `makeRuntime` runs on the worker's thread.
  explicit SpeechWorkerThread(RuntimeFactory makeRuntime, QObject* parent = nullptr);
  ~SpeechWorkerThread() override;

  void post(SpeechWorkerRequest message);
  QThread* workerThread() const { return thread_; }
  // For a program that is ending: the destructor then ends the thread without freeing the worker
  // and its runtime, which stay in memory until the process ends and takes it back (freeing a
  // recogniser's models costs a busy core a few hundred milliseconds that a quit need not wait).
  // Nor does it wait for a message the worker is in the middle of (loading the recogniser's
  // models takes seconds of a busy core, in steps that cannot be cut short): the thread ends on
  // its own once that step is over, or with the process; its replies then go nowhere.
  void keepWorkerUntilProcessEnd() { freeWorkerAtEnd_ = false; }

 signals:
  void replied(const brenk::speech::SpeechWorkerReply& reply);

 private:
  struct ReplyTarget;

  QThread* thread_ = nullptr;
  QObject* context_ = nullptr;  // lives on the worker's thread
  std::shared_ptr<SpeechWorker> worker_;
  std::shared_ptr<ReplyTarget> replyTarget_;
  // Set on the worker's thread while it handles a message.
  std::shared_ptr<std::atomic<bool>> handling_ = std::make_shared<std::atomic<bool>>(false);
  bool freeWorkerAtEnd_ = true;
};

}  // namespace brenk::speech
