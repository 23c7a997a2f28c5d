#include <algorithm>
#include <array>
#include <cctype>

#include "tools/standin/file_roles.h"
#include "tools/standin/membership_rules.h"
#include "tools/standin/route_support.h"
#include "tools/standin/standin_server.h"

namespace standin {

namespace {

using namespace routes;
using membership::kMemberships;

constexpr const char* kMembershipUsers = "users";
constexpr std::array<const char*, 7> kMembershipRoleWords{"OWNER", "ADMIN", "USER", "MANAGER", "EDITOR", "VIEWER", "GUEST"};

std::string lowerMembershipText(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string membershipText(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The part of an e-mail after its last "@", lower-cased ("" without one).
std::string emailDomain(const std::string& email) {
  const auto at = email.rfind('@');
  return at == std::string::npos ? std::string() : lowerMembershipText(email.substr(at + 1));
}

std::optional<Json> accountByEmail(DocumentStore& store, const std::string& email) {
  if (email.empty()) return std::nullopt;
  const std::string wanted = lowerMembershipText(email);
  for (Json& user : store.list(kMembershipUsers)) {
    if (lowerMembershipText(membershipText(user, "email")) == wanted) return user;
  }
  return std::nullopt;
}

// A membership as the lists answer it: its account in full (without the account's own role list).
Json withAccount(DocumentStore& store, Json role) {
  if (auto entity = store.get(kMembershipUsers, refId(role, "entity"))) {
    entity->erase("userRoles");
    role["entity"] = std::move(*entity);
  }
  return role;
}

// The membership a role change or removal is about, when the caller may make it: an active
// OWNER or ADMIN of its account, not the caller's own, not an owner's. Otherwise answers
// 404 or 403 and gives none.
std::optional<Json> changeableMembership(DocumentStore& store, const Request& req, Response& res, const std::string& id) {
  auto role = store.get(kMemberships, id);
  if (!role) {
    notFound(res, "user role", id);
    return std::nullopt;
  }
  const std::string caller = callerId(store, req);
  // Someone of another account does not learn that the membership exists.
  const auto own = membership::membershipOf(store, caller, refId(*role, "entity"));
  if (!own || !membership::isActive(*own)) {
    notFound(res, "user role", id);
    return std::nullopt;
  }
  if (!membership::managesEntity(store, caller, refId(*role, "entity"))) {
    StandinServer::sendError(res, 403, "FORBIDDEN", "only the account's owners and admins manage its members");
    return std::nullopt;
  }
  if (refId(*role, "user") == caller) {
    StandinServer::sendError(res, 403, "FORBIDDEN", "you cannot change your own membership");
    return std::nullopt;
  }
  if (role->value("role", std::string()) == "OWNER") {
    StandinServer::sendError(res, 403, "FORBIDDEN", "the owner's membership cannot be changed");
    return std::nullopt;
  }
  return role;
}

}  // namespace

// Invitations into company and team accounts and the members' roles: one membership record per
// user and account (see membership_rules.h).
void registerMembershipRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();

  // Invites a registered user into an account the caller manages. A user of the caller's own
  // e-mail domain joins at once; anyone else is asked (PENDING). A declined invitation can be
  // sent again; a member or a pending invitee cannot be invited twice.
  server.addRoute("POST", "/go-api/user-roles/invite", RouteRule::inHandler(), [store](const Request& req, Response& res, const Params&) {
    auto body = objectBody(req, res);
    if (!body) return;
    const std::string entityId = membershipText(*body, "entityId");
    const std::string role = membershipText(*body, "role");
    if (entityId.empty() || role.empty()) {
      return StandinServer::sendError(res, 400, "VALIDATION_ERROR", "entityId and role are required");
    }
    if (std::find(kMembershipRoleWords.begin(), kMembershipRoleWords.end(), role) == kMembershipRoleWords.end() ||
        role == "OWNER") {
      return StandinServer::sendError(res, 400, "VALIDATION_ERROR", "unknown or unassignable role " + role);
    }
    // A file of the library is shared by a role in its own list.
    if (auto file = store->get(fileroles::kFiles, entityId)) {
      return fileroles::invite(*store, req, res, std::move(*file), accountByEmail(*store, membershipText(*body, "targetEmail")),
                               role);
    }
    const Json inviter = callerUser(*store, req);
    const std::string inviterId = membershipText(inviter, "id");
    if (!membership::managesEntity(*store, inviterId, entityId)) {
      return StandinServer::sendError(res, 403, "FORBIDDEN", "you cannot invite people into this account");
    }
    auto entity = store->get(kMembershipUsers, entityId);
    auto target = accountByEmail(*store, membershipText(*body, "targetEmail"));
    if (!entity || !target) return StandinServer::sendError(res, 404, "NOT_FOUND", "no such account or user");
    const std::string targetId = membershipText(*target, "id");
    if (targetId == entityId) return StandinServer::sendError(res, 409, "CONFLICT", "an account cannot join itself");
    const std::string inviterDomain = emailDomain(membershipText(inviter, "email"));
    const bool sameDomain = !inviterDomain.empty() && inviterDomain == emailDomain(membershipText(*target, "email"));
    const std::string status = sameDomain ? "ACTIVE" : "PENDING";

    Json record;
    if (auto existing = membership::membershipOf(*store, targetId, entityId)) {
      if (existing->value("status", std::string()) != "DECLINED") {
        return StandinServer::sendError(res, 409, "CONFLICT", "the user is already a member or invited");
      }
      record = std::move(*existing);
      mergeInto(record, Json{{"role", role}, {"status", status}});
    } else {
      record = stamped(Json{{"user", Json{{"id", targetId}}},
                            {"role", role},
                            {"userRoleType", "ENTITY"},
                            {"status", status},
                            {"entity", Json{{"id", entityId}}}});
    }
    store->put(kMemberships, record["id"].get<std::string>(), record);
    Json reply = withAccount(*store, record);
    reply["user"] = Json{{"id", targetId}, {"email", (*target)["email"]}};
    StandinServer::sendJson(res, 201, reply);
  });

  // The invitations waiting for the caller's answer, with their accounts.
  server.addRoute("GET", "/go-api/user-roles/pending-invites", RouteRule::caller(), [store](const Request& req, Response& res, const Params&) {
    const std::string caller = callerId(*store, req);
    Json invites = Json::array();
    for (auto& role : referring(*store, kMemberships, "user", caller)) {
      if (role.value("status", std::string()) == "PENDING") invites.push_back(withAccount(*store, std::move(role)));
    }
    StandinServer::sendJson(res, 200, Json{{"invites", std::move(invites)}});
  });

  // The invitee's answer: accept makes the membership ACTIVE, decline DECLINED. Somebody
  // else's invitation is not found; one already answered is a conflict.
  const auto answer = [store](const char* status) {
    return [store, status](const Request& req, Response& res, const Params& p) {
      auto role = store->get(kMemberships, p[0]);
      if (!role || refId(*role, "user") != callerId(*store, req)) return notFound(res, "invitation", p[0]);
      if (role->value("status", std::string()) != "PENDING") {
        return StandinServer::sendError(res, 409, "CONFLICT", "the invitation was already answered");
      }
      mergeInto(*role, Json{{"status", status}});
      store->put(kMemberships, p[0], *role);
      StandinServer::sendJson(res, 200, withAccount(*store, *role));
    };
  };
  server.addRoute("POST", R"(/go-api/user-roles/([^/]+)/accept)", RouteRule::inHandler(), answer("ACTIVE"));
  server.addRoute("POST", R"(/go-api/user-roles/([^/]+)/decline)", RouteRule::inHandler(), answer("DECLINED"));

  // A member's new role, by an owner or admin of the account; OWNER is never given.
  server.addRoute("PATCH", R"(/go-api/user-roles/([^/]+)/role)", RouteRule::inHandler(), [store](const Request& req, Response& res,
                                                                         const Params& p) {
    auto body = objectBody(req, res);
    if (!body) return;
    const std::string role = membershipText(*body, "role");
    if (std::find(kMembershipRoleWords.begin(), kMembershipRoleWords.end(), role) == kMembershipRoleWords.end()) {
      return StandinServer::sendError(res, 400, "VALIDATION_ERROR", "unknown role " + role);
    }
    if (auto file = fileroles::fileHoldingRole(*store, p[0])) {
      return fileroles::changeRole(*store, req, res, std::move(*file), p[0], role);
    }
    auto record = changeableMembership(*store, req, res, p[0]);
    if (!record) return;
    if (role == "OWNER") return StandinServer::sendError(res, 403, "FORBIDDEN", "the owner role cannot be assigned");
    mergeInto(*record, Json{{"role", role}});
    store->put(kMemberships, p[0], *record);
    StandinServer::sendJson(res, 200, withAccount(*store, *record));
  });

  // Removes a member (or an invitation), by an owner or admin of the account.
  server.addRoute("DELETE", R"(/go-api/user-roles/([^/]+))", RouteRule::inHandler(), [store](const Request& req, Response& res, const Params& p) {
    if (auto file = fileroles::fileHoldingRole(*store, p[0])) {
      return fileroles::removeRole(*store, req, res, std::move(*file), p[0]);
    }
    if (!changeableMembership(*store, req, res, p[0])) return;
    store->remove(kMemberships, p[0]);
    res.status = 204;
  });
}

}  // namespace standin
