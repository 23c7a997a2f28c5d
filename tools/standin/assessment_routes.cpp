#include "tools/standin/processing_simulation.h"
#include "tools/standin/json_reader.h"
#include "tools/standin/route_support.h"
#include "tools/standin/stored_object_text.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace standin {

namespace {

using namespace routes;

constexpr const char* kAssessments = "assessments";
constexpr const char* kRoles = "assessment-user-roles";
constexpr const char* kSnapshots = kAssessmentSnapshots;
const char* const kRoleWords[] = {"OWNER", "ADMIN", "USER", "GUEST", "EDITOR", "MANAGER", "VIEWER"};

bool knownRole(const Json& body) {
  if (!body.contains("role") || !body["role"].is_string()) return false;
  for (const char* word : kRoleWords) {
    if (body["role"].get<std::string>() == word) return true;
  }
  return false;
}

// A property the body names must be the caller's to change; answers 404 and gives false otherwise.
bool mayLinkProperty(StandinServer& server, const Request& req, Response& res, const Json& body) {
  const std::string propertyId = refId(body, "property");
  if (propertyId.empty() || !server.store().get("properties", propertyId)) return true;
  if (server.rightsOf(req).onProperty(propertyId) >= Right::write) return true;
  notFound(res, "property", propertyId);
  return false;
}

}  // namespace

namespace routes {

// The assessment with `roles` (its role records, in store order) as its people and its property.
// `properties` keeps the properties read so far (a list reads each once, however many
// assessments share it).
static Json assessmentWithPeople(DocumentStore& store, Json doc, std::vector<Json> roles,
                                 std::map<std::string, std::optional<Json>>& properties) {
  Json people = Json::array();
  for (auto& role : roles) {
    role.erase("assessment");
    people.push_back(std::move(role));
  }
  doc["userRoles"] = std::move(people);
  const std::string propertyId = refId(doc, "property");
  if (!propertyId.empty()) {
    auto known = properties.find(propertyId);
    if (known == properties.end()) known = properties.emplace(propertyId, store.get("properties", propertyId)).first;
    if (known->second) doc["property"] = *known->second;
  }
  return doc;
}

// The assessment as the service answers it: with its people and its property.
Json fullAssessment(DocumentStore& store, Json doc) {
  const std::string id = doc["id"].get<std::string>();
  std::map<std::string, std::optional<Json>> properties;
  return assessmentWithPeople(store, std::move(doc), referring(store, kRoles, "assessment", id), properties);
}

// The JSON paths a list reads of each stored assessment besides its text: its "id", its
// "category" and the id of its property.
const std::vector<std::string> kListedAssessmentPaths{"$.\"id\"", "$.\"category\"", "$.\"property\".id"};

// The assessments on which one of `users` holds a role record, each once, in the records' order,
// as stored (their ids those their records name). The role records come from the index of role
// holders, and only the assessment each names is read from them, by the database.
static std::vector<DocumentStore::Texts> heldAssessmentRows(DocumentStore& store, const std::set<std::string>& users) {
  const std::vector<std::string> held =
      store.referencesOf(kRoles, "user", std::vector<std::string>(users.begin(), users.end()), "assessment");
  std::vector<std::string> ids;
  ids.reserve(held.size());
  for (const std::string& id : held) {
    if (!id.empty()) ids.push_back(id);
  }
  return store.storedTextsOf(kAssessments, ids, kListedAssessmentPaths);
}

static StoredObjectText storedObject(std::string text) {
  auto object = StoredObjectText::of(std::move(text));
  if (!object) throw std::runtime_error("a stored document is not a JSON object");
  return std::move(*object);
}

// Stored assessments (rows read with kListedAssessmentPaths) as the lists answer them: each with
// its role records (in store order, without the assessment they name) as its people and its
// property in full. The whole list's people and properties are read in one query each, and the
// answer is written from the stored texts without parsing them.
static std::vector<std::string> listedAssessmentTexts(DocumentStore& store,
                                                      const std::vector<DocumentStore::Texts>& rows) {
  std::vector<std::string> ids, propertyIds;
  ids.reserve(rows.size());
  for (const auto& row : rows) {
    ids.push_back(row.id);
    if (!row.texts[2].empty()) propertyIds.push_back(row.texts[2]);
  }
  std::map<std::string, std::vector<std::string>> people;
  for (auto& role : store.storedTextsReferringAny(kRoles, "assessment", ids, {"$.\"assessment\".id"})) {
    StoredObjectText person = storedObject(std::move(role.body));
    person.erase("assessment");
    people[role.texts[0]].push_back(person.text());
  }
  std::map<std::string, std::string> properties;
  for (auto& property : store.storedTextsOf("properties", propertyIds, {})) {
    properties.emplace(std::move(property.id), std::move(property.body));
  }
  std::vector<std::string> out;
  out.reserve(rows.size());
  for (const auto& row : rows) {
    StoredObjectText assessment = storedObject(row.body);
    assessment.set("userRoles", jsonArrayTextOf(people[row.id]));
    if (const auto property = properties.find(row.texts[2]); property != properties.end()) {
      assessment.set("property", property->second);
    }
    out.push_back(assessment.text());
  }
  return out;
}

std::vector<Json> heldAssessments(DocumentStore& store, const std::set<std::string>& users,
                                  const std::string& category) {
  std::vector<Json> out;
  for (const auto& row : heldAssessmentRows(store, users)) {
    // Only those of the category are read into JSON.
    if (category.empty() || row.texts[1] == category) out.push_back(parseJson(row.body));
  }
  return out;
}

std::vector<std::string> listedAssessments(DocumentStore& store, const std::set<std::string>& users,
                                           bool excludeProjects, const std::string& alsoNamedBy, long long first,
                                           long long offset) {
  const auto isProject = [](const DocumentStore::Texts& row) { return row.texts[1] == "PROJECTMANAGEMENT"; };
  auto rows = heldAssessmentRows(store, users);
  if (excludeProjects) rows.erase(std::remove_if(rows.begin(), rows.end(), isProject), rows.end());
  if (!alsoNamedBy.empty()) {
    std::set<std::string> seen;
    for (const auto& row : rows) seen.insert(row.texts[0]);
    // Those naming the user come from the index of the assessments by their user.
    for (auto& row : store.storedTextsReferringAny(kAssessments, "user", {alsoNamedBy}, kListedAssessmentPaths)) {
      if (seen.count(row.texts[0]) || (excludeProjects && isProject(row))) continue;
      rows.push_back(std::move(row));
    }
  }
  // Only the page's assessments are made whole.
  const PageBounds page = pageOf(rows.size(), first, offset);
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(page.end), rows.end());
  rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(page.begin));
  return listedAssessmentTexts(store, rows);
}

}  // namespace routes

// Assessments with their people (role records in "assessment-user-roles", each naming its
// assessment) and their snapshots (assessment documents in "assessment-snapshots" naming the
// assessment under "snapshotOf").
void registerAssessmentRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();
  const std::string one = R"(/go-api/assessments/([^/]+))";

  server.addRoute("POST", "/go-api/assessments/create", RouteRule::inHandler(),
                  [server = &server, store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!body->contains("status")) (*body)["status"] = "DRAFT";
    Json doc = stamped(*body);
    // A caller-chosen id makes a new assessment, never one that exists; its property must be the caller's.
    if (store->get(kAssessments, doc["id"].get<std::string>())) {
      return StandinServer::sendError(res, 409, "CONFLICT", "assessment " + doc["id"].get<std::string>() + " exists");
    }
    if (!mayLinkProperty(*server, req, res, doc)) return;
    if (doc.contains("property") && !refId(doc, "property").empty()) doc["property"] = refTo(doc["property"]);
    store->put(kAssessments, doc["id"].get<std::string>(), doc);
    Json role = newRole(callerUser(*store, req), "OWNER", "ASSESSMENT", "assessment", refTo(doc));
    store->put(kRoles, role["id"].get<std::string>(), role);
    role["assessment"] = fullAssessment(*store, doc);
    StandinServer::sendJson(res, 201, role);
  });

  // The assessments of everyone in the caller's companies.
  server.addRoute("POST", "/go-api/assessments/team", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    const auto page = listedAssessments(*store, teamOf(*store, callerId(*store, req)),
                                        body->value("excludeProjectManagement", false), {},
                                        body->value("first", 200LL), body->value("offset", 0LL));
    StandinServer::sendJsonText(res, 200, jsonArrayTextOf(page));
  });

  ProcessingSimulation* processing = &server.processing();
  server.addRoute("GET", one, RouteRule::assessment(Right::read).answeringSnapshots(),
                  [store, processing](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    processing->onAssessmentRead(*store, p[0]);
    auto doc = store->get(kAssessments, p[0]);
    if (!doc) {
      // A snapshot reads as the assessment document it copies, under its own id, for whoever
      // may read the assessment.
      auto snapshot = store->get(kSnapshots, p[0]);
      if (!snapshot || AccessRules(*store, callerId(*store, req)).onRecord(kSnapshots, *snapshot) < Right::read) {
        return notFound(res, "assessment", p[0]);
      }
      return StandinServer::sendJson(res, 200, fullAssessment(*store, std::move(*snapshot)));
    }
    StandinServer::sendJson(res, 200, fullAssessment(*store, std::move(*doc)));
  });

  server.addRoute("PATCH", one, RouteRule::assessment(Right::write),
                  [server = &server, store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    auto doc = store->get(kAssessments, p[0]);
    if (!doc) return notFound(res, "assessment", p[0]);
    body->erase("userRoles");
    if (!mayLinkProperty(*server, req, res, *body)) return;
    // "files" attaches existing file records to the assessment: all are checked before any moves.
    if (body->contains("files")) {
      const Json refs = (*body)["files"];
      body->erase("files");
      if (!refs.is_array()) return StandinServer::sendError(res, 400, "INVALID_BODY", "files must be a list");
      std::vector<Json> attached;
      for (const auto& ref : refs) {
        if (!ref.is_object() || !ref.contains("id") || !ref["id"].is_string()) {
          return StandinServer::sendError(res, 400, "INVALID_BODY", "each file needs a text id");
        }
        auto file = store->get("assessment-files", ref["id"].get<std::string>());
        // Only files the caller may change move; others answer as if they did not exist.
        if (!file || server->rightsOf(req).onRecord("assessment-files", *file) < Right::write) {
          return notFound(res, "assessment file", ref["id"].get<std::string>());
        }
        attached.push_back(std::move(*file));
      }
      for (Json& file : attached) {
        file["assessment"] = Json{{"id", p[0]}};
        file["updatedAt"] = nowIso8601();
        store->put("assessment-files", file["id"].get<std::string>(), file);
      }
    }
    mergeInto(*doc, *body);
    store->put(kAssessments, p[0], *doc);
    StandinServer::sendJson(res, 200, fullAssessment(*store, std::move(*doc)));
  });

  server.addRoute("DELETE", one, RouteRule::assessment(Right::administer),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->remove(kAssessments, p[0])) return notFound(res, "assessment", p[0]);
    for (const auto& role : referring(*store, kRoles, "assessment", p[0])) {
      store->remove(kRoles, role["id"].get<std::string>());
    }
    res.status = 204;
  });

  server.addRoute("GET", one + "/snapshots", RouteRule::assessment(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->get(kAssessments, p[0])) return notFound(res, "assessment", p[0]);
    const auto docs = store->findBy(kSnapshots, "snapshotOf", p[0]);
    StandinServer::sendJson(res, 200,
                            Json{{"snapshots", page(docs, intParam(req, "first", 10), intParam(req, "offset", 0))},
                                 {"totalCount", docs.size()}});
  });

  // A snapshot is a copy of the assessment document under a new id, naming it in "snapshotOf".
  const auto takeSnapshot = [store](const Json& assessment) {
    Json copy = assessment;
    copy.erase("userRoles");
    copy["snapshotOf"] = assessment["id"];
    copy["id"] = newId();
    copy["createdAt"] = nowIso8601();
    store->put(kSnapshots, copy["id"].get<std::string>(), copy);
    return copy["id"].get<std::string>();
  };
  server.addRoute("POST", one + "/snapshot", RouteRule::assessment(Right::write),
                  [store, takeSnapshot](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto doc = store->get(kAssessments, p[0]);
    if (!doc) return notFound(res, "assessment", p[0]);
    StandinServer::sendJson(res, 201, Json{{"data", {{"snapshotUID", takeSnapshot(*doc)}}}});
  });
  // Saves the current state as a backup snapshot, then puts the snapshot's content back.
  server.addRoute("POST", one + R"(/restore/([^/]+))", RouteRule::assessment(Right::write),
                  [store, takeSnapshot](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto doc = store->get(kAssessments, p[0]);
    if (!doc) return notFound(res, "assessment", p[0]);
    auto snapshot = store->get(kSnapshots, p[1]);
    if (!snapshot || snapshot->value("snapshotOf", std::string()) != p[0]) return notFound(res, "snapshot", p[1]);
    const std::string backup = takeSnapshot(*doc);
    Json restored = *snapshot;
    restored.erase("snapshotOf");
    restored["id"] = p[0];
    restored["createdAt"] = (*doc)["createdAt"];
    restored["updatedAt"] = nowIso8601();
    store->put(kAssessments, p[0], restored);
    StandinServer::sendJson(res, 200, Json{{"data", {{"backupSnapshotUID", backup}}}});
  });

  server.addRoute("POST", one + "/user-roles", RouteRule::assessment(Right::administer),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    const std::string userId = refId(*body, "user");
    if (userId.empty() || !knownRole(*body)) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "user.id and a known role are required");
    }
    if (!store->get(kAssessments, p[0])) return notFound(res, "assessment", p[0]);
    for (const auto& existing : referring(*store, kRoles, "assessment", p[0])) {
      if (refId(existing, "user") == userId) {
        return StandinServer::sendError(res, 409, "ROLE_EXISTS", "the user already holds a role on the assessment");
      }
    }
    const Json user = store->get("users", userId).value_or(Json{{"id", userId}});
    Json role = newRole(user, (*body)["role"].get<std::string>(), "ASSESSMENT", "assessment", Json{{"id", p[0]}});
    store->put(kRoles, role["id"].get<std::string>(), role);
    StandinServer::sendJson(res, 201, role);
  });

  server.addRoute("PATCH", one + R"(/user-roles/([^/]+))", RouteRule::assessment(Right::administer),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!knownRole(*body)) return StandinServer::sendError(res, 400, "INVALID_BODY", "a known role is required");
    auto role = store->get(kRoles, p[1]);
    if (!role || refId(*role, "assessment") != p[0]) return notFound(res, "assessment user role", p[1]);
    mergeInto(*role, Json{{"role", (*body)["role"]}});
    store->put(kRoles, p[1], *role);
    StandinServer::sendJson(res, 200, *role);
  });

  server.addRoute("DELETE", one + R"(/user-roles/([^/]+))", RouteRule::assessment(Right::administer),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto role = store->get(kRoles, p[1]);
    if (!role || refId(*role, "assessment") != p[0]) return notFound(res, "assessment user role", p[1]);
    store->remove(kRoles, p[1]);
    res.status = 204;
  });

  // A copy of the assessment (a new id and new times) owned by the user named in the path.
  server.addRoute("POST", R"(/go-api/dgraph/duplicate-assessment/([^/]+)/([^/]+))", RouteRule::assessment(Right::read, 1),
                  [server = &server, store](const Request& req, Response& res,
                                                                                         const Params& p) {
    if (!requireBearer(req, res)) return;
    auto doc = store->get(kAssessments, p[1]);
    if (!doc) return notFound(res, "assessment", p[1]);
    const auto user = store->get("users", p[0]);
    if (!user) return notFound(res, "user", p[0]);
    // The copy goes to the caller, or to a company account the caller administers.
    if (server->rightsOf(req).onRecord("users", p[0]) < Right::administer) {
      return StandinServer::sendError(res, 403, "FORBIDDEN", "you cannot make assessments for this account");
    }
    Json copy = *doc;
    copy.erase("userRoles");
    copy.erase("id");
    copy = stamped(copy);
    store->put(kAssessments, copy["id"].get<std::string>(), copy);
    const Json role = newRole(*user, "OWNER", "ASSESSMENT", "assessment", refTo(copy));
    store->put(kRoles, role["id"].get<std::string>(), role);
    StandinServer::sendJson(res, 200, fullAssessment(*store, copy));
  });
}

}  // namespace standin
