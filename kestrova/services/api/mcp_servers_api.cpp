/*
 * Registers, lists, changes, deletes and tests tool servers through the service's account
 * addresses. Requests turn themselves into Json bodies, the API methods send them, and replies are
 * read back into McpServer or TestMcpServerResult. Secrets go one way: request maps carry names
 * and values, while a server read back has only the key names. The create and update bodies treat
 * empty values differently, so a change to one toJson does not carry over to the other as it
 * stands.
 */
#include "kestrova/services/api/mcp_servers_api.h"

namespace kestrova {

using brenk::Json;
namespace json = brenk::json;

bool McpTransport::isRemote(const QString& transport) { return transport != QLatin1String("stdio"); }

namespace {

// The texts of a list; none when absent or null. Elements that are not texts are dropped.
std::optional<QStringList> optionalTexts(const Json& object, std::string_view key) {
  const Json* list = json::find(object, key);
  if (!list) return std::nullopt;
  // A value of the wrong kind fails the whole read, but a wrong element does not: ["a", 1, "b"]
  // gives "a" and "b".
  if (!list->is_array()) {
    throw brenk::TypeError(QStringLiteral("%1: expected a List, got %2")
                               .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), json::kindName(*list)));
  }
  QStringList out;
  for (const Json& entry : *list) {
    if (entry.is_string()) out.push_back(QString::fromStdString(entry.get<std::string>()));
  }
  return out;
}

Json objectOf(const SecretMap& map) {
  Json out = Json::object();
  // Assigning by key means that a repeated name keeps its last value: the pairs (K, 1) and (K, 2)
  // give {"K":"2"}.
  for (const auto& [name, value] : map) out[name.toStdString()] = value.toStdString();
  return out;
}

void putText(Json& out, const char* key, const std::optional<QString>& value) {
  // A text that is set but empty is still written, as ""; only an unset one leaves the key out.
  if (value) out[key] = value->toStdString();
}

}  // namespace

McpServer McpServer::fromJson(const Json& json) {
  // The parameter has the same name as the namespace, but a name before `::` is looked up only
  // among namespaces, types and templates, so these calls still reach the helpers.
  json::requireObject(json, "mcpServer");
  McpServer s;
  s.id = json::requireString(json, "id");
  s.name = json::requireString(json, "name");
  s.transport = json::requireString(json, "transport");
  // A missing flag reads as disabled, although a new CreateMcpServerRequest starts out enabled.
  s.enabled = json::optionalBool(json, "enabled").value_or(false);
  s.scope = json::optionalString(json, "scope");
  s.createdAt = brenk::DateTime::parse(json::requireString(json, "createdAt"));
  s.updatedAt = brenk::DateTime::parse(json::requireString(json, "updatedAt"));
  s.command = json::optionalString(json, "command");
  s.args = optionalTexts(json, "args");
  s.env = optionalTexts(json, "env");
  s.url = json::optionalString(json, "url");
  s.headers = optionalTexts(json, "headers");
  s.toolAllowlist = optionalTexts(json, "toolAllowlist");
  s.secretEnvKeys = optionalTexts(json, "secretEnvKeys");
  s.secretHeaderKeys = optionalTexts(json, "secretHeaderKeys");
  return s;
}

Json CreateMcpServerRequest::toJson() const {
  Json out = Json::object();
  out["name"] = name.toStdString();
  out["transport"] = transport.toStdString();
  out["enabled"] = enabled;
  out["scope"] = scope.toStdString();
  putText(out, "command", command);
  // Empty lists and empty secret maps are left out, so the body cannot tell an empty list from one
  // never filled in.
  if (!args.isEmpty()) out["args"] = json::fromStringList(args);
  if (!env.isEmpty()) out["env"] = json::fromStringList(env);
  putText(out, "url", url);
  if (!headers.isEmpty()) out["headers"] = json::fromStringList(headers);
  if (!toolAllowlist.isEmpty()) out["toolAllowlist"] = json::fromStringList(toolAllowlist);
  if (secretEnv && !secretEnv->isEmpty()) out["secretEnv"] = objectOf(*secretEnv);
  if (secretHeaders && !secretHeaders->isEmpty()) out["secretHeaders"] = objectOf(*secretHeaders);
  return out;
}

Json UpdateMcpServerRequest::toJson() const {
  Json out = Json::object();
  out["name"] = name.toStdString();
  out["transport"] = transport.toStdString();
  putText(out, "command", command);
  putText(out, "url", url);
  out["enabled"] = enabled;
  // Lists are sent even when empty, as [], so the body states the full new value of each.
  out["args"] = json::fromStringList(args);
  out["env"] = json::fromStringList(env);
  out["headers"] = json::fromStringList(headers);
  out["toolAllowlist"] = json::fromStringList(toolAllowlist);
  // An unset map leaves the key out, while a set but empty one sends {}; neither choice looks at
  // updateSecrets.
  if (secretEnv) out["secretEnv"] = objectOf(*secretEnv);
  if (secretHeaders) out["secretHeaders"] = objectOf(*secretHeaders);
  out["updateSecrets"] = updateSecrets;
  return out;
}

Json TestMcpServerRequest::toJson() const {
  Json out = Json::object();
  out["transport"] = transport.toStdString();
  out["url"] = url.toStdString();
  // Here headers are name and value pairs sent as an object, unlike the text lists of the create
  // and update bodies.
  if (headers && !headers->isEmpty()) out["headers"] = objectOf(*headers);
  if (secretHeaders && !secretHeaders->isEmpty()) out["secretHeaders"] = objectOf(*secretHeaders);
  return out;
}

TestMcpServerResult TestMcpServerResult::fromJson(const Json& json) {
  json::requireObject(json, "test result");
  TestMcpServerResult r;
  // A reply without "success" counts as a failed test.
  r.success = json::optionalBool(json, "success").value_or(false);
  r.tools = optionalTexts(json, "tools").value_or(QStringList());
  r.error = json::optionalString(json, "error");
  return r;
}

QCoro::Task<QList<McpServer>> McpServersApi::listMcpServers(QString scope) const {
  const QString address = url({"account", "mcp-servers"}, brenk::ApiQuery().add(QStringLiteral("scope"), scope));
  const auto response = co_await get(address, QStringLiteral("listMcpServers"));
  co_return brenk::reply::listAt<McpServer>(brenk::reply::object(response, "mcp servers"), "mcpServers", McpServer::fromJson);
}

QCoro::Task<McpServer> McpServersApi::createMcpServer(CreateMcpServerRequest request) const {
  const QString address = url({"account", "mcp-servers"});
  const auto response = co_await post(address, request.toJson(), QStringLiteral("createMcpServer"));
  const Json body = brenk::reply::object(response, "mcp server");
  const Json* server = json::find(body, "mcpServer");
  if (!server) throw brenk::TypeError(QStringLiteral("mcpServer: expected a Map, got null"));
  co_return McpServer::fromJson(*server);
}

QCoro::Task<> McpServersApi::updateMcpServer(QString id, UpdateMcpServerRequest request) const {
  const QString address = url({"account", "mcp-servers", brenk::PathId(id, "id")});
  // The reply is not read, so a caller that needs the new updatedAt has to list the servers again.
  co_await put(address, request.toJson(), QStringLiteral("updateMcpServer"));
}

QCoro::Task<> McpServersApi::deleteMcpServer(QString id) const {
  const QString address = url({"account", "mcp-servers", brenk::PathId(id, "id")});
  co_await del(address, QStringLiteral("deleteMcpServer"));
}

QCoro::Task<TestMcpServerResult> McpServersApi::testMcpServer(TestMcpServerRequest request) const {
  const QString address = url({"account", "mcp-servers", "test"});
  const auto response = co_await post(address, request.toJson(), QStringLiteral("testMcpServer"));
  co_return TestMcpServerResult::fromJson(brenk::reply::object(response, "test result"));
}

}  // namespace kestrova
