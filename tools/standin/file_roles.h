#pragma once

#include <optional>
#include <string>

#include "tools/standin/standin_server.h"

namespace standin::fileroles {

// Roles on the files of the library: kept in the file's own "userRoles" list, each with its id,
// user and role. The caller manages a file when it holds OWNER or ADMIN on it.

inline constexpr const char* kFiles = "assessment-files";

bool managesFile(const Json& file, const std::string& userId);
// The file whose "userRoles" holds the role `roleId`, if any.
std::optional<Json> fileHoldingRole(DocumentStore& store, const std::string& roleId);

// POST "/go-api/user-roles/invite" for a file: `target` is the user found by e-mail (none: 404);
// a user who already holds a role on the file is a conflict. Answers 201 with the new role.
void invite(DocumentStore& store, const Request& req, Response& res, Json file, const std::optional<Json>& target,
            const std::string& role);
// PATCH "/go-api/user-roles/<id>/role" and DELETE "/go-api/user-roles/<id>" for a file's role; an
// owner's role is neither changed nor removed.
void changeRole(DocumentStore& store, const Request& req, Response& res, Json file, const std::string& roleId,
                const std::string& role);
void removeRole(DocumentStore& store, const Request& req, Response& res, Json file, const std::string& roleId);

}  // namespace standin::fileroles
