/*
 * Answers health probes with a fixed 200 JSON body on two paths, sharing one handler so that both
 * give the same reply.
 */
#include "tools/standin/standin_server.h"

namespace standin {

void registerHealthRoutes(StandinServer& server) {
  auto health = [](const Request&, Response& res, const Params&) {
    StandinServer::sendJson(res, 200, Json{{"status", "ok"}, {"service", "kestrova-standin"}});
  };
  server.addRoute("GET", "/health", health, StandinServer::Access::open);
  server.addRoute("GET", "/go-api/health", health, StandinServer::Access::open);
}

}  // namespace standin
