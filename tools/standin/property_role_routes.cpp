#include "tools/standin/route_support.h"
#include "tools/standin/standin_server.h"

namespace standin {

namespace {

constexpr const char* kPropertyRoleRoutesRoles = "property-user-roles";
const char* const kPropertyRoleRoutesRoleWords[] = {"OWNER", "ADMIN", "USER", "GUEST", "EDITOR", "MANAGER", "VIEWER"};

bool validRole(const Json& body) {
  if (!body.contains("role") || !body["role"].is_string()) return false;
  const std::string word = body["role"].get<std::string>();
  for (const char* known : kPropertyRoleRoutesRoleWords) {
    if (word == known) return true;
  }
  return false;
}

}  // namespace

// The people of a property: one role record per person and property, kept in the
// "property-user-roles" collection. Every route needs a bearer token.
void registerPropertyRoleRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();

  server.addRoute("POST", R"(/go-api/properties/([^/]+)/user-roles)", RouteRule::property(Right::administer),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!routes::requireBearer(req, res)) return;
                    auto body = StandinServer::parseJsonBody(req, res);
                    if (!body) return;
                    if (!body->is_object() || !(*body)["userId"].is_string() || !validRole(*body)) {
                      StandinServer::sendError(res, 400, "INVALID_BODY", "userId and a known role are required");
                      return;
                    }
                    const std::string userId = (*body)["userId"].get<std::string>();
                    Json user = store->get("users", userId).value_or(Json{{"id", userId}});
                    const std::string now = nowIso8601();
                    Json role = {{"id", newId()},       {"user", user},
                                 {"role", (*body)["role"]}, {"userRoleType", "PROPERTY"},
                                 {"status", "ACTIVE"},  {"property", Json{{"id", p[0]}}},
                                 {"createdAt", now},    {"updatedAt", now}};
                    store->put(kPropertyRoleRoutesRoles, role["id"].get<std::string>(), role);
                    StandinServer::sendJson(res, 201, role);
                  });

  server.addRoute("PATCH", R"(/go-api/property-user-roles/([^/]+)/role)", RouteRule::record(kPropertyRoleRoutesRoles, Right::administer),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!routes::requireBearer(req, res)) return;
                    auto body = StandinServer::parseJsonBody(req, res);
                    if (!body) return;
                    if (!body->is_object() || !validRole(*body)) {
                      StandinServer::sendError(res, 400, "INVALID_BODY", "a known role is required");
                      return;
                    }
                    auto role = store->get(kPropertyRoleRoutesRoles, p[0]);
                    if (!role) {
                      StandinServer::sendError(res, 404, "NOT_FOUND", "property user role " + p[0] + " not found");
                      return;
                    }
                    (*role)["role"] = (*body)["role"];
                    (*role)["updatedAt"] = nowIso8601();
                    store->put(kPropertyRoleRoutesRoles, p[0], *role);
                    StandinServer::sendJson(res, 200, *role);
                  });

  server.addRoute("DELETE", R"(/go-api/property-user-roles/([^/]+))", RouteRule::record(kPropertyRoleRoutesRoles, Right::administer),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!routes::requireBearer(req, res)) return;
                    if (!store->remove(kPropertyRoleRoutesRoles, p[0])) {
                      StandinServer::sendError(res, 404, "NOT_FOUND", "property user role " + p[0] + " not found");
                      return;
                    }
                    res.status = 204;
                  });
}

}  // namespace standin
