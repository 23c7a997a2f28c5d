#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/providers/providers.h"
#include "kestrova/services/api/mcp_servers_api.h"

namespace kestrova {

// One scope's tool-server registrations in the service's order, servers created since the last
// load first.
struct McpServersState {
  QList<McpServer> servers;

  McpServersState copyWith(std::optional<QList<McpServer>> newServers = std::nullopt) const;
};

// The registrations of one scope ("user" or "company"). Create and delete change the list in
// place; an update loads the scope again. Every operation reads the shared client once (not
// watched).
class McpServersNotifier : public brenk::AsyncController<McpServersState> {
 public:
  explicit McpServersNotifier(QString scope);
  const QString& scope() const { return scope_; }

  // The first load of the scope; a failure is logged, reported and becomes the holder's error.
  QCoro::Task<McpServersState> build(brenk::Ref& ref) override;
  // Loads the scope again through loading; a failure becomes the error value and is not raised.
  QCoro::Task<> refresh();
  // The scope is the request's. The created server goes first when the holder shows data.
  QCoro::Task<McpServer> createMcpServer(CreateMcpServerRequest request);
  // Then loads the scope again (the reply carries no record); a failed reload ends in the error
  // value, not in a failure of the update.
  QCoro::Task<> updateMcpServer(McpServer server, UpdateMcpServerRequest request);
  // Removes every listed server with that id when the holder shows data.
  QCoro::Task<> deleteMcpServer(McpServer server);
  // The service tries the connection; the list does not change.
  QCoro::Task<TestMcpServerResult> testMcpServer(TestMcpServerRequest request);

 private:
  QCoro::Task<McpServersState> loadServers();

  QString scope_;
};

// One holder per scope text, "mcpServersProvider(user)"; each dropped when no screen watches it.
// Create, update, delete and test failures reach the caller with the list unchanged.
extern const brenk::ControllerProviderFamily<McpServersNotifier, QString> mcpServersProvider;

}  // namespace kestrova
