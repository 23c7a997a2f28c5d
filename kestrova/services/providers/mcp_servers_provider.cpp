/*
 * Keeps the list of registered servers for one scope in step with the service. Loading and
 * refreshing share loadServers, which logs and reports a failure before raising it. The changing
 * calls talk to the service first and touch the held state only after it has accepted, so a
 * refused call leaves the list as it was. Since the notifier may be dropped during a request, they
 * hold a guarded pointer and test it before using the state again.
 */
#include "kestrova/services/providers/mcp_servers_provider.h"

#include <QPointer>

#include "brenk_common/error/centralized_error_handler.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "kestrova/services/providers/service_calls.h"

using namespace brenk;

namespace kestrova {

namespace {

const QString kMcpContext = QStringLiteral("mcpServersProvider");

// Data to change: neither loading nor failed.
bool showsDataMcpServersProvider(const AsyncValue<McpServersState>& value) {
  // A reload in progress may still carry the previous value, so hasValue alone is not enough:
  // editing that value would replace the loading state with data.
  return value.hasValue() && !value.isLoading() && !value.hasError();
}

}  // namespace

McpServersState McpServersState::copyWith(std::optional<QList<McpServer>> newServers) const {
  // An empty list counts as given and clears the servers; only nullopt keeps the current ones.
  return McpServersState{newServers ? std::move(*newServers) : servers};
}

McpServersNotifier::McpServersNotifier(QString scope) : scope_(std::move(scope)) {}

QCoro::Task<McpServersState> McpServersNotifier::build(Ref&) {
  QCoro::Task<McpServersState> loading = loadServers();
  const McpServersState loaded = co_await std::move(loading);
  co_return McpServersState(loaded);
}

QCoro::Task<McpServersState> McpServersNotifier::loadServers() {
  // The container pointer and the scope are taken before the first suspension, so nothing after it
  // reads a member of the notifier.
  ProviderContainer* holders = &container();
  const QString scope = scope_;
  std::exception_ptr failure;
  McpServersState loaded;
  try {
    const auto http = co_await readSharedClient(*holders);
    const McpServersApi api(http);
    loaded.servers = co_await api.listMcpServers(scope);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("Failed to load MCP servers (scope=") + scope + QStringLiteral("): ") +
             errorText(failure));
    CentralizedErrorHandler::instance().handleException(failure, kMcpContext);
    std::rethrow_exception(failure);
  }
  co_return McpServersState(loaded);
}

QCoro::Task<> McpServersNotifier::refresh() {
  // A failure has already been logged and reported by loadServers by the time reloadWith turns it
  // into the error value.
  return reloadWith([this] { return loadServers(); });
}

QCoro::Task<McpServer> McpServersNotifier::createMcpServer(CreateMcpServerRequest request) {
  QPointer<McpServersNotifier> self(this);
  ProviderContainer* holders = &container();
  const auto http = co_await readSharedClient(*holders);
  const McpServersApi api(http);
  const McpServer created = co_await api.createMcpServer(request);
  // The list current now, which a refresh may have replaced meanwhile.
  if (self && showsDataMcpServersProvider(state())) {
    QList<McpServer> servers = state().valueOrNull()->servers;
    servers.prepend(created);
    setState(AsyncValue<McpServersState>::data(state().valueOrNull()->copyWith(servers)));
  }
  co_return McpServer(created);
}

QCoro::Task<> McpServersNotifier::updateMcpServer(McpServer server, UpdateMcpServerRequest request) {
  QPointer<McpServersNotifier> self(this);
  ProviderContainer* holders = &container();
  const QString id = server.id;
  const auto http = co_await readSharedClient(*holders);
  const McpServersApi api(http);
  // A failure here leaves the coroutine at once, so the reload below runs only after an accepted
  // update.
  co_await api.updateMcpServer(id, request);
  if (!self) co_return;
  QCoro::Task<> reloading = refresh();
  co_await std::move(reloading);
}

QCoro::Task<> McpServersNotifier::deleteMcpServer(McpServer server) {
  QPointer<McpServersNotifier> self(this);
  ProviderContainer* holders = &container();
  const QString id = server.id;
  const auto http = co_await readSharedClient(*holders);
  const McpServersApi api(http);
  co_await api.deleteMcpServer(id);
  // The deletion on the service has succeeded by now; when the notifier is gone or shows no data,
  // only the local edit is skipped.
  if (!self || !showsDataMcpServersProvider(state())) co_return;
  // Read after the request, not before it, so a list that was refreshed meanwhile is the one
  // edited.
  QList<McpServer> servers = state().valueOrNull()->servers;
  servers.removeIf([&id](const McpServer& listed) { return listed.id == id; });
  setState(AsyncValue<McpServersState>::data(state().valueOrNull()->copyWith(servers)));
}

// Reads no member after the first suspension and sets no state, so it needs no guarded pointer.
QCoro::Task<TestMcpServerResult> McpServersNotifier::testMcpServer(TestMcpServerRequest request) {
  ProviderContainer* holders = &container();
  const auto http = co_await readSharedClient(*holders);
  const McpServersApi api(http);
  const TestMcpServerResult result = co_await api.testMcpServer(request);
  co_return TestMcpServerResult(result);
}

// The family argument becomes the notifier's scope, which keeps the user and company lists in
// separate holders.
const ControllerProviderFamily<McpServersNotifier, QString> mcpServersProvider(
    QStringLiteral("mcpServersProvider"),
    [](const QString& scope) { return std::make_unique<McpServersNotifier>(scope); });

}  // namespace kestrova
