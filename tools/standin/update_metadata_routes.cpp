#include "tools/standin/standin_server.h"

namespace standin {

// The update feed, read without a token. A document "settings/update-metadata" replaces the
// default feed (one direct channel at the stand-in's own version).
void registerUpdateMetadataRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();
  server.addRoute("GET", R"(/go-api/update-metadata)", [store](const Request&, Response& res, const Params&) {
    if (auto feed = store->get("settings", "update-metadata")) {
      StandinServer::sendJson(res, 200, *feed);
      return;
    }
    const Json direct = {{"distribution", "direct"},
                         {"releaseAvailable", true},
                         {"latestVersion", "0.1.0"},
                         {"minimumVersion", "0.1.0"},
                         {"downloadUrl", "https://kestrova.app/download"}};
    StandinServer::sendJson(res, 200, Json{{"channels", Json{{"direct", direct}}}});
  }, StandinServer::Access::open);
}

}  // namespace standin
