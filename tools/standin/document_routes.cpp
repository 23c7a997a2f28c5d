#include "tools/standin/standin_server.h"

namespace standin {

// A plain document store under /go-api/<collection>[/<id>] for resources that have no
// endpoints of their own yet: list, create, read, merge-update, replace and delete.
void registerDocumentRoutes(StandinServer& server) {
  const std::string collection = R"(/go-api/([A-Za-z0-9_-]+))";
  const std::string item = collection + R"(/([A-Za-z0-9_.:@-]+))";
  DocumentStore* store = &server.store();

  server.addRoute("GET", collection, [store](const Request&, Response& res, const Params& p) {
    Json list = Json::array();
    for (auto& doc : store->list(p[0])) list.push_back(std::move(doc));
    StandinServer::sendJson(res, 200, list);
  });

  server.addRoute("POST", collection, [store](const Request& req, Response& res, const Params& p) {
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    if (!body->is_object()) {
      StandinServer::sendError(res, 400, "INVALID_BODY", "the body must be a JSON object");
      return;
    }
    Json doc = *body;
    if (!doc.contains("id") || !doc["id"].is_string() || doc["id"].get<std::string>().empty()) {
      doc["id"] = newId();
    }
    const std::string now = nowIso8601();
    if (!doc.contains("createdAt")) doc["createdAt"] = now;
    doc["updatedAt"] = now;
    store->put(p[0], doc["id"].get<std::string>(), doc);
    StandinServer::sendJson(res, 201, doc);
  });

  server.addRoute("GET", item, [store](const Request&, Response& res, const Params& p) {
    auto doc = store->get(p[0], p[1]);
    if (!doc) {
      StandinServer::sendError(res, 404, "NOT_FOUND", p[0] + " " + p[1] + " not found");
      return;
    }
    StandinServer::sendJson(res, 200, *doc);
  });

  auto update = [store](bool merge) {
    return [store, merge](const Request& req, Response& res, const Params& p) {
      auto body = StandinServer::parseJsonBody(req, res);
      if (!body) return;
      if (!body->is_object()) {
        StandinServer::sendError(res, 400, "INVALID_BODY", "the body must be a JSON object");
        return;
      }
      auto existing = store->get(p[0], p[1]);
      if (!existing) {
        StandinServer::sendError(res, 404, "NOT_FOUND", p[0] + " " + p[1] + " not found");
        return;
      }
      Json doc = merge ? *existing : Json{{"id", p[1]}};
      if (!merge && existing->contains("createdAt")) doc["createdAt"] = (*existing)["createdAt"];
      for (auto it = body->begin(); it != body->end(); ++it) {
        if (it.key() == "id") continue;
        doc[it.key()] = it.value();
      }
      doc["updatedAt"] = nowIso8601();
      store->put(p[0], p[1], doc);
      StandinServer::sendJson(res, 200, doc);
    };
  };
  server.addRoute("PATCH", item, update(true));
  server.addRoute("PUT", item, update(false));

  server.addRoute("DELETE", item, [store](const Request&, Response& res, const Params& p) {
    if (!store->remove(p[0], p[1])) {
      StandinServer::sendError(res, 404, "NOT_FOUND", p[0] + " " + p[1] + " not found");
      return;
    }
    res.status = 204;
  });
}

}  // namespace standin
