/*
 * Each operation follows one path: makeJob builds a QtKeychain job for the service and key, run
 * suspends the coroutine until the job finishes, and the method then reads the outcome from that
 * job. A missing entry is an ordinary result for read and remove, while other errors become a
 * StateError carrying the job's own text.
 */
#include "brenk_common/platform/secure_store/keychain_secure_store.h"

#include <qt6keychain/keychain.h>

#include <QCoroSignal>
#include <memory>

#include "brenk_common/error/errors.h"

namespace brenk {

namespace {

// The waiting coroutine can resume from within the job's own finished signal, so the job is left
// to the event loop to delete and not destroyed while it is still emitting.
struct JobDeleter {
  void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template <typename J>
std::unique_ptr<J, JobDeleter> makeJob(const QString& service, const QString& key) {
  std::unique_ptr<J, JobDeleter> job(new J(service));
  // The error and text are read after finished, so the job must not delete itself first.
  job->setAutoDelete(false);
  job->setKey(key);
  return job;
}

QCoro::Task<> run(QKeychain::Job* job) {
  job->start();
  co_await qCoro(job, &QKeychain::Job::finished);
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
  auto job = makeJob<QKeychain::ReadPasswordJob>(service_, key);
  co_await run(job.get());
  if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
  if (job->error() != QKeychain::NoError) {
    throw StateError(QStringLiteral("The credential store cannot be read: %1").arg(job->errorString()));
  }
  co_return job->textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value) {
  auto job = makeJob<QKeychain::WritePasswordJob>(service_, key);
  job->setTextData(value);
  co_await run(job.get());
  if (job->error() != QKeychain::NoError) {
    throw StateError(QStringLiteral("The credential store cannot be written: %1").arg(job->errorString()));
  }
}

QCoro::Task<> KeychainSecureStore::remove(QString key) {
  auto job = makeJob<QKeychain::DeletePasswordJob>(service_, key);
  co_await run(job.get());
  if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
    throw StateError(QStringLiteral("The credential store cannot be changed: %1").arg(job->errorString()));
  }
}

}  // namespace brenk
