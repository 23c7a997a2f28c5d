#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <string>

#include "tools/standin/membership_rules.h"
#include "tools/standin/route_support.h"
#include "tools/standin/standin_server.h"
#include "tools/standin/tool_server_probe.h"

namespace standin {

namespace {

constexpr const char* kApiKeys = "api-keys";
constexpr const char* kMcpServers = "mcp-servers";
// How long each step of a tool server's connection test may wait.
constexpr std::chrono::milliseconds kMcpTestTimeout{5000};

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

// The company whose shared registrations the caller reaches ("" when the caller belongs to none).
std::string mcpCompanyOf(DocumentStore& store, const std::string& caller) {
  const auto companies = routes::companiesOf(store, caller);
  return companies.empty() ? std::string() : *companies.begin();
}

bool mcpIsCompanyServer(const Json& server) { return server.value("scope", "") == "company"; }

// Whether the caller sees the registration: their own personal ones and those of their company.
bool mcpReadsServer(DocumentStore& store, const std::string& caller, const Json& server) {
  const std::string owner = server.value("owner", "");
  if (!mcpIsCompanyServer(server)) return owner == caller;
  return routes::companiesOf(store, caller).count(owner) > 0;
}

// A registration the caller may change, or none with the answer sent: 404 for one the caller
// does not see, 403 for a company one when the caller is not an owner or admin of the company.
std::optional<Json> mcpChangeableServer(DocumentStore& store, const std::string& caller, const std::string& id,
                                     Response& res) {
  auto doc = store.get(kMcpServers, id);
  if (!doc || !mcpReadsServer(store, caller, *doc)) {
    StandinServer::sendError(res, 404, "NOT_FOUND", "no such server");
    return std::nullopt;
  }
  if (mcpIsCompanyServer(*doc) && !membership::managesEntity(store, caller, doc->value("owner", ""))) {
    StandinServer::sendError(res, 403, "FORBIDDEN", "only company owners and admins can change company servers");
    return std::nullopt;
  }
  return doc;
}

// The host of an http(s) address, lower case ("" when there is none).
std::string mcpHostOf(const std::string& url) {
  const auto start = url.find("://");
  if (start == std::string::npos) return {};
  std::string host = url.substr(start + 3);
  host = host.substr(0, host.find_first_of("/:?#"));
  if (const auto at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  return host;
}

bool mcpEndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The answer of a connection test: the address is tried as the service tries it, with the
// headers and secret headers of the test (a secret header not typed again is sent empty). A host
// under ".invalid" never resolves and is not looked up.
Json mcpTestAnswer(const Json& body) {
  const std::string url = body["url"].get<std::string>();
  const std::string host = mcpHostOf(url);
  if ((url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0) &&
      (host.empty() || host == "invalid" || mcpEndsWith(host, ".invalid"))) {
    return Json{{"success", false},
                {"tools", Json::array()},
                {"error", "Could not reach " + (host.empty() ? url : host) + ": the host name does not resolve"}};
  }
  std::map<std::string, std::string> headers;
  for (const char* key : {"headers", "secretHeaders"}) {
    const Json given = body.value(key, Json::object());
    if (!given.is_object()) continue;
    for (auto it = given.begin(); it != given.end(); ++it) {
      if (it.value().is_string()) headers[it.key()] = it.value().get<std::string>();
    }
  }
  return probeToolServer(body["transport"].get<std::string>(), url, headers, kMcpTestTimeout);
}

}  // namespace

// Personal API keys and the assistant's tool-server registrations of the signed-in account and
// of its company (shared with every member, changed by the company's owners and admins).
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
    for (Json doc : store->list(kMcpServers)) {
      if (!mcpReadsServer(*store, *user, doc)) continue;
      if (!scope.empty() && (scope == "company") != mcpIsCompanyServer(doc)) continue;
      doc.erase("owner");
      list.push_back(doc);
    }
    StandinServer::sendJson(res, 200, Json{{"mcpServers", list}});
  });

  server.addRoute("POST", R"(/go-api/account/mcp-servers/test)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    const auto user = owner(req, res, *store);
    if (!user) return;
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    if (!body->is_object() || !knownTransport((*body)["transport"]) || !(*body)["url"].is_string()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "transport and url are required");
    }
    StandinServer::sendJson(res, 200, mcpTestAnswer(*body));
  });

  server.addRoute("POST", R"(/go-api/account/mcp-servers)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    const auto user = owner(req, res, *store);
    if (!user) return;
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    if (!body->is_object() || !(*body)["name"].is_string() || !knownTransport((*body)["transport"]) ||
        ((*body)["scope"] != "user" && (*body)["scope"] != "company")) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "name, a known transport and scope are required");
    }
    // A company registration belongs to the caller's company and is made by its owners and admins.
    std::string holder = *user;
    if ((*body)["scope"] == "company") {
      holder = mcpCompanyOf(*store, *user);
      if (holder.empty()) return StandinServer::sendError(res, 403, "FORBIDDEN", "no company to share the server with");
      if (!membership::managesEntity(*store, *user, holder)) {
        return StandinServer::sendError(res, 403, "FORBIDDEN", "only company owners and admins can add company servers");
      }
    }
    const std::string now = nowIso8601();
    Json doc = {{"id", newId()}, {"scope", (*body)["scope"]}, {"enabled", false}, {"createdAt", now}, {"updatedAt", now}};
    applyServerFields(doc, *body, true);
    Json stored = doc;
    stored["owner"] = holder;
    store->put(kMcpServers, doc["id"].get<std::string>(), stored);
    StandinServer::sendJson(res, 201, Json{{"mcpServer", doc}});
  });

  server.addRoute("PUT", R"(/go-api/account/mcp-servers/([^/]+))", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params& p) {
    const auto user = owner(req, res, *store);
    if (!user) return;
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    auto doc = mcpChangeableServer(*store, *user, p[0], res);
    if (!doc) return;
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
                    if (!mcpChangeableServer(*store, *user, p[0], res)) return;
                    store->remove(kMcpServers, p[0]);
                    StandinServer::sendJson(res, 200, Json{{"success", true}});
                  });
}

}  // namespace standin
