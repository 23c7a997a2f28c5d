/*
 * Keeps the configured integrations and the latest export replies, and changes them through the
 * service. loadIntegrations() asks which integrations are configured, then for the instances of
 * each, and publishes the result in one step. The five changing methods share change(), which runs
 * one call and then loads everything again; the two exports share runExport(), which stores the
 * reply instead. Both of these record a failure in the state and rethrow it, while
 * loadIntegrations() and testConnection() log theirs and do not raise it. Where state is set after
 * a wait, a QPointer first tells whether the controller still exists.
 */
#include "kestrova/services/providers/integrations_provider.h"

#include <QPointer>
#include <algorithm>

#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/integrations/integration_registry.h"

using namespace brenk;

namespace kestrova {

namespace {

// getInstance and getInstances look under this id alone, so instances of other integrations are
// not found through them.
const QString kFergus = QStringLiteral("fergus");

Json withFailure(Json properties, const std::exception_ptr& failure) {
  properties["error"] = errorText(failure).toStdString();
  properties["stackTrace"] = errorText(failure).toStdString();
  return properties;
}

// Groups by id in a list, so ids keep the order in which they first came. Integrations with the
// ids a, b, a give two entries: a with two integrations, then b with one. The integration must not
// be null.
void append(QList<std::pair<QString, QList<IntegrationPtr>>>& map, const IntegrationPtr& integration) {
  const QString id = integration->id();
  for (auto& entry : map) {
    if (entry.first == id) {
      entry.second.push_back(integration);
      return;
    }
  }
  map.push_back({id, {integration}});
}

}  // namespace

// Loading and error are replaced on each call, so an error left out is cleared, while integrations
// and exports are kept unless given. loadFailed is not carried over: it returns to its default in
// every copy.
IntegrationsState IntegrationsState::copyWith(
    bool loading, std::optional<QString> newError,
    std::optional<QList<std::pair<QString, QList<IntegrationPtr>>>> newIntegrations,
    std::optional<QMap<QString, std::shared_ptr<const ExportResponse>>> newExports) const {
  IntegrationsState next;
  next.isLoading = loading;
  next.error = std::move(newError);
  next.integrations = newIntegrations ? std::move(*newIntegrations) : integrations;
  next.lastExports = newExports ? std::move(*newExports) : lastExports;
  return next;
}

// An unknown id gives an empty list, which lets the lookups below work without a separate check.
QList<IntegrationPtr> IntegrationsState::entriesOf(const QString& id) const {
  for (const auto& entry : integrations) {
    if (entry.first == id) return entry.second;
  }
  return {};
}

// The entry marked as default wins wherever it stands; without one, the first listed is taken. An
// unknown id gives null.
IntegrationPtr IntegrationsState::getIntegration(const QString& id) const {
  const QList<IntegrationPtr> entries = entriesOf(id);
  if (entries.isEmpty()) return nullptr;
  for (const auto& entry : entries) {
    if (entry->isDefault()) return entry;
  }
  return entries.first();
}

IntegrationPtr IntegrationsState::getInstance(const QString& instanceId) const {
  for (const auto& entry : entriesOf(kFergus)) {
    if (entry->instanceId() == instanceId) return entry;
  }
  return nullptr;
}

QList<IntegrationPtr> IntegrationsState::getInstances() const { return entriesOf(kFergus); }

int IntegrationsState::getInstanceCount(const QString& id) const { return int(entriesOf(id).size()); }

// One enabled entry is enough, whether or not it is the default. An unknown id gives false,
// because any_of over an empty list is false.
bool IntegrationsState::hasEnabledInstance(const QString& id) const {
  const QList<IntegrationPtr> entries = entriesOf(id);
  return std::any_of(entries.begin(), entries.end(), [](const IntegrationPtr& e) { return e->isEnabled(); });
}

IntegrationsController::IntegrationsController(ProviderContainer& container)
    : StateController(IntegrationsState()), container_(container) {}

// Asked for anew by each operation, so a service rebuilt around a new HTTP client is picked up by
// the next call without replacing this controller.
QCoro::Task<std::shared_ptr<IntegrationsService>> IntegrationsController::service() {
  auto service = co_await container_.future(integrationsServiceProvider);
  co_return std::shared_ptr<IntegrationsService>(service);
}

QCoro::Task<> IntegrationsController::loadIntegrations() {
  QPointer<IntegrationsController> self(this);
  // Clears the previous error and keeps the old integrations in the state until the new list is
  // complete.
  setState(state().copyWith(true));
  std::exception_ptr failure;
  QList<std::pair<QString, QList<IntegrationPtr>>> map;
  try {
    QCoro::Task<std::shared_ptr<IntegrationsService>> obtain = service();
    const std::shared_ptr<IntegrationsService> svc = co_await std::move(obtain);
    const IntegrationsService::SettingsList listed = co_await svc->listIntegrations();
    for (const auto& settings : listed) {
      // Settings that are null or not configured cost no instance request.
      if (!settings || !settings->isConfigured) continue;
      try {
        // The inner try confines a failed instance request to its integration, which then falls
        // back to one entry built from its own settings, and the loop goes on. A request that
        // succeeds with no instances adds no entry, as the fallback belongs to failures only.
        const IntegrationsService::SettingsList instances = co_await svc->listInstances(settings->integrationId);
        for (const auto& instance : instances) {
          // The registry must know an id before build is called for it, so instances with other
          // ids are left out.
          if (!instance || !IntegrationRegistry::has(instance->integrationId)) continue;
          append(map, IntegrationRegistry::build(instance->integrationId, instance));
        }
      } catch (...) {
        logWarning(QStringLiteral("Failed to list instances for ") + settings->integrationId +
                       QStringLiteral(", using default"),
                   Json{{"error", errorText(std::current_exception()).toStdString()}});
        if (IntegrationRegistry::has(settings->integrationId)) {
          append(map, IntegrationRegistry::build(settings->integrationId, settings));
        }
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    logError(QStringLiteral("Failed to load integrations"), withFailure(Json::object(), failure));
    // The integrations loaded earlier stay in place next to the error. The flag is set on the copy
    // afterwards because copyWith has no argument for it.
    IntegrationsState failed = state().copyWith(false, errorText(failure));
    failed.loadFailed = true;
    setState(std::move(failed));
    co_return;
  }
  qsizetype total = 0;
  for (const auto& entry : map) total += entry.second.size();
  logInfo(QStringLiteral("Loaded integrations"),
          Json{{"providers", map.size()}, {"totalInstances", total}});
  // Replaces the whole list, so entries the service no longer reports disappear; the stored export
  // replies are kept.
  setState(state().copyWith(false, std::nullopt, map));
}

// Raises a failure of the call itself. A failure of the reload that follows is not raised, since
// loadIntegrations() turns it into state, so a caller sees no exception for a change that went
// through.
QCoro::Task<> IntegrationsController::change(std::function<QCoro::Task<>(const IntegrationsService&)> call,
                                             QString successText, QString failureText, Json properties) {
  QPointer<IntegrationsController> self(this);
  setState(state().copyWith(true));
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<IntegrationsService>> obtain = service();
    const std::shared_ptr<IntegrationsService> svc = co_await std::move(obtain);
    // The call gets a plain reference, so the local `svc` must hold the service until the task has
    // ended.
    QCoro::Task<> run = call(*svc);
    co_await std::move(run);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(failureText, withFailure(properties, failure));
    // Only the state depends on the controller still existing; the log entry and the exception
    // reach their targets either way.
    if (self) setState(state().copyWith(false, errorText(failure)));
    std::rethrow_exception(failure);
  }
  // Logged before the check for the controller, so a successful change is recorded even when there
  // is nothing left to reload.
  logInfo(successText, properties);
  if (!self) co_return;
  QCoro::Task<> reload = loadIntegrations();
  co_await std::move(reload);
}

QCoro::Task<> IntegrationsController::createInstance(QString displayName, FergusAuth auth,
                                                     std::optional<Json> customSettings) {
  // Captures by value, because the call runs only after the service has been awaited. The same
  // holds for the closures of the methods below.
  const auto call = [displayName, auth, customSettings](const IntegrationsService& svc) {
    return svc.createInstance(displayName, auth, customSettings);
  };
  // Only the display name goes into the log properties; the auth and the custom settings are left
  // out, and updateInstance does the same with the instance id.
  QCoro::Task<> run = change(call, QStringLiteral("Created integration instance"),
                             QStringLiteral("Failed to create integration instance"),
                             Json{{"integrationId", "fergus"}, {"displayName", displayName.toStdString()}});
  co_await std::move(run);
}

QCoro::Task<> IntegrationsController::updateInstance(QString instanceId, std::optional<QString> displayName,
                                                     FergusAuth auth, std::optional<Json> customSettings) {
  const auto call = [instanceId, displayName, auth, customSettings](const IntegrationsService& svc) {
    return svc.updateInstance(instanceId, displayName, auth, customSettings);
  };
  QCoro::Task<> run = change(call, QStringLiteral("Updated integration instance"),
                             QStringLiteral("Failed to update integration instance"),
                             Json{{"integrationId", "fergus"}, {"instanceId", instanceId.toStdString()}});
  co_await std::move(run);
}

QCoro::Task<> IntegrationsController::deleteInstance(QString instanceId) {
  const auto call = [instanceId](const IntegrationsService& svc) { return svc.deleteInstance(instanceId); };
  QCoro::Task<> run = change(call, QStringLiteral("Deleted integration instance"),
                             QStringLiteral("Failed to delete integration instance"),
                             Json{{"integrationId", "fergus"}, {"instanceId", instanceId.toStdString()}});
  co_await std::move(run);
}

QCoro::Task<> IntegrationsController::setDefaultInstance(QString instanceId) {
  // No entry is marked here: getIntegration() can return the new default only after the reload in
  // change() has brought the entries back from the service.
  const auto call = [instanceId](const IntegrationsService& svc) { return svc.setDefaultInstance(instanceId); };
  QCoro::Task<> run = change(call, QStringLiteral("Set default integration instance"),
                             QStringLiteral("Failed to set default instance"),
                             Json{{"integrationId", "fergus"}, {"instanceId", instanceId.toStdString()}});
  co_await std::move(run);
}

QCoro::Task<> IntegrationsController::disableIntegration(QString integrationId) {
  // Takes the id of an integration, not of an instance, and logs it under that key.
  const auto call = [integrationId](const IntegrationsService& svc) { return svc.disable(integrationId); };
  QCoro::Task<> run = change(call, QStringLiteral("Disabled integration"), QStringLiteral("Failed to disable integration"),
                             Json{{"integrationId", integrationId.toStdString()}});
  co_await std::move(run);
}

// Leaves the state alone, so neither the loading flag nor the error changes. A failed request and
// a negative answer both come back as false, and the log tells them apart.
QCoro::Task<bool> IntegrationsController::testConnection() {
  bool success = false;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<IntegrationsService>> obtain = service();
    const std::shared_ptr<IntegrationsService> svc = co_await std::move(obtain);
    success = co_await svc->testConnection();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("Failed to test integration connection"),
             withFailure(Json{{"integrationId", "fergus"}}, failure));
    co_return false;
  }
  logInfo(QStringLiteral("Integration connection test"),
          Json{{"integrationId", "fergus"}, {"success", success ? "true" : "false"}});
  co_return bool(success);
}

// Follows the steps of change() but without a reload, as the reply is stored under `exportKey`
// instead.
QCoro::Task<std::shared_ptr<const ExportResponse>> IntegrationsController::runExport(
    std::function<QCoro::Task<std::shared_ptr<const ExportResponse>>(const IntegrationsService&)> call,
    QString exportKey, QString successText, QString failureText, Json properties) {
  QPointer<IntegrationsController> self(this);
  setState(state().copyWith(true));
  std::exception_ptr failure;
  std::shared_ptr<const ExportResponse> reply;
  try {
    QCoro::Task<std::shared_ptr<IntegrationsService>> obtain = service();
    const std::shared_ptr<IntegrationsService> svc = co_await std::move(obtain);
    QCoro::Task<std::shared_ptr<const ExportResponse>> run = call(*svc);
    reply = co_await std::move(run);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(failureText, withFailure(properties, failure));
    if (self) setState(state().copyWith(false, errorText(failure)));
    std::rethrow_exception(failure);
  }
  Json logged = properties;
  // A null reply and one that reports no success are both logged as "false". Neither counts as a
  // failure here: the reply is stored and returned, and the caller has to look at it.
  logged["success"] = reply && reply->success ? "true" : "false";
  logInfo(successText, logged);
  if (self) {
    QMap<QString, std::shared_ptr<const ExportResponse>> exports = state().lastExports;
    // Replaces an earlier reply under the same key, so the map holds the latest one per key.
    exports.insert(exportKey, reply);
    setState(state().copyWith(false, std::nullopt, std::nullopt, exports));
  }
  co_return std::shared_ptr<const ExportResponse>(reply);
}

QCoro::Task<std::shared_ptr<const ExportResponse>> IntegrationsController::exportViaIntegration(
    QString integrationId, std::shared_ptr<const ExportRequest> request) {
  const auto call = [integrationId, request](const IntegrationsService& svc) {
    return svc.exportAssessment(integrationId, request);
  };
  // The log properties allow for a null request and then carry an empty assessment id; the request
  // itself is handed to the service as it came.
  const Json properties{{"integrationId", integrationId.toStdString()},
                        {"assessmentId", request ? request->assessmentId.toStdString() : std::string()}};
  QCoro::Task<std::shared_ptr<const ExportResponse>> run =
      runExport(call, integrationId, QStringLiteral("Exported via integration"),
                QStringLiteral("Failed to export via integration"), properties);
  const auto reply = co_await std::move(run);
  co_return std::shared_ptr<const ExportResponse>(reply);
}

QCoro::Task<std::shared_ptr<const ExportResponse>> IntegrationsController::exportViaInstance(
    QString integrationId, QString instanceId, std::shared_ptr<const ExportRequest> request) {
  const auto call = [integrationId, instanceId, request](const IntegrationsService& svc) {
    return svc.exportWithInstance(integrationId, instanceId, request);
  };
  const Json properties{{"integrationId", integrationId.toStdString()},
                        {"instanceId", instanceId.toStdString()},
                        {"assessmentId", request ? request->assessmentId.toStdString() : std::string()}};
  // The joined key keeps replies apart: instance 42 is stored under "fergus:42", so it replaces
  // neither the reply under "fergus" nor that of another instance.
  QCoro::Task<std::shared_ptr<const ExportResponse>> run =
      runExport(call, integrationId + QLatin1Char(':') + instanceId, QStringLiteral("Exported via integration instance"),
                QStringLiteral("Failed to export via integration instance"), properties);
  const auto reply = co_await std::move(run);
  co_return std::shared_ptr<const ExportResponse>(reply);
}

// Watches the HTTP client, so a new client brings a new service.
const FutureProvider<std::shared_ptr<IntegrationsService>> integrationsServiceProvider(
    QStringLiteral("integrationsServiceProvider"),
    [](Ref& ref) -> QCoro::Task<std::shared_ptr<IntegrationsService>> {
      const auto http = co_await ref.watchFuture(httpClientControllerProvider);
      co_return std::make_shared<IntegrationsService>(http);
    },
    Lifetime::KeepAlive);

// Building the controller loads nothing: the list is filled by loadIntegrations(), called directly
// or after a change. The service is not watched here, so a new one does not discard the
// controller's state.
const StateControllerProvider<IntegrationsController> integrationsControllerProvider(
    QStringLiteral("integrationsControllerProvider"),
    [](Ref& ref) {
      ref.markUserScoped();
      return std::make_unique<IntegrationsController>(ref.container());
    },
    Lifetime::KeepAlive);

// Watches the controller's state, so the integration for an id is looked up again after each
// change; it is null until an entry with that id has been loaded.
const ProviderFamily<IntegrationPtr, QString> integrationProvider(
    QStringLiteral("integrationProvider"),
    [](Ref& ref, const QString& id) { return ref.watch(integrationsControllerProvider).getIntegration(id); },
    Lifetime::KeepAlive);

}  // namespace kestrova
