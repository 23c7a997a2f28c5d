/*
 * Creates and restores assessment snapshots by POST and keeps the progress flags and last failure
 * for a view. The controller raises its flag, awaits the service holder, lets the service make the
 * call, then lowers the flag, stores the failure text if there is one and rethrows so that the
 * caller learns of it too. A reply without a usable id becomes an ApiError, so an id handed back
 * is not empty. The service holder watches the client holder, and the controller asks it for the
 * service in each operation instead of keeping one.
 */
#include "kestrova/services/providers/snapshot_providers.h"

#include <QElapsedTimer>
#include <QPointer>

#include "brenk_common/api/api_error.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"

using namespace brenk;

namespace kestrova {

namespace {

// "data" → `key`: a non-empty text, else the ApiError.
QString idFromReply(const HttpResponse& response, const char* key, const QString& missing, const QString& code) {
  const Json reply = reply::object(response, "snapshot reply");
  const Json* data = json::optionalObject(reply, "data");
  // A reply without "data" ends as the same empty optional as an id that is absent, so the one
  // check below covers both, and the empty text as well.
  const std::optional<QString> id = data ? json::optionalString(*data, key) : std::nullopt;
  if (!id || id->isEmpty()) throw ApiError(missing, code);
  return *id;
}

// Rethrows only to learn the type: an ApiError gives its own message, and anything else drops
// through the empty handler to errorText.
QString messageOf(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiError& e) {
    return e.message();
  } catch (...) {
  }
  return errorText(failure);
}

}  // namespace

QCoro::Task<QString> SnapshotService::createSnapshot(QString assessmentId) const {
  const QString endpoint = url({"assessments", PathId(assessmentId, "assessment id"), "snapshot"});
  QElapsedTimer timer;
  timer.start();
  logInfo(QStringLiteral("Creating assessment snapshot"),
          Json{{"assessmentId", assessmentId.toStdString()}, {"endpoint", endpoint.toStdString()}});
  auto http = this->http();
  // The lambda holds its own copies of the client handle and the address, so sending does not
  // reach back through this object.
  std::function<QCoro::Task<HttpResponse>()> send = [http, endpoint]() {
    return http->post(endpoint, {}, QStringLiteral("createSnapshot"));
  };
  std::function<QString(const HttpResponse&)> read = [](const HttpResponse& response) {
    return idFromReply(response, "snapshotUID", QStringLiteral("Snapshot creation returned no UID"),
                       QStringLiteral("SNAPSHOT_CREATION_ERROR"));
  };
  QCoro::Task<QString> call = instrumentedCall<QString>(endpoint, QStringLiteral("POST"), std::move(send), std::move(read));
  const QString id = co_await std::move(call);
  logInfo(QStringLiteral("Assessment snapshot created successfully"),
          Json{{"assessmentId", assessmentId.toStdString()},
               {"snapshotUid", id.toStdString()},
               {"duration", QString::number(timer.elapsed()).toStdString()}});
  co_return QString(id);
}

// The id handed back names the backup (the reply's backupSnapshotUID), not the snapshot passed in;
// a caller must not mix up the two.
QCoro::Task<QString> SnapshotService::restoreFromSnapshot(QString assessmentId, QString snapshotId) const {
  const QString endpoint = url(
      {"assessments", PathId(assessmentId, "assessment id"), "restore", PathId(snapshotId, "snapshot id")});
  QElapsedTimer timer;
  timer.start();
  logInfo(QStringLiteral("Restoring assessment from snapshot"),
          Json{{"assessmentId", assessmentId.toStdString()},
               {"snapshotId", snapshotId.toStdString()},
               {"endpoint", endpoint.toStdString()}});
  auto http = this->http();
  std::function<QCoro::Task<HttpResponse>()> send = [http, endpoint]() {
    return http->post(endpoint, {}, QStringLiteral("restoreFromSnapshot"));
  };
  std::function<QString(const HttpResponse&)> read = [](const HttpResponse& response) {
    return idFromReply(response, "backupSnapshotUID", QStringLiteral("Restore returned no backup UID"),
                       QStringLiteral("RESTORE_ERROR"));
  };
  QCoro::Task<QString> call = instrumentedCall<QString>(endpoint, QStringLiteral("POST"), std::move(send), std::move(read));
  const QString backup = co_await std::move(call);
  logInfo(QStringLiteral("Assessment restored from snapshot successfully"),
          Json{{"assessmentId", assessmentId.toStdString()},
               {"snapshotId", snapshotId.toStdString()},
               {"backupUid", backup.toStdString()},
               {"duration", QString::number(timer.elapsed()).toStdString()}});
  co_return QString(backup);
}

// With isCreating true and an error set, copyWith(false) gives isCreating false, isRestoring as it
// was and no error.
SnapshotControllerState SnapshotControllerState::copyWith(std::optional<bool> creating, std::optional<bool> restoring,
                                                          std::optional<QString> newError) const {
  SnapshotControllerState copy;
  copy.isCreating = creating.value_or(isCreating);
  copy.isRestoring = restoring.value_or(isRestoring);
  copy.error = std::move(newError);
  return copy;
}

QCoro::Task<QString> SnapshotController::createSnapshot(Assessment assessment) {
  // The controller may be deleted while the request is out. self is then null and the state is
  // left alone, but the caller still gets the id or the failure.
  QPointer<SnapshotController> self(this);
  ProviderContainer* holders = container_;
  // Raises isCreating and drops the previous error in one step; the isRestoring of a restore under
  // way stays as it is.
  setState(state().copyWith(true, std::nullopt, std::nullopt));
  std::exception_ptr failure;
  QString id;
  try {
    const std::shared_ptr<SnapshotService> service = co_await holders->future(snapshotServiceProvider);
    id = co_await service->createSnapshot(assessment.id);
  } catch (...) {
    // Held past the handler so that the state is brought up to date first and the same exception
    // then goes on to the caller.
    failure = std::current_exception();
  }
  if (failure) {
    if (self) setState(state().copyWith(false, std::nullopt, messageOf(failure)));
    std::rethrow_exception(failure);
  }
  if (self) setState(state().copyWith(false));
  co_return QString(id);
}

// Takes the same course as createSnapshot with isRestoring as its flag.
QCoro::Task<QString> SnapshotController::restoreFromSnapshot(Assessment assessment, QString snapshotId) {
  QPointer<SnapshotController> self(this);
  ProviderContainer* holders = container_;
  setState(state().copyWith(std::nullopt, true, std::nullopt));
  std::exception_ptr failure;
  QString backup;
  try {
    const std::shared_ptr<SnapshotService> service = co_await holders->future(snapshotServiceProvider);
    backup = co_await service->restoreFromSnapshot(assessment.id, snapshotId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (self) setState(state().copyWith(std::nullopt, false, messageOf(failure)));
    std::rethrow_exception(failure);
  }
  if (self) setState(state().copyWith(std::nullopt, false));
  co_return QString(backup);
}

const FutureProvider<std::shared_ptr<SnapshotService>> snapshotServiceProvider(
    QStringLiteral("snapshotServiceProvider"),
    [](Ref& ref) -> QCoro::Task<std::shared_ptr<SnapshotService>> {
      // The service is built only once the client has arrived, and a failure to get the client
      // becomes this holder's failure.
      std::shared_ptr<HttpClientWrapper> http = co_await ref.watchFuture(httpClientControllerProvider);
      co_return std::make_shared<SnapshotService>(http);
    },
    Lifetime::KeepAlive);

const StateControllerProvider<SnapshotController> snapshotControllerProvider(
    QStringLiteral("snapshotControllerProvider"),
    [](Ref& ref) {
      // The progress and the last failure are the user's: reset with the session.
      ref.markUserScoped();
      // The controller keeps the container's address, not a share in it, so the container has to
      // outlive the controller.
      return std::make_unique<SnapshotController>(ref.container());
    },
    Lifetime::KeepAlive);

}  // namespace kestrova
