/*
 * Decides who may manage a library file and edits the role list held inside the file's own
 * document. Each change works on a copy of the file passed by value: rights are checked first, the
 * copy's "userRoles" is edited, and one put writes the whole document back, so a refused request
 * leaves the store as it was. Refusals are answered where they are found, so a function that gets
 * nothing back from changeableRole must return without answering again.
 */
#include "tools/standin/file_roles.h"

#include "tools/standin/route_support.h"

namespace standin::fileroles {

namespace {

using namespace routes;

// Replaces a missing or non-array "userRoles" with an empty array in `file` itself, so callers can
// loop or push without checking. The reference points into `file`.
Json& rolesOf(Json& file) {
  if (!file.contains("userRoles") || !file["userRoles"].is_array()) file["userRoles"] = Json::array();
  return file["userRoles"];
}

std::string roleWord(const Json& role) { return role.is_object() ? role.value("role", std::string()) : std::string(); }

// The role of `roleId` in the file, when the caller may change it (answers 403 or 404 otherwise).
Json* changeableRole(DocumentStore& store, const Request& req, Response& res, Json& file, const std::string& roleId) {
  // Rights come before the lookup, so a caller who does not manage the file gets 403 whether or
  // not the role exists.
  if (!managesFile(file, callerId(store, req))) {
    StandinServer::sendError(res, 403, "FORBIDDEN", "only the file's owners and admins manage who may see it");
    return nullptr;
  }
  for (Json& role : rolesOf(file)) {
    if (role.value("id", std::string()) != roleId) continue;
    if (roleWord(role) == "OWNER") {
      StandinServer::sendError(res, 403, "FORBIDDEN", "the owner's role cannot be changed");
      return nullptr;
    }
    // Points into the array inside `file`: editing through it edits the file, and it must not be
    // used once that array is replaced.
    return &role;
  }
  notFound(res, "user role", roleId);
  return nullptr;
}

}  // namespace

bool managesFile(const Json& file, const std::string& userId) {
  // An empty user id manages nothing, even where a role names no user.
  if (userId.empty() || !file.contains("userRoles") || !file["userRoles"].is_array()) return false;
  for (const Json& role : file["userRoles"]) {
    const std::string word = roleWord(role);
    if (refId(role, "user") == userId && (word == "OWNER" || word == "ADMIN")) return true;
  }
  return false;
}

std::optional<Json> fileHoldingRole(DocumentStore& store, const std::string& roleId) {
  for (Json& file : store.list(kFiles)) {
    if (!file.contains("userRoles") || !file["userRoles"].is_array()) continue;
    for (const Json& role : file["userRoles"]) {
      if (role.is_object() && role.value("id", std::string()) == roleId) return file;
    }
  }
  return std::nullopt;
}

void invite(DocumentStore& store, const Request& req, Response& res, Json file, const std::optional<Json>& target,
            const std::string& role) {
  if (!managesFile(file, callerId(store, req))) {
    return StandinServer::sendError(res, 403, "FORBIDDEN", "only the file's owners and admins share it");
  }
  if (!target) return StandinServer::sendError(res, 404, "NOT_FOUND", "no user with that e-mail address");
  const std::string targetId = target->value("id", std::string());
  // Keeps one role per user on a file; a different role is given through changeRole, not by a
  // second invitation.
  for (const Json& held : rolesOf(file)) {
    if (refId(held, "user") == targetId) {
      return StandinServer::sendError(res, 409, "CONFLICT", "the user already has access to this file");
    }
  }
  Json user{{"id", targetId}, {"email", target->value("email", Json())}};
  for (const char* key : {"firstName", "lastName"}) {
    if (target->contains(key)) user[key] = (*target)[key];
  }
  Json record = newRole(user, role, "ASSESSMENTFILE", "file", refTo(file));
  rolesOf(file).push_back(record);
  store.put(kFiles, file["id"].get<std::string>(), file);
  StandinServer::sendJson(res, 201, record);
}

void changeRole(DocumentStore& store, const Request& req, Response& res, Json file, const std::string& roleId,
                const std::string& role) {
  Json* record = changeableRole(store, req, res, file, roleId);
  if (!record) return;
  if (role == "OWNER") return StandinServer::sendError(res, 403, "FORBIDDEN", "the owner role cannot be assigned");
  (*record)["role"] = role;
  const Json reply = *record;
  store.put(kFiles, file["id"].get<std::string>(), file);
  StandinServer::sendJson(res, 200, reply);
}

void removeRole(DocumentStore& store, const Request& req, Response& res, Json file, const std::string& roleId) {
  if (!changeableRole(store, req, res, file, roleId)) return;
  Json kept = Json::array();
  // Moves the kept roles out in their order, so the old list holds emptied entries until it is
  // replaced below. Removing b from a, b, c leaves a, c.
  for (Json& role : rolesOf(file)) {
    if (role.value("id", std::string()) != roleId) kept.push_back(std::move(role));
  }
  file["userRoles"] = std::move(kept);
  store.put(kFiles, file["id"].get<std::string>(), file);
  res.status = 204;
}

}  // namespace standin::fileroles
