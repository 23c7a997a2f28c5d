#include "tools/standin/standin_server.h"

#include "tools/standin/route_support.h"

namespace standin {

// A plain document store under /go-api/<collection>[/<id>] for resources that have no
// endpoints of their own yet: list, create, read, merge-update, replace and delete, each within
// the caller's rights (AccessRules: a document made here keeps its maker). A document the caller
// may not see answers as if it did not exist; one the caller may only read answers 403 to changes.
void registerDocumentRoutes(StandinServer& server) {
  const std::string collection = R"(/go-api/([A-Za-z0-9_-]+))";
  const std::string item = collection + R"(/([A-Za-z0-9_.:@-]+))";
  DocumentStore* store = &server.store();

  server.addRoute("GET", collection, RouteRule::caller(), [&server, store](const Request& req, Response& res,
                                                                          const Params& p) {
    Json list = Json::array();
    for (auto& doc : routes::readable(server.rightsOf(req), *store, p[0])) list.push_back(std::move(doc));
    StandinServer::sendJson(res, 200, list);
  });

  server.addRoute("POST", collection, RouteRule::inHandler(), [&server, store](const Request& req, Response& res,
                                                                              const Params& p) {
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    if (!body->is_object()) {
      StandinServer::sendError(res, 400, "INVALID_BODY", "the body must be a JSON object");
      return;
    }
    const AccessRules rights = server.rightsOf(req);
    Json doc = *body;
    if (!doc.contains("id") || !doc["id"].is_string() || doc["id"].get<std::string>().empty()) {
      doc["id"] = newId();
    }
    const std::string id = doc["id"].get<std::string>();
    // A caller-chosen id replaces an existing document only within the caller's rights; the
    // document keeps its maker.
    const auto existing = store->get(p[0], id);
    if (!routes::mayStore(rights, res, p[0], doc, existing)) return;
    const std::string now = nowIso8601();
    if (!doc.contains("createdAt")) doc["createdAt"] = now;
    doc["updatedAt"] = now;
    store->put(p[0], id, doc);
    if (!existing) rights.noteMaker(p[0], id);
    StandinServer::sendJson(res, 201, doc);
  });

  server.addRoute("GET", item, RouteRule::inHandler(), [&server, store](const Request& req, Response& res,
                                                                        const Params& p) {
    auto doc = store->get(p[0], p[1]);
    if (!doc || server.rightsOf(req).onRecord(p[0], *doc) < Right::read) {
      StandinServer::sendError(res, 404, "NOT_FOUND", p[0] + " " + p[1] + " not found");
      return;
    }
    StandinServer::sendJson(res, 200, *doc);
  });

  // Answers 404 or 403 and gives none unless the caller may change the document.
  const auto changeable = [&server, store](const Request& req, Response& res, const Params& p) -> std::optional<Json> {
    auto existing = store->get(p[0], p[1]);
    const Right right = existing ? server.rightsOf(req).onRecord(p[0], *existing) : Right::none;
    if (right < Right::read) {
      StandinServer::sendError(res, 404, "NOT_FOUND", p[0] + " " + p[1] + " not found");
      return std::nullopt;
    }
    if (right < Right::write) {
      StandinServer::sendError(res, 403, "FORBIDDEN", "you cannot change this " + p[0] + " document");
      return std::nullopt;
    }
    return existing;
  };
  auto update = [&server, store, changeable](bool merge) {
    return [&server, store, changeable, merge](const Request& req, Response& res, const Params& p) {
      auto body = StandinServer::parseJsonBody(req, res);
      if (!body) return;
      if (!body->is_object()) {
        StandinServer::sendError(res, 400, "INVALID_BODY", "the body must be a JSON object");
        return;
      }
      auto existing = changeable(req, res, p);
      if (!existing) return;
      Json doc = merge ? *existing : Json{{"id", p[1]}};
      if (!merge && existing->contains("createdAt")) doc["createdAt"] = (*existing)["createdAt"];
      for (auto it = body->begin(); it != body->end(); ++it) {
        if (it.key() == "id") continue;
        doc[it.key()] = it.value();
      }
      doc["updatedAt"] = nowIso8601();
      if (!routes::mayStore(server.rightsOf(req), res, p[0], doc, existing)) return;
      store->put(p[0], p[1], doc);
      StandinServer::sendJson(res, 200, doc);
    };
  };
  server.addRoute("PATCH", item, RouteRule::inHandler(), update(true));
  server.addRoute("PUT", item, RouteRule::inHandler(), update(false));

  server.addRoute("DELETE", item, RouteRule::inHandler(), [&server, store, changeable](const Request& req,
                                                                                      Response& res, const Params& p) {
    if (!changeable(req, res, p)) return;
    store->remove(p[0], p[1]);
    server.rightsOf(req).forgetMaker(p[0], p[1]);
    res.status = 204;
  });
}

}  // namespace standin
