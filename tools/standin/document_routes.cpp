#include "tools/standin/standin_server.h"

#include "tools/standin/route_support.h"

namespace standin {

namespace {

// Who made each document created through these routes, kept beside the documents rather than in
// them. The name holds a '.', which no collection of the routes can, so it cannot be listed or
// changed through them.
const char* const kDocumentOwners = "documents.owners";

std::string ownerKey(const std::string& collection, const std::string& id) { return collection + "/" + id; }

// The rights the service applies to its plain resources: a document made through these routes
// belongs to its maker and is seen and changed only by the people of the maker's companies; the
// documents the service already holds (seeded, without a maker) are shared with every signed-in
// caller. People's accounts (and the companies' own) are seen only within the caller's companies, and only the account
// itself may replace or delete it.
class DocumentRights {
 public:
  DocumentRights(DocumentStore& store, const Request& req)
      : store_(store),
        caller_(routes::callerId(store, req)),
        team_(routes::teamOf(store, caller_)),
        companies_(routes::companiesOf(store, caller_)) {}

  const std::string& caller() const { return caller_; }

  bool maySee(const std::string& collection, const std::string& id) const {
    if (collection == "users") return team_.count(id) > 0 || companies_.count(id) > 0;
    const auto owner = store_.get(kDocumentOwners, ownerKey(collection, id));
    if (!owner) return true;
    return team_.count(owner->value("owner", std::string())) > 0;
  }

  bool mayChange(const std::string& collection, const std::string& id) const {
    if (collection == "users") return id == caller_;
    return maySee(collection, id);
  }

 private:
  DocumentStore& store_;
  std::string caller_;
  std::set<std::string> team_;
  std::set<std::string> companies_;
};

}  // namespace

// A plain document store under /go-api/<collection>[/<id>] for resources that have no
// endpoints of their own yet: list, create, read, merge-update, replace and delete, each within
// the caller's rights. A document the caller may not see answers as if it did not exist.
void registerDocumentRoutes(StandinServer& server) {
  const std::string collection = R"(/go-api/([A-Za-z0-9_-]+))";
  const std::string item = collection + R"(/([A-Za-z0-9_.:@-]+))";
  DocumentStore* store = &server.store();

  server.addRoute("GET", collection, [store](const Request& req, Response& res, const Params& p) {
    const DocumentRights rights(*store, req);
    Json list = Json::array();
    for (auto& doc : store->list(p[0])) {
      const std::string id = doc.value("id", std::string());
      if (rights.maySee(p[0], id)) list.push_back(std::move(doc));
    }
    StandinServer::sendJson(res, 200, list);
  });

  server.addRoute("POST", collection, [store](const Request& req, Response& res, const Params& p) {
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    if (!body->is_object()) {
      StandinServer::sendError(res, 400, "INVALID_BODY", "the body must be a JSON object");
      return;
    }
    const DocumentRights rights(*store, req);
    Json doc = *body;
    if (!doc.contains("id") || !doc["id"].is_string() || doc["id"].get<std::string>().empty()) {
      doc["id"] = newId();
    }
    const std::string id = doc["id"].get<std::string>();
    // A caller-chosen id replaces an existing document only within the caller's rights; the
    // document keeps its maker.
    const bool exists = store->get(p[0], id).has_value();
    if (exists && !rights.mayChange(p[0], id)) {
      StandinServer::sendError(res, 409, "CONFLICT", p[0] + " " + id + " already exists");
      return;
    }
    const std::string now = nowIso8601();
    if (!doc.contains("createdAt")) doc["createdAt"] = now;
    doc["updatedAt"] = now;
    store->put(p[0], id, doc);
    if (!exists) store->put(kDocumentOwners, ownerKey(p[0], id), Json{{"owner", rights.caller()}});
    StandinServer::sendJson(res, 201, doc);
  });

  server.addRoute("GET", item, [store](const Request& req, Response& res, const Params& p) {
    auto doc = store->get(p[0], p[1]);
    if (!doc || !DocumentRights(*store, req).maySee(p[0], p[1])) {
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
      const DocumentRights rights(*store, req);
      auto existing = store->get(p[0], p[1]);
      if (!existing || !rights.maySee(p[0], p[1])) {
        StandinServer::sendError(res, 404, "NOT_FOUND", p[0] + " " + p[1] + " not found");
        return;
      }
      if (!rights.mayChange(p[0], p[1])) {
        StandinServer::sendError(res, 403, "FORBIDDEN", "you cannot change this " + p[0] + " document");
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

  server.addRoute("DELETE", item, [store](const Request& req, Response& res, const Params& p) {
    const DocumentRights rights(*store, req);
    if (!store->get(p[0], p[1]) || !rights.maySee(p[0], p[1])) {
      StandinServer::sendError(res, 404, "NOT_FOUND", p[0] + " " + p[1] + " not found");
      return;
    }
    if (!rights.mayChange(p[0], p[1])) {
      StandinServer::sendError(res, 403, "FORBIDDEN", "you cannot change this " + p[0] + " document");
      return;
    }
    store->remove(p[0], p[1]);
    store->remove(kDocumentOwners, ownerKey(p[0], p[1]));
    res.status = 204;
  });
}

}  // namespace standin
