/*
 * Decides who belongs to an account and who manages it by reading the role records from the store
 * on each call, so a changed record counts at the next question. Managing takes both an active
 * record and a manager role.
 */
#include "tools/standin/membership_rules.h"

#include "tools/standin/route_support.h"

namespace standin::membership {

namespace {

bool isManagerWord(const Json& role) {
  const std::string word = role.value("role", std::string());
  return word == "OWNER" || word == "ADMIN";
}

}  // namespace

bool isActive(const Json& role) {
  const auto it = role.find("status");
  // A status that is present but neither null nor the string ACTIVE, a number for instance, makes
  // the record inactive.
  return it == role.end() || it->is_null() || (it->is_string() && it->get<std::string>() == "ACTIVE");
}

std::optional<Json> membershipOf(DocumentStore& store, const std::string& userId, const std::string& entityId) {
  for (auto& role : routes::referring(store, kMemberships, "entity", entityId)) {
    if (routes::refId(role, "user") == userId) return role;
  }
  return std::nullopt;
}

bool managesEntity(DocumentStore& store, const std::string& userId, const std::string& entityId) {
  const auto role = membershipOf(store, userId, entityId);
  return role && isActive(*role) && isManagerWord(*role);
}

bool managesAnyEntity(DocumentStore& store, const std::string& userId) {
  for (const auto& role : routes::referring(store, kMemberships, "user", userId)) {
    if (isActive(role) && isManagerWord(role)) return true;
  }
  return false;
}

}  // namespace standin::membership
