/*
 * Lists, adds, changes and removes the roles people hold on a property. Roles and accounts live in
 * separate collections: a role record names its property and its user, and the account is looked
 * up by that user's id when roles are listed. People can be added in two ways, by e-mail address,
 * which finds or creates the account, or by user id. Handlers check the token first and refuse a
 * bad body before anything is written.
 */
#include <cctype>
#include <optional>

#include "tools/standin/route_support.h"
#include "tools/standin/standin_server.h"

namespace standin {

namespace {

constexpr const char* kPropertyRoleRoutesRoles = "property-user-roles";
const char* const kPropertyRoleRoutesRoleWords[] = {"OWNER", "ADMIN", "USER", "GUEST", "EDITOR", "MANAGER", "VIEWER"};

// Words are matched exactly, capitals included: "OWNER" passes and "owner" is refused.
bool validRole(const Json& body) {
  if (!body.contains("role") || !body["role"].is_string()) return false;
  const std::string word = body["role"].get<std::string>();
  for (const char* known : kPropertyRoleRoutesRoleWords) {
    if (word == known) return true;
  }
  return false;
}

// The roles a contact can be given (an owner is never made here).
bool contactRolePropertyRoleRoutes(const Json& body) {
  // The full list is checked first, so an unknown word fails here and what remains is ADMIN, USER,
  // EDITOR, MANAGER and VIEWER.
  if (!validRole(body)) return false;
  const std::string word = body["role"].get<std::string>();
  return word != "OWNER" && word != "GUEST";
}

bool isTextPropertyRoleRoutes(const Json& body, const char* key) { return body.contains(key) && body[key].is_string(); }

std::string trimmedPropertyRoleRoutes(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Text made of blanks alone gives npos here and becomes empty, which the contact route refuses
  // for the e-mail and the name.
  if (first == std::string::npos) return {};
  // For "  a b " the first kept position is 2 and the last is 4, so the length is 4 - 2 + 1 = 3
  // and the result is "a b".
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string lowerPropertyRoleRoutes(std::string text) {
  // std::tolower is undefined for negative values other than EOF, which a plain char can hold for
  // bytes above 127, so each byte is made unsigned first.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A role record with its user's account in full.
Json withAccountPropertyRoleRoutes(DocumentStore& store, Json role) {
  const std::string userId = routes::refId(role, "user");
  if (!userId.empty()) {
    // If the account is gone, the role keeps the user reference it was stored with.
    if (auto user = store.get("users", userId)) role["user"] = *user;
  }
  return role;
}

// The account with this e-mail (compared without case), or none.
std::optional<Json> accountByEmailPropertyRoleRoutes(DocumentStore& store, const std::string& email) {
  // Both sides are lowered for the comparison only; the account is returned as stored. Accounts
  // are scanned until one matches, and those without a textual e-mail are passed over.
  const std::string wanted = lowerPropertyRoleRoutes(email);
  for (Json& user : store.list("users")) {
    if (user.contains("email") && user["email"].is_string() &&
        lowerPropertyRoleRoutes(user["email"].get<std::string>()) == wanted) {
      return user;
    }
  }
  return std::nullopt;
}

}  // namespace

// The people of a property: one role record per person and property, kept in the
// "property-user-roles" collection. Every route needs a bearer token.
void registerPropertyRoleRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();

  server.addRoute("GET", R"(/go-api/properties/([^/]+)/user-roles)", RouteRule::property(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!routes::requireBearer(req, res)) return;
                    if (!store->get("properties", p[0])) return routes::notFound(res, "property", p[0]);
                    Json roles = Json::array();
                    for (Json& role : routes::referring(*store, kPropertyRoleRoutesRoles, "property", p[0])) {
                      // The account is put in just for the answer; the stored role is not
                      // rewritten.
                      roles.push_back(withAccountPropertyRoleRoutes(*store, std::move(role)));
                    }
                    StandinServer::sendJson(res, 200, Json{{"userRoles", std::move(roles)}});
                  });

  // A contact by e-mail: an unknown address becomes a new account with the given name and
  // telephone; a person who already holds a role on the property is refused.
  server.addRoute("POST", R"(/go-api/properties/([^/]+)/contacts)", RouteRule::property(Right::administer),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!routes::requireBearer(req, res)) return;
                    auto body = routes::objectBody(req, res);
                    if (!body) return;
                    if (!store->get("properties", p[0])) return routes::notFound(res, "property", p[0]);
                    const std::string email = isTextPropertyRoleRoutes(*body, "email") ? trimmedPropertyRoleRoutes((*body)["email"].get<std::string>()) : "";
                    const std::string name = isTextPropertyRoleRoutes(*body, "name") ? trimmedPropertyRoleRoutes((*body)["name"].get<std::string>()) : "";
                    // An e-mail passes when it holds an @ sign, and a telephone may be missing but
                    // not be anything other than text. Blank values were reduced to empty above,
                    // so they are refused too.
                    if (email.empty() || email.find('@') == std::string::npos || name.empty() || !contactRolePropertyRoleRoutes(*body) ||
                        (body->contains("telephone") && !(*body)["telephone"].is_string())) {
                      StandinServer::sendError(res, 400, "INVALID_BODY",
                                               "email, name and one of USER, VIEWER, EDITOR, MANAGER, ADMIN are required");
                      return;
                    }
                    std::optional<Json> user = accountByEmailPropertyRoleRoutes(*store, email);
                    if (!user) {
                      // The name is split at the first space: "a b c" gives first name "a" and
                      // last name "b c". A name of one word gives npos, so substr takes it whole
                      // and no last name is set.
                      const auto blank = name.find(' ');
                      Json fresh = routes::stamped(Json{{"email", email},
                                                        {"firstName", name.substr(0, blank)},
                                                        {"userType", "CONTRACTOR"}});
                      if (blank != std::string::npos) fresh["lastName"] = trimmedPropertyRoleRoutes(name.substr(blank));
                      if (isTextPropertyRoleRoutes(*body, "telephone")) fresh["telephone"] = (*body)["telephone"];
                      store->put("users", fresh["id"].get<std::string>(), fresh);
                      user = fresh;
                    }
                    const std::string userId = (*user)["id"].get<std::string>();
                    // A person may hold roles on other properties; just the roles of this one are
                    // compared. An account created above has no role yet and passes.
                    for (const Json& held : routes::referring(*store, kPropertyRoleRoutesRoles, "property", p[0])) {
                      if (routes::refId(held, "user") == userId) {
                        StandinServer::sendError(res, 409, "CONFLICT", "this person is already a contact of the property");
                        return;
                      }
                    }
                    Json role = routes::newRole(Json{{"id", userId}}, (*body)["role"].get<std::string>(), "PROPERTY",
                                                "property", Json{{"id", p[0]}});
                    store->put(kPropertyRoleRoutesRoles, role["id"].get<std::string>(), role);
                    StandinServer::sendJson(res, 201, withAccountPropertyRoleRoutes(*store, role));
                  });

  server.addRoute("POST", R"(/go-api/properties/([^/]+)/user-roles)", RouteRule::property(Right::administer),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!routes::requireBearer(req, res)) return;
                    auto body = StandinServer::parseJsonBody(req, res);
                    if (!body) return;
                    // The object check comes first because looking up a key in a JSON array or
                    // number would throw. A missing userId reads as null and is refused as not
                    // being text. validRole accepts OWNER and GUEST here, unlike the contact
                    // route.
                    if (!body->is_object() || !(*body)["userId"].is_string() || !validRole(*body)) {
                      StandinServer::sendError(res, 400, "INVALID_BODY", "userId and a known role are required");
                      return;
                    }
                    const std::string userId = (*body)["userId"].get<std::string>();
                    // An unknown user id is accepted and kept as a bare reference. A known account
                    // is copied into the role as it is now; the list route later swaps in the
                    // current account.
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
                    // The body is judged before the record is looked up, so a bad role for an
                    // unknown record gets 400, not 404.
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
                    // remove tells whether a record was there, so a second delete of the same role
                    // gets 404. The person's account stays.
                    if (!store->remove(kPropertyRoleRoutesRoles, p[0])) {
                      StandinServer::sendError(res, 404, "NOT_FOUND", "property user role " + p[0] + " not found");
                      return;
                    }
                    res.status = 204;
                  });
}

}  // namespace standin
