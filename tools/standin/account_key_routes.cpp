#include <openssl/rand.h>

#include <algorithm>

#include "tools/standin/route_support.h"
#include "tools/standin/standin_server.h"

namespace standin {

namespace {

constexpr const char* kApiKeys = "api-keys";
constexpr const char* kMcpServers = "mcp-servers";

// Every route needs a bearer token; keys and servers belong to the caller's account.
std::optional<std::string> owner(const Request& req, Response& res, DocumentStore& store) {
  if (!routes::requireBearer(req, res)) return std::nullopt;
  return routes::callerId(store, req);
}

std::string randomHex(int bytes) {
  std::vector<unsigned char> buffer(bytes);
  RAND_bytes(buffer.data(), bytes);
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : buffer) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

bool stringList(const Json& value) {
  return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& e) { return e.is_string(); });
}

Json keysOf(const Json& object) {
  Json names = Json::array();
  if (object.is_object()) {
    for (const auto& item : object.items()) names.push_back(item.key());
  }
  return names;
}

const char* const kTransports[] = {"stdio", "sse", "http", "streamable_http"};

bool knownTransport(const Json& value) {
  return value.is_string() &&
         std::find(std::begin(kTransports), std::end(kTransports), value.get<std::string>()) != std::end(kTransports);
}

// Copies the registration fields of a create or update body; secret values are reduced to their
// names.
void applyServerFields(Json& server, const Json& body, bool replaceSecrets) {
  for (const char* key : {"name", "transport", "enabled", "command", "url", "args", "env", "headers", "toolAllowlist"}) {
    if (body.contains(key)) server[key] = body[key];
  }
  if (replaceSecrets) {
    server["secretEnvKeys"] = keysOf(body.value("secretEnv", Json::object()));
    server["secretHeaderKeys"] = keysOf(body.value("secretHeaders", Json::object()));
  }
}

}  // namespace

// Personal API keys and the assistant's tool-server registrations of the signed-in account.
// Secrets (a new key, secret headers and environment values) are never kept: a key is shown once
// in its creation reply, tool-server secrets keep only their names.
void registerAccountKeyRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();

  server.addRoute("GET", R"(/go-api/api-keys)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    const auto user = owner(req, res, *store);
    if (!user) return;
    Json list = Json::array();
    for (Json doc : store->findBy(kApiKeys, "owner", Json(*user))) {
      doc.erase("owner");
      list.push_back(doc);
    }
    StandinServer::sendJson(res, 200, Json{{"apiKeys", list}});
  });

  server.addRoute("POST", R"(/go-api/api-keys)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    const auto user = owner(req, res, *store);
    if (!user) return;
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    if (!body->is_object() || !(*body)["name"].is_string() || !stringList((*body)["scopes"]) ||
        (*body)["scopes"].empty() || !(*body)["expiresAt"].is_string()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "name, scopes and expiresAt are required");
    }
    const std::string key = "kst_" + randomHex(24);
    const std::string id = newId();
    Json view = {{"keyId", id},
                 {"prefix", key.substr(0, 12)},
                 {"name", (*body)["name"]},
                 {"scopes", (*body)["scopes"]},
                 {"createdAt", nowIso8601()},
                 {"expiresAt", (*body)["expiresAt"]},
                 {"status", "active"}};
    Json stored = view;
    stored["owner"] = *user;
    store->put(kApiKeys, id, stored);
    StandinServer::sendJson(res, 201, Json{{"key", key}, {"apiKey", view}});
  });

  server.addRoute("DELETE", R"(/go-api/api-keys/([^/]+))", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params& p) {
    const auto user = owner(req, res, *store);
    if (!user) return;
    auto doc = store->get(kApiKeys, p[0]);
    if (!doc || (*doc)["owner"] != *user) return StandinServer::sendError(res, 404, "NOT_FOUND", "no such key");
    (*doc)["status"] = "revoked";
    (*doc)["revokedAt"] = nowIso8601();
    store->put(kApiKeys, p[0], *doc);
    StandinServer::sendJson(res, 200, Json{{"success", true}});
  });

  server.addRoute("GET", R"(/go-api/account/mcp-servers)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    const auto user = owner(req, res, *store);
    if (!user) return;
    const std::string scope = req.get_param_value("scope");
    Json list = Json::array();
    for (Json doc : store->findBy(kMcpServers, "owner", Json(*user))) {
      if (!scope.empty() && doc.value("scope", "") != scope) continue;
      doc.erase("owner");
      list.push_back(doc);
    }
    StandinServer::sendJson(res, 200, Json{{"mcpServers", list}});
  });

  server.addRoute("POST", R"(/go-api/account/mcp-servers/test)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!owner(req, res, *store)) return;
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    if (!body->is_object() || !knownTransport((*body)["transport"]) || !(*body)["url"].is_string()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "transport and url are required");
    }
    const std::string url = (*body)["url"].get<std::string>();
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
      StandinServer::sendJson(res, 200, Json{{"success", false}, {"tools", Json::array()},
                                             {"error", "The server address must start with http:// or https://"}});
      return;
    }
    StandinServer::sendJson(res, 200, Json{{"success", true}, {"tools", Json::array({"search", "fetch_page"})}});
  });

  server.addRoute("POST", R"(/go-api/account/mcp-servers)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    const auto user = owner(req, res, *store);
    if (!user) return;
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    if (!body->is_object() || !(*body)["name"].is_string() || !knownTransport((*body)["transport"]) ||
        !(*body)["scope"].is_string()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "name, a known transport and scope are required");
    }
    const std::string now = nowIso8601();
    Json doc = {{"id", newId()}, {"scope", (*body)["scope"]}, {"enabled", false}, {"createdAt", now}, {"updatedAt", now}};
    applyServerFields(doc, *body, true);
    Json stored = doc;
    stored["owner"] = *user;
    store->put(kMcpServers, doc["id"].get<std::string>(), stored);
    StandinServer::sendJson(res, 201, Json{{"mcpServer", doc}});
  });

  server.addRoute("PUT", R"(/go-api/account/mcp-servers/([^/]+))", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params& p) {
    const auto user = owner(req, res, *store);
    if (!user) return;
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    auto doc = store->get(kMcpServers, p[0]);
    if (!doc || (*doc)["owner"] != *user) return StandinServer::sendError(res, 404, "NOT_FOUND", "no such server");
    if (!body->is_object() || !(*body)["name"].is_string() || !knownTransport((*body)["transport"])) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "name and a known transport are required");
    }
    applyServerFields(*doc, *body, body->value("updateSecrets", false));
    (*doc)["updatedAt"] = nowIso8601();
    store->put(kMcpServers, p[0], *doc);
    StandinServer::sendJson(res, 200, Json{{"success", true}});
  });

  server.addRoute("DELETE", R"(/go-api/account/mcp-servers/([^/]+))", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params& p) {
                    const auto user = owner(req, res, *store);
                    if (!user) return;
                    auto doc = store->get(kMcpServers, p[0]);
                    if (!doc || (*doc)["owner"] != *user) {
                      return StandinServer::sendError(res, 404, "NOT_FOUND", "no such server");
                    }
                    store->remove(kMcpServers, p[0]);
                    StandinServer::sendJson(res, 200, Json{{"success", true}});
                  });
}

}  // namespace standin
