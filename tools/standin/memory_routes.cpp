#include "tools/standin/membership_rules.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

constexpr const char* kMemories = "memories";

// Who a memory of the scope belongs to for the caller: the caller for "user", the caller's first
// company for "company", the named assessment for "assessment" (when the caller has `need` on it);
// "" when the caller has none.
std::string memoryOwner(DocumentStore& store, const std::string& caller, const std::string& scope,
                        const std::string& assessmentUid, Right need) {
  if (scope == "user") return caller;
  if (scope == "company") {
    const auto companies = routes::companiesOf(store, caller);
    return companies.empty() ? std::string() : *companies.begin();
  }
  if (scope == "assessment") {
    return AccessRules(store, caller).onAssessment(assessmentUid) >= need ? assessmentUid : std::string();
  }
  return {};
}

// What the caller may do with a stored memory: a user memory is its user's; a company memory
// is read by the company's members and written by its owners and admins; an assessment's
// memory is read and written with those rights on the assessment.
Right rightOnMemory(DocumentStore& store, const std::string& caller, const Json& memory) {
  const std::string scope = memory.value("scope", "");
  const std::string owner = memory.value("owner", "");
  if (scope == "user") return owner == caller ? Right::write : Right::none;
  if (scope == "company") {
    if (membership::managesEntity(store, caller, owner)) return Right::write;
    return routes::companiesOf(store, caller).count(owner) > 0 ? Right::read : Right::none;
  }
  if (scope != "assessment") return Right::none;
  const Right right = AccessRules(store, caller).onAssessment(owner);
  return right >= Right::write ? Right::write : right >= Right::read ? Right::read : Right::none;
}

// The stored memory the caller may change, or none with the answer sent: 404 for one the
// caller cannot read, 403 for one the caller may only read.
std::optional<Json> writableMemory(DocumentStore& store, const std::string& caller, const std::string& uid,
                                   Response& res) {
  auto memory = store.get(kMemories, uid);
  const Right right = memory ? rightOnMemory(store, caller, *memory) : Right::none;
  if (right < Right::read) {
    routes::notFound(res, "memory", uid);
    return std::nullopt;
  }
  if (right < Right::write) {
    StandinServer::sendError(res, 403, "FORBIDDEN", "this memory may only be read");
    return std::nullopt;
  }
  return memory;
}

Json presentMemory(Json memory) {
  memory.erase("owner");
  memory.erase("scope");
  return memory;
}

}  // namespace

// The assistant's memories per scope: GET "/go-api/memories?scope=..[&assessment_uid=..]" lists
// the caller's (own, company's or the assessment's) as {"memories": [...]}; POST makes one
// ({"scope", "name", "content", "assessment_uid"}; a company memory needs an owner or admin of
// the caller's company, else 403); PUT and DELETE "/go-api/memories/{uid}" change the name and
// content or remove it (403 for a memory the caller may only read).
void registerMemoryRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();
  server.addRoute("GET", R"(/go-api/memories)", RouteRule::inHandler(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!routes::requireBearer(req, res)) return;
    const std::string scope = req.get_param_value("scope");
    const std::string owner =
        memoryOwner(*store, routes::callerId(*store, req), scope, req.get_param_value("assessment_uid"), Right::read);
    Json memories = Json::array();
    if (!owner.empty()) {
      for (const Json& memory : store->list(kMemories)) {
        if (memory.value("scope", "") == scope && memory.value("owner", "") == owner) {
          memories.push_back(presentMemory(memory));
        }
      }
    }
    StandinServer::sendJson(res, 200, Json{{"memories", memories}});
  });

  server.addRoute("POST", R"(/go-api/memories)", RouteRule::inHandler(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!routes::requireBearer(req, res)) return;
    auto body = routes::objectBody(req, res);
    if (!body) return;
    const std::string caller = routes::callerId(*store, req);
    const std::string scope = body->value("scope", "");
    const std::string assessmentUid = body->value("assessment_uid", "");
    if (scope != "user" && scope != "company" && scope != "assessment") {
      return StandinServer::sendError(res, 400, "VALIDATION_ERROR", "scope must be user, company or assessment");
    }
    const std::string owner = memoryOwner(*store, caller, scope, assessmentUid, Right::write);
    if (owner.empty()) {
      return StandinServer::sendError(res, 403, "FORBIDDEN", "no " + scope + " to keep the memory for");
    }
    if (scope == "company" && !membership::managesEntity(*store, caller, owner)) {
      return StandinServer::sendError(res, 403, "FORBIDDEN", "only company owners and admins can write company memories");
    }
    Json memory = routes::stamped(Json{{"name", body->value("name", "")},
                                       {"content", body->value("content", "")},
                                       {"userUid", caller},
                                       {"assessmentUid", scope == "assessment" ? assessmentUid : ""},
                                       {"scope", scope},
                                       {"owner", owner}});
    memory["uid"] = memory["id"];
    store->put(kMemories, memory["id"].get<std::string>(), memory);
    StandinServer::sendJson(res, 201, presentMemory(memory));
  });

  server.addRoute("PUT", R"(/go-api/memories/([^/]+))", RouteRule::record(kMemories, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!routes::requireBearer(req, res)) return;
    auto body = routes::objectBody(req, res);
    if (!body) return;
    auto memory = writableMemory(*store, routes::callerId(*store, req), p[0], res);
    if (!memory) return;
    for (const char* key : {"name", "content"}) {
      if (body->contains(key)) (*memory)[key] = (*body)[key];
    }
    routes::mergeInto(*memory, Json::object());
    store->put(kMemories, p[0], *memory);
    StandinServer::sendJson(res, 200, presentMemory(*memory));
  });

  server.addRoute("DELETE", R"(/go-api/memories/([^/]+))", RouteRule::record(kMemories, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!routes::requireBearer(req, res)) return;
    if (!writableMemory(*store, routes::callerId(*store, req), p[0], res)) return;
    store->remove(kMemories, p[0]);
    StandinServer::sendJson(res, 200, Json{{"uid", p[0]}});
  });
}

}  // namespace standin
