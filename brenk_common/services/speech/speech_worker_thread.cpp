#include "brenk_common/services/speech/speech_worker_thread.h"

#include <vector>

#include "brenk_common/services/speech/speech_worker.h"

namespace brenk::speech {

namespace {

// Workers whose program is ending: reachable, so a leak check does not count them, and never
// freed, not even by the static destructors at exit.
std::vector<std::shared_ptr<SpeechWorker>>& workersKeptUntilProcessEnd() {
  static auto* kept = new std::vector<std::shared_ptr<SpeechWorker>>;
  return *kept;
}

}  // namespace

SpeechWorkerThread::SpeechWorkerThread(RuntimeFactory makeRuntime, QObject* parent)
    : QObject(parent), thread_(new QThread) {
  thread_->setObjectName(QStringLiteral("speech-worker"));
  context_ = new QObject;
  context_->moveToThread(thread_);
  QObject::connect(thread_, &QThread::finished, context_, &QObject::deleteLater);
  thread_->start();
  QPointer<SpeechWorkerThread> self(this);
  // Replies are handed to this object's thread one by one, so they keep their order.
  auto send = [self](SpeechWorkerReply reply) {
    if (!self) return;
    QMetaObject::invokeMethod(
        self.data(),
        [self, reply = std::move(reply)] {
          if (self) emit self->replied(reply);
        },
        Qt::QueuedConnection);
  };
  QMetaObject::invokeMethod(
      context_, [this, makeRuntime = std::move(makeRuntime), send] {
        worker_ = std::make_shared<SpeechWorker>(makeRuntime(), send);
      },
      Qt::BlockingQueuedConnection);
}

SpeechWorkerThread::~SpeechWorkerThread() {
  // Nobody is left to hear the replies of what is still queued: the worker drops it rather than
  // recognise the audio left, so the program ends without waiting for that. A message already
  // being handled ends first.
  thread_->requestInterruption();
  if (freeWorkerAtEnd_) {
    // The worker frees its runtime objects on its own thread.
    QMetaObject::invokeMethod(context_, [this] { worker_.reset(); }, Qt::BlockingQueuedConnection);
  } else {
    workersKeptUntilProcessEnd().push_back(std::move(worker_));
  }
  thread_->quit();
  thread_->wait();
  delete thread_;
}

void SpeechWorkerThread::post(SpeechWorkerRequest message) {
  std::shared_ptr<SpeechWorker> worker = worker_;
  QMetaObject::invokeMethod(
      context_,
      [worker, message = std::move(message)] {
        if (!QThread::currentThread()->isInterruptionRequested()) worker->handleMessage(message);
      },
      Qt::QueuedConnection);
}

}  // namespace brenk::speech
