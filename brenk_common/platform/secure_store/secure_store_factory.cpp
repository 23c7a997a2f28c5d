/*
 * Decides at start-up which secure store a run gets. openSecureStore awaits probeKeychain, which
 * starts one trial read and a timer and wakes on whichever fires first. Both report through a
 * shared ProbeState, whose done flag tells an answer from a timeout.
 */
#include "brenk_common/platform/secure_store/secure_store_factory.h"

#include <qt6keychain/keychain.h>

#include <QCoroSignal>
#include <QTimer>

#include "brenk_common/logging/logging.h"
#include "brenk_common/platform/cognito/shared_operation.h"
#include "brenk_common/platform/secure_store/in_memory_secure_store.h"
#include "brenk_common/platform/secure_store/keychain_secure_store.h"

namespace brenk {

namespace {

// What the probe learnt; shared with the job's callback, which may come after the probe gave up.
struct ProbeState {
  bool done = false;
  QKeychain::Error error = QKeychain::NoError;
  QString errorString;
  OperationSignal signal;
};

}  // namespace

QCoro::Task<bool> probeKeychain(QString service, std::chrono::milliseconds timeout, QString* problem) {
  auto state = std::make_shared<ProbeState>();
  auto* job = new QKeychain::ReadPasswordJob(service);
  // The job may outlive the probe after a timeout, so it frees itself, and its callback holds the
  // state by shared pointer. A late answer touches just that state, not the caller's `problem`.
  job->setAutoDelete(true);
  // The value under this key is not used; what counts is the error code the read ends with.
  job->setKey(QStringLiteral("version"));
  QObject::connect(job, &QKeychain::Job::finished, &state->signal, [state](QKeychain::Job* j) {
    state->done = true;
    state->error = j->error();
    state->errorString = j->errorString();
    emit state->signal.finished();
  });
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &state->signal, [state] { emit state->signal.finished(); });
  timer.start(timeout);
  job->start();
  // A job that finished inside start() has already emitted the signal, and waiting now would last
  // until the timeout.
  if (!state->done) co_await qCoro(&state->signal, &OperationSignal::finished);
  timer.stop();
  // Waking with done still false means that the timer fired.
  if (!state->done) {
    if (problem) *problem = QStringLiteral("the credential store did not answer within %1 ms").arg(timeout.count());
    co_return false;
  }
  if (state->error == QKeychain::NoError || state->error == QKeychain::EntryNotFound) co_return true;
  if (problem) {
    *problem = state->errorString.isEmpty() ? QStringLiteral("the credential store is not available") : state->errorString;
  }
  co_return false;
}

QCoro::Task<OpenedSecureStore> openSecureStore(QString service, std::chrono::milliseconds probeTimeout) {
  OpenedSecureStore opened;
  QString problem;
  if (co_await probeKeychain(service, probeTimeout, &problem)) {
    opened.store = std::make_unique<KeychainSecureStore>(service);
    opened.persistent = true;
    co_return opened;
  }
  logWarning(QStringLiteral("[SecureStore] credential store unavailable (") + problem +
             QStringLiteral("); the sign-in is kept in memory for this run only"));
  opened.store = std::make_unique<InMemorySecureStore>();
  // Stays empty when the credential store was opened.
  opened.problem = problem;
  co_return opened;
}

}  // namespace brenk
