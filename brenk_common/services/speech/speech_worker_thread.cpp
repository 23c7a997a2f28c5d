#include "brenk_common/services/speech/speech_worker_thread.h"

#include <QPointer>
#include <mutex>
#include <vector>

#include "brenk_common/services/speech/speech_worker.h"

namespace brenk::speech {

// Whether the worker's replies still go to this object: until its destructor begins. The worker's
// thread can outlive the object (a quit does not wait for it), so the lock keeps a reply from
// being posted to an object being destroyed.
struct SpeechWorkerThread::ReplyTarget {
  std::mutex lock;
  bool open = true;
};

namespace {

// What a program that is ending leaves to the process's end: workers, and the threads that were
// in the middle of a message. Reachable, so a leak check does not count them, and never freed,
// not even by the static destructors at exit.
struct KeptUntilProcessEnd {
  std::mutex lock;
  std::vector<std::shared_ptr<SpeechWorker>> workers;
  std::vector<QThread*> threads;
};

KeptUntilProcessEnd& keptUntilProcessEnd() {
  static auto* kept = new KeptUntilProcessEnd;
  return *kept;
}

}  // namespace

SpeechWorkerThread::SpeechWorkerThread(RuntimeFactory makeRuntime, QObject* parent)
    : QObject(parent), thread_(new QThread), replyTarget_(std::make_shared<ReplyTarget>()) {
  thread_->setObjectName(QStringLiteral("speech-worker"));
  context_ = new QObject;
  context_->moveToThread(thread_);
  QObject::connect(thread_, &QThread::finished, context_, &QObject::deleteLater);
  thread_->start();
  QPointer<SpeechWorkerThread> self(this);
  // Replies are handed to this object's thread one by one, so they keep their order.
  auto send = [self, target = replyTarget_](SpeechWorkerReply reply) {
    const std::lock_guard<std::mutex> held(target->lock);
    if (!target->open) return;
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
  {
    const std::lock_guard<std::mutex> held(replyTarget_->lock);
    replyTarget_->open = false;
  }
  // Nobody is left to hear the replies of what is still queued: the worker drops it rather than
  // recognise the audio left, so the program ends without waiting for that. A message already
  // being handled ends first, unless the program is ending.
  thread_->requestInterruption();
  if (freeWorkerAtEnd_) {
    // The worker frees its runtime objects on its own thread.
    QMetaObject::invokeMethod(context_, [this] { worker_.reset(); }, Qt::BlockingQueuedConnection);
  }
  thread_->quit();
  if (!freeWorkerAtEnd_) {
    KeptUntilProcessEnd& kept = keptUntilProcessEnd();
    const std::lock_guard<std::mutex> held(kept.lock);
    kept.workers.push_back(std::move(worker_));
    // No message starts once the interruption is asked for, so a thread not handling one now
    // only has its event loop to leave.
    if (handling_->load()) {
      kept.threads.push_back(thread_);
      return;
    }
  }
  thread_->wait();
  delete thread_;
}

void SpeechWorkerThread::post(SpeechWorkerRequest message) {
  std::shared_ptr<SpeechWorker> worker = worker_;
  QMetaObject::invokeMethod(
      context_,
      [worker, handling = handling_, message = std::move(message)] {
        // Marked before the check, so a stop that sees no message in hand sees none start.
        handling->store(true);
        if (!QThread::currentThread()->isInterruptionRequested()) worker->handleMessage(message);
        handling->store(false);
      },
      Qt::QueuedConnection);
}

}  // namespace brenk::speech
