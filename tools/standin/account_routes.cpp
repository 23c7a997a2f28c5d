#include <algorithm>

#include "tools/standin/membership_rules.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

using namespace routes;

constexpr const char* kUsers = "users";
constexpr const char* kEntityRoles = "entity-user-roles";
constexpr const char* kPropertyRoles = "property-user-roles";
constexpr const char* kProperties = "properties";

// The record's creation time as stored (ISO text, so it sorts as text); "" without one.
std::string createdOf(const Json& record) {
  if (!record.is_object()) return {};
  const auto at = record.find("createdAt");
  return at != record.end() && at->is_string() ? at->get<std::string>() : std::string();
}

// A role record as the lists answer it: with the full item it is on.
Json withItem(DocumentStore& store, Json role, const std::string& key, const std::string& collection) {
  const std::string id = refId(role, key);
  if (!id.empty()) {
    if (auto item = store.get(collection, id)) role[key] = *item;
  }
  return role;
}

// The property's assessments and its claims, each claim with its own assessments, as the
// service nests them in a property answer.
Json withAssessments(DocumentStore& store, Json property) {
  const std::string id = property.value("id", std::string());
  Json assessments = Json::array();
  for (auto& doc : referring(store, "assessments", "property", id)) assessments.push_back(std::move(doc));
  Json events = Json::array();
  for (auto& event : referring(store, "events", "property", id)) {
    Json own = Json::array();
    std::set<std::string> ownIds;
    for (auto& doc : referring(store, "assessments", "event", event.value("id", std::string()))) {
      ownIds.insert(doc.value("id", std::string()));
      own.push_back(std::move(doc));
    }
    // A claim may also list assessments that another claim holds (a shared assessment).
    for (const auto& entry : event.value("assessments", Json::array())) {
      const std::string shared = entry.is_object() ? entry.value("id", std::string()) : std::string();
      if (shared.empty() || !ownIds.insert(shared).second) continue;
      if (auto doc = store.get("assessments", shared)) own.push_back(std::move(*doc));
    }
    event["assessments"] = std::move(own);
    event.erase("property");
    events.push_back(std::move(event));
  }
  property["assessments"] = std::move(assessments);
  property["events"] = std::move(events);
  return property;
}

Json propertyWithRoles(DocumentStore& store, Json property) {
  Json roles = Json::array();
  for (auto& role : referring(store, kPropertyRoles, "property", property["id"].get<std::string>())) {
    role.erase("property");
    roles.push_back(std::move(role));
  }
  property["userRoles"] = std::move(roles);
  return withAssessments(store, std::move(property));
}

// Line items whose assessment is on the property, priced.
double propertyCost(DocumentStore& store, const std::string& propertyId) {
  std::set<std::string> assessments;
  for (const auto& doc : store.list("assessments")) {
    if (refId(doc, "property") == propertyId) assessments.insert(doc["id"].get<std::string>());
  }
  double sum = 0;
  for (const auto& item : store.list("line-items")) {
    if (!assessments.count(refId(item, "assessment"))) continue;
    if (item.contains("parentLineItem") && item["parentLineItem"].is_object()) continue;  // counted in its parent
    if (item.contains("cost") && item["cost"].is_number()) sum += item["cost"].get<double>();
  }
  return sum;
}

}  // namespace

// Companies with their members (role records in "entity-user-roles" naming the company under
// "entity"), and properties with their people and documents.
void registerAccountRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();

  server.addRoute("GET", "/go-api/companies", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    const std::string caller = callerId(*store, req);
    Json roles = Json::array();
    for (auto& role : store->list(kEntityRoles)) {
      // Invitations not accepted (yet) make nobody a member.
      if (refId(role, "user") == caller && membership::isActive(role)) {
        roles.push_back(withItem(*store, std::move(role), "entity", kUsers));
      }
    }
    StandinServer::sendJson(res, 200, Json{{"userRoles", std::move(roles)}});
  });

  server.addRoute("GET", R"(/go-api/companies/([^/]+)/members)", RouteRule::inHandler(),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->get(kUsers, p[0])) return notFound(res, "company", p[0]);
    if (!companiesOf(*store, callerId(*store, req)).count(p[0])) {
      return StandinServer::sendError(res, 403, "FORBIDDEN", "not a member of the company");
    }
    Json roles = Json::array();
    // Members come with their accounts, as the team lists show them.
    for (auto& role : referring(*store, kEntityRoles, "entity", p[0])) {
      roles.push_back(withItem(*store, withItem(*store, std::move(role), "entity", kUsers), "user", kUsers));
    }
    StandinServer::sendJson(res, 200, Json{{"userRoles", std::move(roles)}});
  });

  server.addRoute("POST", "/go-api/companies", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!body->contains("firstName") || !(*body)["firstName"].is_string()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "a company needs a name (firstName)");
    }
    auto made = stampedNew(*store, res, kUsers, std::move(*body));
    if (!made) return;
    Json company = std::move(*made);
    company["userType"] = "COMPANY";
    store->put(kUsers, company["id"].get<std::string>(), company);
    Json role = newRole(callerUser(*store, req), "OWNER", "ENTITY", "entity", refTo(company));
    store->put(kEntityRoles, role["id"].get<std::string>(), role);
    role["entity"] = company;
    StandinServer::sendJson(res, 201, role);
  });

  // Changes of a company by its owners and admins.
  const auto administersCompany = [store](const Request& req, const std::string& companyId) {
    return membership::managesEntity(*store, callerId(*store, req), companyId);
  };
  const std::string company = R"(/go-api/companies/([^/]+))";
  server.addRoute("PATCH", company, RouteRule::record(kUsers, Right::administer),
                  [store, administersCompany](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    auto doc = store->get(kUsers, p[0]);
    if (!doc || doc->value("userType", std::string()) != "COMPANY") return notFound(res, "company", p[0]);
    if (!administersCompany(req, p[0])) return StandinServer::sendError(res, 403, "FORBIDDEN", "not an admin of the company");
    body->erase("userType");
    body->erase("userRoles");
    mergeInto(*doc, *body);
    store->put(kUsers, p[0], *doc);
    StandinServer::sendJson(res, 200, *doc);
  });
  server.addRoute("DELETE", company, RouteRule::record(kUsers, Right::administer),
                  [store, administersCompany](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto doc = store->get(kUsers, p[0]);
    if (!doc || doc->value("userType", std::string()) != "COMPANY") return notFound(res, "company", p[0]);
    if (!administersCompany(req, p[0])) return StandinServer::sendError(res, 403, "FORBIDDEN", "not an admin of the company");
    store->remove(kUsers, p[0]);
    for (const auto& role : referring(*store, kEntityRoles, "entity", p[0])) {
      store->remove(kEntityRoles, role["id"].get<std::string>());
    }
    res.status = 204;
  });

  // Policies of the caller (documents "user" naming the owner), their names and documents.
  const auto ownPolicy = [store](const Request& req, Response& res, const std::string& id) -> std::optional<Json> {
    auto doc = store->get("policies", id);
    if (!doc || refId(*doc, "user") != callerId(*store, req)) {
      notFound(res, "policy", id);
      return std::nullopt;
    }
    return doc;
  };
  server.addRoute("GET", "/go-api/policies", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    Json list = Json::array();
    for (auto& doc : referring(*store, "policies", "user", callerId(*store, req))) list.push_back(std::move(doc));
    StandinServer::sendJson(res, 200, Json{{"policies", std::move(list)}});
  });
  const std::string policy = R"(/go-api/policies/([^/]+))";
  server.addRoute("PATCH", policy, RouteRule::inHandler(),
                  [store, ownPolicy](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    auto doc = ownPolicy(req, res, p[0]);
    if (!doc) return;
    mergeInto(*doc, Json{{"name", body->value("name", Json())}, {"description", body->value("description", Json())}});
    store->put("policies", p[0], *doc);
    StandinServer::sendJson(res, 200, *doc);
  });
  server.addRoute("POST", policy + "/documents", RouteRule::inHandler(),
                  [store, ownPolicy](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    for (const char* key : {"bucket", "key", "contentType"}) {
      if (!body->contains(key) || !(*body)[key].is_string()) {
        return StandinServer::sendError(res, 400, "INVALID_BODY", std::string(key) + " is required");
      }
    }
    auto doc = ownPolicy(req, res, p[0]);
    if (!doc) return;
    Json document = stamped(Json{{"bucket", (*body)["bucket"]},
                                 {"key", (*body)["key"]},
                                 {"contentType", (*body)["contentType"]},
                                 {"size", body->value("size", Json())}});
    Json documents = doc->value("documents", Json::array());
    documents.push_back(document);
    mergeInto(*doc, Json{{"documents", documents}});
    store->put("policies", p[0], *doc);
    StandinServer::sendJson(res, 201, *doc);
  });
  server.addRoute("DELETE", policy + R"(/documents/([^/]+))", RouteRule::inHandler(),
                  [store, ownPolicy](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto doc = ownPolicy(req, res, p[0]);
    if (!doc) return;
    Json kept = Json::array();
    bool found = false;
    for (const auto& entry : doc->value("documents", Json::array())) {
      if (entry.is_object() && entry.value("id", std::string()) == p[1]) {
        found = true;
      } else {
        kept.push_back(entry);
      }
    }
    if (!found) return notFound(res, "policy document", p[1]);
    mergeInto(*doc, Json{{"documents", kept}});
    store->put("policies", p[0], *doc);
    res.status = 204;
  });

  // Properties: the caller's, the team's, one, create, update, delete, cost, documents, images.
  server.addRoute("GET", "/go-api/properties", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    const std::string caller = callerId(*store, req);
    std::vector<Json> roles;
    for (auto& role : store->list(kPropertyRoles)) {
      if (refId(role, "user") != caller) continue;
      Json listed = withItem(*store, std::move(role), "property", kProperties);
      if (listed.contains("property") && listed["property"].is_object() && listed["property"].contains("id")) {
        listed["property"] = withAssessments(*store, std::move(listed["property"]));
      }
      roles.push_back(std::move(listed));
    }
    // Newest first, as the service pages them: a property just made opens the first page.
    std::stable_sort(roles.begin(), roles.end(), [](const Json& a, const Json& b) {
      return createdOf(a.value("property", Json())) > createdOf(b.value("property", Json()));
    });
    StandinServer::sendJson(res, 200,
                            Json{{"userRoles", page(roles, intParam(req, "first", -1), intParam(req, "offset", 0))}});
  });

  server.addRoute("GET", "/go-api/properties/team", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    const auto team = teamOf(*store, callerId(*store, req));
    std::set<std::string> seen;
    std::vector<Json> roles;
    for (auto& role : store->list(kPropertyRoles)) {
      if (!team.count(refId(role, "user")) || !seen.insert(refId(role, "property")).second) continue;
      roles.push_back(withItem(*store, std::move(role), "property", kProperties));
    }
    StandinServer::sendJson(res, 200,
                            Json{{"userRoles", page(roles, intParam(req, "first", 100), intParam(req, "offset", 0))}});
  });

  server.addRoute("POST", "/go-api/properties", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    auto made = stampedNew(*store, res, kProperties, std::move(*body));
    if (!made) return;
    Json property = std::move(*made);
    property.erase("userRoles");
    store->put(kProperties, property["id"].get<std::string>(), property);
    Json role = newRole(callerUser(*store, req), "OWNER", "PROPERTY", "property", refTo(property));
    store->put(kPropertyRoles, role["id"].get<std::string>(), role);
    role["property"] = property;
    StandinServer::sendJson(res, 201, role);
  });

  const std::string one = R"(/go-api/properties/([^/]+))";
  server.addRoute("GET", one, RouteRule::property(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto property = store->get(kProperties, p[0]);
    if (!property) return notFound(res, "property", p[0]);
    StandinServer::sendJson(res, 200, propertyWithRoles(*store, std::move(*property)));
  });

  server.addRoute("PATCH", one, RouteRule::property(Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    auto property = store->get(kProperties, p[0]);
    if (!property) return notFound(res, "property", p[0]);
    body->erase("userRoles");
    mergeInto(*property, *body);
    store->put(kProperties, p[0], *property);
    StandinServer::sendJson(res, 200, propertyWithRoles(*store, std::move(*property)));
  });

  server.addRoute("DELETE", one, RouteRule::property(Right::administer),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->remove(kProperties, p[0])) return notFound(res, "property", p[0]);
    for (const auto& role : referring(*store, kPropertyRoles, "property", p[0])) {
      store->remove(kPropertyRoles, role["id"].get<std::string>());
    }
    res.status = 204;
  });

  // The property's events (claims): documents of "events" naming it under "property", answered
  // with the property in full.
  server.addRoute("GET", one + "/events", RouteRule::property(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    const auto property = store->get(kProperties, p[0]);
    if (!property) return notFound(res, "property", p[0]);
    Json events = Json::array();
    for (auto& doc : referring(*store, "events", "property", p[0])) {
      doc["property"] = *property;
      events.push_back(std::move(doc));
    }
    StandinServer::sendJson(res, 200, Json{{"events", std::move(events)}});
  });

  server.addRoute("GET", one + "/cost", RouteRule::property(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->get(kProperties, p[0])) return notFound(res, "property", p[0]);
    StandinServer::sendJson(res, 200, Json{{"cost", propertyCost(*store, p[0])}});
  });

  // Documents and images are stored objects listed on the property.
  auto attach = [store](const char* listKey, const char* bodyKey) {
    return [store, listKey, bodyKey](const Request& req, Response& res, const Params& p) {
      if (!requireBearer(req, res)) return;
      auto body = objectBody(req, res);
      if (!body) return;
      const std::string objectId = refId(*body, bodyKey);
      if (objectId.empty()) {
        return StandinServer::sendError(res, 400, "INVALID_BODY", std::string(bodyKey) + ".id is required");
      }
      auto property = store->get(kProperties, p[0]);
      if (!property) return notFound(res, "property", p[0]);
      Json list = property->value(listKey, Json::array());
      Json kept = Json::array();
      for (const auto& entry : list) {
        if (refId(Json{{"o", entry}}, "o") != objectId) kept.push_back(entry);
      }
      auto object = store->get("s3-objects", objectId);
      if (!object) return notFound(res, "stored object", objectId);
      kept.push_back(*object);
      mergeInto(*property, Json{{listKey, kept}});
      store->put(kProperties, p[0], *property);
      StandinServer::sendJson(res, 201, propertyWithRoles(*store, std::move(*property)));
    };
  };
  auto detach = [store](const char* listKey, const char* what) {
    return [store, listKey, what](const Request& req, Response& res, const Params& p) {
      if (!requireBearer(req, res)) return;
      auto property = store->get(kProperties, p[0]);
      if (!property) return notFound(res, "property", p[0]);
      Json kept = Json::array();
      bool found = false;
      for (const auto& entry : property->value(listKey, Json::array())) {
        if (refId(Json{{"o", entry}}, "o") == p[1]) {
          found = true;
        } else {
          kept.push_back(entry);
        }
      }
      if (!found) return notFound(res, what, p[1]);
      mergeInto(*property, Json{{listKey, kept}});
      store->put(kProperties, p[0], *property);
      res.status = 204;
    };
  };
  server.addRoute("POST", one + "/documents", RouteRule::property(Right::write), attach("documents", "document"));
  server.addRoute("DELETE", one + R"(/documents/([^/]+))", RouteRule::property(Right::write), detach("documents", "property document"));
  server.addRoute("POST", one + "/images", RouteRule::property(Right::write), attach("images", "image"));
  server.addRoute("DELETE", one + R"(/images/([^/]+))", RouteRule::property(Right::write), detach("images", "property image"));
}

}  // namespace standin
