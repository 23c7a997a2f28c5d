#include "tools/standin/demo_seed.h"
#include "tools/standin/route_support.h"

namespace standin {

// For the module's users tab: an account outside every company, to be found by e-mail and
// invited into the demo company.
void seedDemoModuleSettings(StandinServer& server, const Json& user) {
  DocumentStore& store = server.store();
  const std::string demoId = user.value("id", std::string());
  if (demoId.empty()) return;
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
