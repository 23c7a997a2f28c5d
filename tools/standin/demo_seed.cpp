#include "tools/standin/demo_seed.h"

namespace standin {

void seedDemoData(StandinServer& server) {
  const auto& o = server.options();
  DocumentStore& store = server.store();
  server.identity().addUser(o.demoEmail, o.demoPassword, Json{{"given_name", "Demo"}, {"family_name", "Assessor"}});
  if (!store.findBy("users", "email", o.demoEmail).empty()) return;
  const std::string now = nowIso8601();
  Json user{{"id", newId()},
            {"email", o.demoEmail},
            {"firstName", "Demo"},
            {"lastName", "Assessor"},
            {"userType", "CONTRACTOR"},
            {"country", "AU"},
            {"createdAt", now},
            {"updatedAt", now}};
  store.put("users", user["id"].get<std::string>(), user);
}

}  // namespace standin
