#pragma once

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include "brenk_common/models/integrations/fergus.h"
#include "brenk_common/models/integrations/integration_settings.h"
#include "brenk_common/providers/providers.h"
#include "kestrova/services/api/integrations_service.h"

namespace kestrova {

using IntegrationPtr = std::shared_ptr<const brenk::Integration>;

// Which integrations are connected, with which instances, and the latest export reply of each.
struct IntegrationsState {
  bool isLoading = false;
  std::optional<QString> error;  // the text of the last failure
  // Whether that failure was the listing of the integrations (a failed change of an instance,
  // a disconnect or an export leaves this false, and the listed integrations stand).
  bool loadFailed = false;
  // Integration id → its connected instances, ids in the order the service listed them; an id is
  // present only with at least one entry.
  QList<std::pair<QString, QList<IntegrationPtr>>> integrations;
  // Export key (the integration id, or id ":" instance id) → the latest reply.
  QMap<QString, std::shared_ptr<const brenk::ExportResponse>> lastExports;

  // `error` is always replaced (left out: cleared) and `loadFailed` cleared; the maps are kept
  // unless given.
  IntegrationsState copyWith(bool loading, std::optional<QString> newError = std::nullopt,
                             std::optional<QList<std::pair<QString, QList<IntegrationPtr>>>> newIntegrations =
                                 std::nullopt,
                             std::optional<QMap<QString, std::shared_ptr<const brenk::ExportResponse>>> newExports =
                                 std::nullopt) const;

  QList<IntegrationPtr> entriesOf(const QString& id) const;
  // The default entry of the id, else its first; none when it has none.
  IntegrationPtr getIntegration(const QString& id) const;
  // The Fergus entry of that instance id, or none.
  IntegrationPtr getInstance(const QString& instanceId) const;
  QList<IntegrationPtr> getInstances() const;
  int getInstanceCount(const QString& id) const;
  bool hasEnabledInstance(const QString& id) const;
};

// Loads and changes the integrations through the service, then reloads.
class IntegrationsController : public brenk::StateController<IntegrationsState> {
 public:
  explicit IntegrationsController(brenk::ProviderContainer& container);

  // Never fails: a failure of the listing is kept in `error` with the previous integrations. A
  // configured integration whose instances cannot be listed is shown through its own entry of
  // the list (a warning is logged).
  QCoro::Task<> loadIntegrations();
  // The Fergus accounts; each reloads on success, keeps the failure in `error` and raises it.
  QCoro::Task<> createInstance(QString displayName, brenk::FergusAuth auth,
                               std::optional<brenk::Json> customSettings = std::nullopt);
  QCoro::Task<> updateInstance(QString instanceId, std::optional<QString> displayName, brenk::FergusAuth auth,
                               std::optional<brenk::Json> customSettings = std::nullopt);
  QCoro::Task<> deleteInstance(QString instanceId);
  QCoro::Task<> setDefaultInstance(QString instanceId);
  QCoro::Task<> disableIntegration(QString integrationId);
  // Never fails; the state is left as it is.
  QCoro::Task<bool> testConnection();
  // Each stores its reply under its export key; a failure is kept in `error` and raised.
  QCoro::Task<std::shared_ptr<const brenk::ExportResponse>> exportViaIntegration(
      QString integrationId, std::shared_ptr<const brenk::ExportRequest> request);
  QCoro::Task<std::shared_ptr<const brenk::ExportResponse>> exportViaInstance(
      QString integrationId, QString instanceId, std::shared_ptr<const brenk::ExportRequest> request);

 private:
  QCoro::Task<std::shared_ptr<IntegrationsService>> service();
  // Runs a change of the instances: loading, the call, the success line, the reload; on failure
  // the error line with `properties` and the failure, `error` set, and the failure raised.
  QCoro::Task<> change(std::function<QCoro::Task<>(const IntegrationsService&)> call, QString successText,
                       QString failureText, brenk::Json properties);
  QCoro::Task<std::shared_ptr<const brenk::ExportResponse>> runExport(
      std::function<QCoro::Task<std::shared_ptr<const brenk::ExportResponse>>(const IntegrationsService&)> call,
      QString exportKey, QString successText, QString failureText, brenk::Json properties);

  brenk::ProviderContainer& container_;
};

// One service over the shared client, rebuilt when the client changes; kept for the run.
extern const brenk::FutureProvider<std::shared_ptr<IntegrationsService>> integrationsServiceProvider;
// Starts with nothing loaded: callers run loadIntegrations. Kept for the run.
extern const brenk::StateControllerProvider<IntegrationsController> integrationsControllerProvider;
// getIntegration of the id, recomputed on every change of the state.
extern const brenk::ProviderFamily<IntegrationPtr, QString> integrationProvider;

}  // namespace kestrova
