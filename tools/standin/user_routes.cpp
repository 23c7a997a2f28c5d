/*
 * Registers the HTTP handlers for accounts, activities, country defaults and assessment listing,
 * all working on one shared document store. Each handler first resolves the bearer token, either
 * with callerOf, which yields the signed-in identity, or with callerRecord, which goes on to find
 * the stored account by that identity's e-mail. When either returns nothing, the handler ends
 * without writing a response of its own. Body and permission checks come next, and a handler
 * writes to the store after they have passed. The country defaults are seeded before the first
 * route is added.
 */
#include <algorithm>
#include <optional>
#include <set>

#include "tools/standin/file_roles.h"
#include "tools/standin/membership_rules.h"
#include "tools/standin/route_support.h"
#include "tools/standin/stored_object_text.h"
#include "tools/standin/standin_server.h"

namespace standin {

namespace {

constexpr const char* kUserRoutesUsers = "users";
constexpr const char* kActivities = "activities";
constexpr const char* kDefaults = "default-configs";

// Works byte by byte, so in the default C locale it folds ASCII letters and leaves multi-byte
// UTF-8 characters alone. The lambda takes unsigned char because std::tolower is undefined for the
// negative values a plain char can hold.
std::string lowerUserRoutes(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Reads a string field without throwing: a non-object, a missing key and a value of another type
// all give an empty string. For {"id": 5} the result for "id" is empty, not "5", so callers cannot
// tell absent from wrongly typed.
std::string textOf(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The service's record with this e-mail (e-mails compare without case), or none.
std::optional<Json> recordByEmail(DocumentStore& store, const std::string& email) {
  const std::string wanted = lowerUserRoutes(email);
  // Scans the whole collection and returns the first match, so the result is clear-cut only while
  // e-mails stay unique. The account-creating route refuses an address that is already found here.
  for (Json& user : store.list(kUserRoutesUsers)) {
    if (lowerUserRoutes(textOf(user, "email")) == wanted) return user;
  }
  return std::nullopt;
}

// Whether `caller` holds OWNER or ADMIN in the company or team account `entityId`.
bool administers(const Json& caller, const std::string& entityId) {
  // The roles come from the caller's stored record, so a record without a "userRoles" array
  // administers nothing by this test. The PATCH route also asks membership::managesEntity, and
  // either answer is enough.
  const auto roles = caller.find("userRoles");
  if (roles == caller.end() || !roles->is_array()) return false;
  for (const Json& role : *roles) {
    const std::string word = textOf(role, "role");
    // The contains test has to come before role["entity"]: the role is const, and indexing a const
    // Json object with a missing key is not allowed.
    if (textOf(role, "userRoleType") == "ENTITY" && (word == "OWNER" || word == "ADMIN") && role.contains("entity") &&
        textOf(role["entity"], "id") == entityId) {
      return true;
    }
  }
  return false;
}

// Country defaults the stand-in knows from the start.
void seedDefaults(DocumentStore& store) {
  const Json defaults[] = {
      {{"country", "AU"}, {"labourRate", 95.0}, {"marginRate", 20.0}, {"materialRate", 15.0}, {"taxRate", 10.0},
       {"taxName", "GST"}, {"currency", "AUD"}, {"currencySymbol", "$"}},
      {{"country", "NZ"}, {"labourRate", 90.0}, {"marginRate", 20.0}, {"materialRate", 15.0}, {"taxRate", 15.0},
       {"taxName", "GST"}, {"currency", "NZD"}, {"currencySymbol", "$"}},
      {{"country", "UK"}, {"labourRate", 45.0}, {"marginRate", 15.0}, {"materialRate", 10.0}, {"taxRate", 20.0},
       {"taxName", "VAT"}, {"currency", "GBP"}, {"currencySymbol", "£"}},
      {{"country", "US"}, {"labourRate", 75.0}, {"marginRate", 20.0}, {"materialRate", 12.0}, {"taxRate", 0.0},
       {"taxName", "Sales Tax"}, {"currency", "USD"}, {"currencySymbol", "$"}},
  };
  for (const Json& d : defaults) {
    const std::string country = d["country"];
    // A country that already has a record is skipped, so seeding again does not overwrite rates
    // that were changed in the store.
    if (store.get(kDefaults, country)) continue;
    // The store key keeps the country's upper case while the id uses lower case: "AU" is stored
    // under AU with the id "default-au".
    Json record = Json{{"id", "default-" + lowerUserRoutes(country)}};
    for (auto it = d.begin(); it != d.end(); ++it) record[it.key()] = it.value();
    store.put(kDefaults, country, record);
  }
}


// Sharing a file notes it on the other person's account: of a body the "records" list (each entry
// naming a file the caller manages) or the removal of "records" by someone who manages files;
// none when the body holds neither.
std::optional<Json> sharedRecordsNote(DocumentStore& store, const std::string& callerId, const Json& body) {
  // An empty id means the caller's record has no usable "id", and no file may be matched against
  // that.
  if (callerId.empty()) return std::nullopt;
  if (body.contains("records")) {
    // When "records" is present it alone decides the outcome. An empty list is refused here, and a
    // "remove" list in the same body is not looked at.
    if (!body["records"].is_array() || body["records"].empty()) return std::nullopt;
    // One entry that fails refuses the whole list: it may lack an id, name a file that is not
    // stored, or name one the caller does not manage. With two managed files and one unknown id,
    // nothing is noted.
    for (const Json& entry : body["records"]) {
      const std::string id = entry.is_object() ? entry.value("id", std::string()) : std::string();
      const auto file = id.empty() ? std::nullopt : store.get(fileroles::kFiles, id);
      if (!file || !fileroles::managesFile(*file, callerId)) return std::nullopt;
    }
    // Builds a new body instead of passing the given one on, so other keys sent along with
    // "records" never reach the account.
    return Json{{"records", body["records"]}};
  }
  // A missing "remove" gives null here, which the array test turns away.
  const Json remove = body.value("remove", Json());
  if (!remove.is_array() || std::find(remove.begin(), remove.end(), Json("records")) == remove.end()) return std::nullopt;
  // Managing any one stored file is enough for the removal. The result names "records" alone, so
  // {"remove": ["records", "firstName"]} is cut down to {"remove": ["records"]}.
  for (const Json& file : store.list(fileroles::kFiles)) {
    if (fileroles::managesFile(file, callerId)) return Json{{"remove", Json::array({"records"})}};
  }
  return std::nullopt;
}

}  // namespace

// Returns the identity behind the token, which exists even before the user has made an account.
// Routes that must work without an account, such as creating one, use this and not callerRecord.
std::optional<Json> StandinServer::callerOf(const Request& req, Response& res) {
  if (!routes::requireBearer(req, res)) return std::nullopt;
  // Drops the seven characters of "Bearer " to leave the bare token. This relies on requireBearer
  // having accepted the header first, since substr throws when the string is shorter than seven.
  auto user = identity().userForAccessToken(req.get_header_value("Authorization").substr(7));
  if (!user) {
    sendError(res, 401, "TOKEN_INVALID", "the access token is invalid, expired or revoked");
    return std::nullopt;
  }
  return user;
}

// Joins the token's identity to the stored account by e-mail. A valid token without an account
// ends in 404, which lets a client tell it from the 401 for a bad token. Use this where the
// handler needs the account's "id".
std::optional<Json> StandinServer::callerRecord(const Request& req, Response& res) {
  auto caller = callerOf(req, res);
  if (!caller) return std::nullopt;
  auto record = recordByEmail(store(), textOf(*caller, "email"));
  if (!record) {
    sendError(res, 404, "USER_NOT_FOUND", "the signed-in user has no account yet");
    return std::nullopt;
  }
  return record;
}

// Accounts, their activities, the country defaults and invitations. The caller is always the
// user the bearer token was issued to; the "X-User-Email" header the program sends is not
// trusted for anything.
void registerUserRoutes(StandinServer& server) {
  // The handlers keep this pointer and a reference to the server, so the server must outlive its
  // registered routes.
  DocumentStore* store = &server.store();
  seedDefaults(*store);

  // Only the caller's own account can be looked up by e-mail.
  server.addRoute("GET", "/go-api/users/by-email", RouteRule::caller(),
                  [&server, store](const Request& req, Response& res, const Params&) {
    auto caller = server.callerOf(req, res);
    if (!caller) return;
    const std::string email = req.get_param_value("email");
    if (email.empty()) {
      StandinServer::sendError(res, 400, "VALIDATION_ERROR", "the query parameter email is required");
      return;
    }
    // Somebody else's account is found only by the owners and admins of an account and by those
    // who manage a project or assessment (to invite them), and then only its name and e-mail.
    const bool own = lowerUserRoutes(email) == lowerUserRoutes(textOf(*caller, "email"));
    // This check runs before the requested account is looked up, so a caller without the right
    // gets 403 whether or not the e-mail exists. Looking up one's own address skips it and needs
    // no stored account to get past this point.
    if (!own) {
      const auto self = recordByEmail(*store, textOf(*caller, "email"));
      // A single matching role record on any assessment is enough; which assessment it belongs to
      // does not matter.
      const auto managesAssessment = [&](const std::string& userId) {
        for (const auto& role : store->list("assessment-user-roles")) {
          const std::string word = role.value("role", std::string());
          if (routes::refId(role, "user") == userId && (word == "OWNER" || word == "ADMIN" || word == "MANAGER")) return true;
        }
        return false;
      };
      // The test for a missing own record must stay first, because the rest of the condition
      // dereferences self.
      if (!self || !(membership::managesAnyEntity(*store, textOf(*self, "id")) || managesAssessment(textOf(*self, "id")))) {
        StandinServer::sendError(res, 403, "FORBIDDEN", "only your own account can be looked up");
        return;
      }
    }
    auto record = recordByEmail(*store, email);
    if (!record) {
      StandinServer::sendError(res, 404, "NOT_FOUND", "no user with e-mail " + email);
      return;
    }
    // Copies the four listed keys into a fresh object, so fields added to accounts later stay
    // hidden here unless they are listed. A key the record lacks is left out, not sent as null.
    if (!own) {
      Json face = Json::object();
      for (const char* key : {"id", "firstName", "lastName", "email"}) {
        if (record->contains(key)) face[key] = (*record)[key];
      }
      record = std::move(face);
    }
    StandinServer::sendJson(res, 200, *record);
  });

  // The caller's own account, once.
  server.addRoute("POST", "/go-api/users", RouteRule::caller(),
                  [&server, store](const Request& req, Response& res, const Params&) {
    auto caller = server.callerOf(req, res);
    if (!caller) return;
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    if (!body->is_object()) {
      StandinServer::sendError(res, 400, "VALIDATION_ERROR", "the body must be a JSON object");
      return;
    }
    const std::string email = textOf(*caller, "email");
    // The e-mail must be the caller's own, compared without case. A "cognitoId" may be absent or
    // null, but if given it must equal the token's "sub" exactly.
    if (lowerUserRoutes(textOf(*body, "email")) != lowerUserRoutes(email) ||
        (body->contains("cognitoId") && !(*body)["cognitoId"].is_null() &&
         textOf(*body, "cognitoId") != textOf(*caller, "sub"))) {
      StandinServer::sendError(res, 403, "FORBIDDEN", "an account can only be made for the signed-in user");
      return;
    }
    if (recordByEmail(*store, email)) {
      StandinServer::sendError(res, 409, "USER_EXISTS", "an account with e-mail " + email + " exists");
      return;
    }
    // Starts from the whole body and then overwrites the id, the "cognitoId" and both timestamps,
    // so values the client sent for these do not count. This order has to stay. The e-mail is kept
    // in the letter case the body used.
    Json user = *body;
    user["id"] = newId();
    user["cognitoId"] = textOf(*caller, "sub");
    const std::string now = nowIso8601();
    user["createdAt"] = now;
    user["updatedAt"] = now;
    store->put(kUserRoutesUsers, user["id"].get<std::string>(), user);
    StandinServer::sendJson(res, 201, user);
  });

  // The caller's own account, or a company or team account the caller administers. "remove"
  // lists keys to drop; the identity keys stay as they are.
  server.addRoute("PATCH", R"(/go-api/users/([^/]+))", RouteRule::inHandler(),
                  [&server, store](const Request& req, Response& res, const Params& p) {
    auto caller = server.callerRecord(req, res);
    if (!caller) return;
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    if (!body->is_object()) {
      StandinServer::sendError(res, 400, "VALIDATION_ERROR", "the body must be a JSON object");
      return;
    }
    // Three separate grounds, each sufficient: the account is the caller's own, the caller's
    // record holds an owner or admin role for it, or the membership rules say the caller manages
    // it.
    const bool mayChange = p[0] == textOf(*caller, "id") || administers(*caller, p[0]) ||
                           membership::managesEntity(*store, textOf(*caller, "id"), p[0]);
    if (!mayChange) {
      // Someone who shares a file notes it on the account, and changes nothing else there.
      std::optional<Json> noted = sharedRecordsNote(*store, textOf(*caller, "id"), *body);
      // From here on the body is the reduced note, so the shared code below can apply it like any
      // other change.
      if (!noted) {
        StandinServer::sendError(res, 403, "FORBIDDEN", "you cannot change this account");
        return;
      }
      *body = std::move(*noted);
    }
    auto target = store->get(kUserRoutesUsers, p[0]);
    if (!target) {
      StandinServer::sendError(res, 404, "NOT_FOUND", "user " + p[0] + " not found");
      return;
    }
    // Removals run before the assignments below, so a key that is both removed and given a value
    // ends up with the new value. Removing a key the account lacks does nothing, and list entries
    // that are not strings are skipped.
    if (body->contains("remove")) {
      if (!(*body)["remove"].is_array()) {
        StandinServer::sendError(res, 400, "VALIDATION_ERROR", "remove must be a list of keys");
        return;
      }
      for (const Json& key : (*body)["remove"]) {
        if (key.is_string()) target->erase(key.get<std::string>());
      }
    }
    // Values are replaced whole, not merged: sending {"records": [b]} to an account that holds [a]
    // leaves [b]. "remove" is skipped because it is an instruction and not account data.
    for (auto it = body->begin(); it != body->end(); ++it) {
      if (it.key() == "remove" || it.key() == "id" || it.key() == "email" || it.key() == "cognitoId") continue;
      (*target)[it.key()] = it.value();
    }
    (*target)["updatedAt"] = nowIso8601();
    store->put(kUserRoutesUsers, p[0], *target);
    StandinServer::sendJson(res, 200, *target);
  });

  // Records an activity under the caller's own account id; a "user" in the body is not read.
  server.addRoute("POST", "/go-api/account/activities", RouteRule::caller(),
                  [&server, store](const Request& req, Response& res, const Params&) {
    auto caller = server.callerRecord(req, res);
    if (!caller) return;
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    // The body is not const, so indexing a missing "action" inserts a null and does not fail. That
    // null then fails the string test and gives the 400.
    if (!body->is_object() || !(*body)["action"].is_string()) {
      StandinServer::sendError(res, 400, "VALIDATION_ERROR", "an action is required");
      return;
    }
    const std::string now = nowIso8601();
    Json activity{{"id", newId()}, {"user", Json{{"id", (*caller)["id"]}}}, {"action", (*body)["action"]}};
    // Optional fields are copied only when they are strings. A "metadata" sent as an object is
    // dropped without an error, so a client has to send it as text.
    for (const char* key : {"description", "relatedEntityId", "relatedEntityType", "metadata"}) {
      if (body->contains(key) && (*body)[key].is_string()) activity[key] = (*body)[key];
    }
    activity["createdAt"] = now;
    activity["updatedAt"] = now;
    store->put(kActivities, activity["id"].get<std::string>(), activity);
    StandinServer::sendJson(res, 201, activity);
  });

  // Deletes the caller's account, its activities and its sign-in.
  server.addRoute("DELETE", "/go-api/account", RouteRule::caller(),
                  [&server, store](const Request& req, Response& res, const Params&) {
    auto caller = server.callerOf(req, res);
    if (!caller) return;
    // The account is optional here: someone who signed in but never made one can still delete the
    // sign-in.
    if (auto record = recordByEmail(*store, textOf(*caller, "email"))) {
      const std::string id = (*record)["id"];
      // Activities point to the account by id, so they are removed along with it; otherwise they
      // would refer to a user that is gone.
      for (const Json& activity : store->list(kActivities)) {
        if (activity.contains("user") && textOf(activity["user"], "id") == id) {
          store->remove(kActivities, textOf(activity, "id"));
        }
      }
      store->remove(kUserRoutesUsers, id);
    }
    // Stands outside the account check so that it runs in both cases, and comes last, after the
    // stored data is gone.
    server.identity().removeUser(textOf(*caller, "sub"));
    res.status = 204;
  });

  // The defaults are the same for all callers, but a valid token is still required. The country is
  // used as the store key just as it stands in the path, and the seeded keys are upper case.
  server.addRoute("GET", R"(/go-api/default-configs/([^/]+))", RouteRule::caller(),
                  [&server, store](const Request& req, Response& res, const Params& p) {
    if (!server.callerOf(req, res)) return;
    auto defaults = store->get(kDefaults, p[0]);
    if (!defaults) {
      StandinServer::sendError(res, 404, "NOT_FOUND", "no defaults for country " + p[0]);
      return;
    }
    StandinServer::sendJson(res, 200, *defaults);
  });

  // The caller's own assessments, a page at a time; project-management ones on request left out.
  server.addRoute("POST", "/go-api/assessments", RouteRule::caller(),
                  [&server, store](const Request& req, Response& res, const Params&) {
    auto caller = server.callerRecord(req, res);
    if (!caller) return;
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    if (!body->is_object()) {
      StandinServer::sendError(res, 400, "VALIDATION_ERROR", "the body must be a JSON object");
      return;
    }
    // The defaults apply when a key is absent: {"first": 10} asks for ten entries from offset 0,
    // and an empty object for thirty.
    const int first = body->value("first", 30);
    const int offset = body->value("offset", 0);
    const bool excludePm = body->value("excludeProjectManagement", false);
    // Every assessment on which the caller holds a role record (as the team listing reads them),
    // then those that name the caller as their "user".
    const std::string me = textOf(*caller, "id");
    const auto page = routes::listedAssessments(*store, {me}, excludePm, me, first, offset);
    StandinServer::sendJsonText(res, 200, jsonArrayTextOf(page));
  });
}

}  // namespace standin
