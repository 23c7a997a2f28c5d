/*
 * Ties three people to the demo property through role records and puts one of them on the
 * assessment too. All lookups come before the first write, so a missing colleague, admin or
 * property leaves the store unchanged. It doesn't look for an earlier run, so it is meant to be
 * called once.
 */
#include "tools/standin/demo_seed_people.h"

#include "tools/standin/route_support.h"

namespace standin {

namespace {

// Roles are documents of their own, kept under the role's id. The key names the field that holds
// the reference to the item, "property" or "assessment".
void grantDemoPeople(DocumentStore& store, const char* collection, const Json& user, const char* word, const char* type,
                     const char* key, const Json& item) {
  const Json role = routes::newRole(routes::refTo(user), word, type, key, routes::refTo(item));
  store.put(collection, role["id"].get<std::string>(), role);
}

}  // namespace

void seedDemoPeople(DocumentStore& store) {
  const auto colleague = store.findBy("users", "email", "sam.carter@kestrova.test");
  const auto admin = store.get("users", "demo-user-admin");
  const auto properties = store.findBy("properties", "name", "12 Harbour Street");
  const auto assessments = store.findBy("assessments", "name", "Hail damage - north roof");
  // A missing assessment doesn't stop the seeding; only its role is skipped further down.
  if (colleague.empty() || !admin || properties.empty()) return;
  // No id is given here; it is read back after stamped() for the store key.
  const Json outsider = routes::stamped(Json{{"email", "lena.ward@example.test"},
                                             {"firstName", "Lena"},
                                             {"lastName", "Ward"},
                                             {"telephone", "+61 400 123 456"},
                                             {"userType", "CONTRACTOR"},
                                             {"country", "AU"}});
  store.put("users", outsider["id"].get<std::string>(), outsider);
  // Refers into the list found above, which lives until the function ends.
  const Json& property = properties.front();
  grantDemoPeople(store, "property-user-roles", colleague.front(), "EDITOR", "PROPERTY", "property", property);
  grantDemoPeople(store, "property-user-roles", *admin, "MANAGER", "PROPERTY", "property", property);
  grantDemoPeople(store, "property-user-roles", outsider, "VIEWER", "PROPERTY", "property", property);
  if (!assessments.empty()) {
    grantDemoPeople(store, "assessment-user-roles", colleague.front(), "EDITOR", "ASSESSMENT", "assessment",
                    assessments.front());
  }
}

}  // namespace standin
