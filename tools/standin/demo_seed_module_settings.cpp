#include "tools/standin/demo_seed.h"
#include "tools/standin/membership_rules.h"
#include "tools/standin/route_support.h"

namespace standin {

// For the module's users tab: a role record of the demo company that names no user (the tab
// never lists it) and an account outside every company, to be found by e-mail and invited.
void seedDemoModuleSettings(StandinServer& server, const Json& user) {
  DocumentStore& store = server.store();
  const std::string demoId = user.value("id", std::string());
  if (demoId.empty()) return;
  std::string company;
  for (const auto& role : routes::referring(store, membership::kMemberships, "user", demoId)) {
    const auto entity = store.get("users", routes::refId(role, "entity"));
    if (role.value("role", std::string()) == "OWNER" && entity && entity->value("userType", std::string()) == "COMPANY") {
      company = routes::refId(role, "entity");
      break;
    }
  }
  if (company.empty()) return;
  const std::string orphan = "demo-membership-without-user";
  if (!store.get(membership::kMemberships, orphan)) {
    Json record = routes::stamped(Json{{"role", "VIEWER"}, {"userRoleType", "ENTITY"}, {"status", "ACTIVE"},
                                       {"entity", Json{{"id", company}}}});
    record["id"] = orphan;
    store.put(membership::kMemberships, orphan, record);
  }
  const std::string outsider = "demo-user-outside";
  if (!store.get("users", outsider)) {
    store.put("users", outsider,
              routes::stamped(Json{{"id", outsider},
                                   {"email", "alex.morgan@kestrova.test"},
                                   {"firstName", "Alex"},
                                   {"lastName", "Morgan"},
                                   {"userType", "CONTRACTOR"},
                                   {"country", "NZ"}}));
  }
}

}  // namespace standin
