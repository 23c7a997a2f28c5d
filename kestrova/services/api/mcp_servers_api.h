#pragma once

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

// The transports of a tool server, in the order they are offered.
namespace McpTransport {
inline const QStringList values{QStringLiteral("stdio"), QStringLiteral("sse"), QStringLiteral("http"),
                                QStringLiteral("streamable_http")};
// Every word but "stdio" (an unknown one too) names a remote server.
bool isRemote(const QString& transport);
}  // namespace McpTransport

// Names and values of secrets in the order the user entered them. The values are write-only:
// they travel in one request body and are never logged or kept.
using SecretMap = QList<QPair<QString, QString>>;

// One tool-server registration as the service lists it; it holds only the names of secrets.
struct McpServer {
  QString id;
  QString name;
  QString transport;
  bool enabled = false;
  std::optional<QString> scope;
  brenk::DateTime createdAt;
  brenk::DateTime updatedAt;
  std::optional<QString> command;
  std::optional<QStringList> args;
  std::optional<QStringList> env;
  std::optional<QString> url;
  std::optional<QStringList> headers;
  std::optional<QStringList> toolAllowlist;
  std::optional<QStringList> secretEnvKeys;
  std::optional<QStringList> secretHeaderKeys;

  // An absent or null list is unset; elements that are not texts are dropped.
  static McpServer fromJson(const brenk::Json& json);
};

struct CreateMcpServerRequest {
  QString name;
  QString transport;
  bool enabled = true;
  QString scope;
  std::optional<QString> command;
  QStringList args;
  QStringList env;
  QStringList headers;
  QStringList toolAllowlist;
  std::optional<QString> url;
  std::optional<SecretMap> secretEnv;
  std::optional<SecretMap> secretHeaders;

  brenk::Json toJson() const;
};

struct UpdateMcpServerRequest {
  QString name;
  QString transport;
  std::optional<QString> command;
  std::optional<QString> url;
  bool enabled = true;
  QStringList args;
  QStringList env;
  QStringList headers;
  QStringList toolAllowlist;
  std::optional<SecretMap> secretEnv;
  std::optional<SecretMap> secretHeaders;
  bool updateSecrets = false;  // true overwrites the stored secrets with the maps sent

  brenk::Json toJson() const;
};

struct TestMcpServerRequest {
  QString transport;
  QString url;
  std::optional<SecretMap> headers;
  std::optional<SecretMap> secretHeaders;

  brenk::Json toJson() const;
};

struct TestMcpServerResult {
  bool success = false;
  QStringList tools;
  std::optional<QString> error;

  static TestMcpServerResult fromJson(const brenk::Json& json);
};

// The tool-server registrations of the user and the company. The program only registers
// servers; the service connects to them (also for a test).
class McpServersApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // GET "/go-api/account/mcp-servers?scope=" ("listMcpServers").
  QCoro::Task<QList<McpServer>> listMcpServers(QString scope) const;
  // POST "/go-api/account/mcp-servers" ("createMcpServer"): the reply's "mcpServer".
  QCoro::Task<McpServer> createMcpServer(CreateMcpServerRequest request) const;
  // PUT "/go-api/account/mcp-servers/{id}" ("updateMcpServer").
  QCoro::Task<> updateMcpServer(QString id, UpdateMcpServerRequest request) const;
  // DELETE "/go-api/account/mcp-servers/{id}" ("deleteMcpServer").
  QCoro::Task<> deleteMcpServer(QString id) const;
  // POST "/go-api/account/mcp-servers/test" ("testMcpServer"); a failed test is a result.
  QCoro::Task<TestMcpServerResult> testMcpServer(TestMcpServerRequest request) const;
};

}  // namespace kestrova
