#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/models/assessment.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

// The two changing snapshot calls, instrumented. The service keeps snapshots of an assessment;
// before a restore it saves the current state as a backup snapshot.
class SnapshotService : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;
  // The new snapshot's id; ApiError SNAPSHOT_CREATION_ERROR when the reply names none.
  QCoro::Task<QString> createSnapshot(QString assessmentId) const;
  // The backup snapshot's id; ApiError RESTORE_ERROR when the reply names none.
  QCoro::Task<QString> restoreFromSnapshot(QString assessmentId, QString snapshotId) const;
};

struct SnapshotControllerState {
  bool isCreating = false;
  bool isRestoring = false;
  std::optional<QString> error;

  // Flags not given keep their value; the error is always replaced (none when not given).
  SnapshotControllerState copyWith(std::optional<bool> creating = std::nullopt,
                                   std::optional<bool> restoring = std::nullopt,
                                   std::optional<QString> newError = std::nullopt) const;
};

// The snapshots dialog's progress and last failure. A second operation is not refused.
class SnapshotController : public brenk::StateController<SnapshotControllerState> {
 public:
  explicit SnapshotController(brenk::ProviderContainer& container)
      : brenk::StateController<SnapshotControllerState>(SnapshotControllerState{}), container_(&container) {}
  // The snapshot id, or the service's failure (its message kept as the state's error).
  QCoro::Task<QString> createSnapshot(brenk::Assessment assessment);
  QCoro::Task<QString> restoreFromSnapshot(brenk::Assessment assessment, QString snapshotId);

 private:
  brenk::ProviderContainer* container_;
};

// Kept for the run, made anew whenever the shared client is.
extern const brenk::FutureProvider<std::shared_ptr<SnapshotService>> snapshotServiceProvider;
extern const brenk::StateControllerProvider<SnapshotController> snapshotControllerProvider;

}  // namespace kestrova
