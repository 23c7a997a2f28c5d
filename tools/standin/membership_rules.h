#pragma once

#include <optional>
#include <string>

#include "tools/standin/document_store.h"

// Memberships of company and team accounts: one role record per user and account in
// "entity-user-roles" ({"user": {"id"}, "entity": {"id"}, "role", "status"}). An invitation is
// that record with status PENDING; accepting makes it ACTIVE, declining DECLINED. Only ACTIVE
// records (or old ones without a status) make their user a member.
namespace standin::membership {

inline constexpr const char* kMemberships = "entity-user-roles";

bool isActive(const Json& role);
// The user's membership record in the account (any status), or none.
std::optional<Json> membershipOf(DocumentStore& store, const std::string& userId, const std::string& entityId);
// Whether the user is an active OWNER or ADMIN of the account.
bool managesEntity(DocumentStore& store, const std::string& userId, const std::string& entityId);
// Whether the user is an active OWNER or ADMIN of any account.
bool managesAnyEntity(DocumentStore& store, const std::string& userId);

}  // namespace standin::membership
