/*
 * Checks a posted batch of log records and answers how many it held; the records themselves are
 * not stored or passed on here.
 */
#include "tools/standin/route_support.h"
#include "tools/standin/standin_server.h"

namespace standin {

// The front-end log intake: a JSON array of record objects under a bearer token.
void registerLogRoutes(StandinServer& server) {
  server.addRoute("POST", "/go-api/logs/frontend", RouteRule::caller(),
                  [](const Request& req, Response& res, const Params&) {
    if (!routes::requireBearer(req, res)) return;
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    if (!body->is_array()) {
      StandinServer::sendError(res, 400, "VALIDATION_ERROR", "expected a JSON array of log records");
      return;
    }
    // The whole array is checked before the answer, so one bad record refuses the batch; an empty
    // array passes with a count of 0.
    for (const auto& record : *body) {
      if (!record.is_object()) {
        StandinServer::sendError(res, 400, "VALIDATION_ERROR", "every log record must be an object");
        return;
      }
    }
    StandinServer::sendJson(res, 200, Json{{"accepted", body->size()}});
  });
}

}  // namespace standin
