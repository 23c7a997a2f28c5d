/*
 * Answers the HTTP routes of projects, their issues, custom fields, files and change orders out of
 * one document store. A typical handler checks the bearer, reads the body, loads the record,
 * changes that copy, puts it back and answers with JSON. Projects lie among the other assessments
 * and are told apart by their category, while the records around them point back through an
 * "assessment" reference. The present functions build views for the answer, and what goes back
 * into the store is the plain document, not the view. Deleting an issue only marks it, whereas
 * deleting a project removes documents from the store.
 */
#include <algorithm>
#include <set>

#include "tools/standin/pm_records.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

using namespace routes;

// Shared with assessments of other categories, so code that reads it directly has to compare
// "category" with kProjectCategory, as pmProjectDoc and the slug search do.
constexpr const char* kPmAssessments = "assessments";
constexpr const char* kPmRoles = "assessment-user-roles";
constexpr const char* kPmCustomerQuotes = "customer-quotes";

// Declared ahead because presentProject lists the live issues before the definition below.
std::vector<Json> pmIssuesOf(DocumentStore& store, const std::string& projectId);

// The person a role names, with the names and e-mail the views show.
Json presentRoleUser(DocumentStore& store, Json role) {
  const std::string userId = refId(role, "user");
  // A role that names no user is shown unchanged.
  if (userId.empty()) return role;
  // When the user record cannot be found, the role keeps the reference it came with instead of
  // failing the whole project.
  if (auto user = store.get("users", userId)) {
    Json shown{{"id", userId}};
    // Only these keys are copied from the user record, so whatever else it holds stays out of the
    // answer. A key the record lacks is left out, not sent as null.
    for (const char* key : {"email", "firstName", "lastName", "userType"}) {
      if (user->contains(key)) shown[key] = (*user)[key];
    }
    role["user"] = shown;
  }
  return role;
}

// A project as the caller sees it: its people, its issues (flat, as the cards count them), and
// "starred" for the caller alone.
Json presentProject(DocumentStore& store, Json project, const std::string& caller) {
  // Kept aside for the caller's "starred" below and taken off the copy, so the answer does not
  // list who else starred the project. The stored document is untouched because `project` is
  // passed by value.
  const Json starredBy = project.value("starredBy", Json::array());
  project.erase("starredBy");
  project = fullAssessment(store, std::move(project));
  Json people = Json::array();
  // Each role is moved out of the old array, which is therefore unusable until the next line
  // replaces it.
  for (auto& role : project["userRoles"]) people.push_back(presentRoleUser(store, std::move(role)));
  project["userRoles"] = std::move(people);
  Json issues = Json::array();
  for (const auto& issue : pmIssuesOf(store, project["id"].get<std::string>())) {
    Json shown{{"id", issue["id"]}};
    for (const char* key : {"name", "lineItemType", "status"}) {
      if (issue.contains(key)) shown[key] = issue[key];
    }
    // The parent is cut down to its id, which keeps the list flat; a reader can still rebuild the
    // tree from the ids.
    if (issue.contains("parentLineItem")) shown["parentLineItem"] = Json{{"id", refId(issue, "parentLineItem")}};
    issues.push_back(std::move(shown));
  }
  project["lineItems"] = std::move(issues);
  // The ids are stored as JSON strings, hence the comparison with Json(caller). A "starredBy" that
  // is not an array counts as not starred.
  project["starred"] = starredBy.is_array() && std::find(starredBy.begin(), starredBy.end(), Json(caller)) != starredBy.end();
  return project;
}

// The stored project `id`, or none after a 404 has been written, so callers just return. An
// assessment of another category is answered exactly like a missing one, which keeps these routes
// from changing or deleting it.
std::optional<Json> pmProjectDoc(DocumentStore& store, Response& res, const std::string& id) {
  auto doc = store.get(kPmAssessments, id);
  if (!doc || doc->value("category", std::string()) != kProjectCategory) {
    notFound(res, "project", id);
    return std::nullopt;
  }
  return doc;
}

// The project's live issues in store order.
std::vector<Json> pmIssuesOf(DocumentStore& store, const std::string& projectId) {
  std::vector<Json> out;
  for (auto& issue : referring(store, kIssueCollection, "assessment", projectId)) {
    if (!isDeletedRecord(issue)) out.push_back(std::move(issue));
  }
  return out;
}

// The issue `id` of the project, or 404.
std::optional<Json> pmProjectIssue(DocumentStore& store, Response& res, const std::string& projectId, const std::string& id) {
  auto issue = store.get(kIssueCollection, id);
  // The issue must point at the project in the path. The route's right is asked for on that
  // project, so without this comparison a caller could reach another project's issue by putting
  // its id behind a project of their own.
  if (!issue || isDeletedRecord(*issue) || refId(*issue, "assessment") != projectId) {
    notFound(res, "issue", id);
    return std::nullopt;
  }
  return issue;
}

// The shared end of both issue PUT routes, which have already ruled out a missing or deleted
// issue. It works on its own copy and stores it only after applyIssueUpdate accepts the body, so a
// refused update leaves the stored issue as it was.
void answerIssueUpdate(DocumentStore& store, Response& res, const Request& req, Json issue) {
  auto body = objectBody(req, res);
  if (!body) return;
  const std::string refused = applyIssueUpdate(store, issue, *body);
  if (!refused.empty()) return StandinServer::sendError(res, 400, "INVALID_BODY", refused);
  store.put(kIssueCollection, issue["id"].get<std::string>(), issue);
  StandinServer::sendJson(res, 200, presentIssue(store, issue));
}

void registerProjectRoutes(StandinServer& server) {
  // The handlers run after this function has returned, so they capture this pointer by value. The
  // server's store must live as long as its routes.
  DocumentStore* store = &server.store();
  // The captured segment is p[0] in the handlers, and "/star" is appended to the same pattern
  // below. Here it serves only PUT and DELETE; a GET on it would also match "slug-availability" as
  // if that were an id.
  const std::string one = R"(/go-api/pm/projects/([^/]+))";

  server.addRoute("GET", "/go-api/pm/projects", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    const std::string caller = callerId(*store, req);
    Json projects = Json::array();
    // Only the projects are made whole (their people, property and issues), not every assessment.
    for (auto& doc : heldAssessments(*store, {caller}, kProjectCategory)) {
      if (isDeletedRecord(doc)) continue;
      doc.erase("userRoles");
      projects.push_back(presentProject(*store, std::move(doc), caller));
    }
    StandinServer::sendJson(res, 200, projects);
  });
  // Whether another live project of the module carries the slug (the caller's own or not).
  server.addRoute("GET", "/go-api/pm/projects/slug-availability", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    const std::string slug = req.get_param_value("slug");
    const std::string excluded = req.get_param_value("excludeId");
    if (slug.empty()) return StandinServer::sendError(res, 400, "INVALID_QUERY", "slug is required");
    bool available = true;
    for (const auto& doc : store->list(kPmAssessments)) {
      if (doc.value("category", std::string()) != kProjectCategory || isDeletedRecord(doc)) continue;
      // Lets a project being edited keep its own slug: with excludeId set to its id, its own
      // record does not count as a clash.
      if (doc.value("id", std::string()) == excluded) continue;
      // The comparison is exact, so "roof-a" and "Roof-A" count as different slugs. A project
      // without a slug never clashes, since an empty query was refused above.
      if (doc.value("slug", std::string()) == slug) available = false;
    }
    StandinServer::sendJson(res, 200, Json{{"slug", slug}, {"available", available}});
  });
  server.addRoute("POST", "/go-api/pm/projects", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!body->contains("name") || !(*body)["name"].is_string()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "name is required");
    }
    // Only name, description and status are taken from the body; other keys are dropped. For
    // example {"name": "Roof", "slug": "r"} is stored with status NOT_STARTED and the project
    // category, but without a slug.
    Json project = stamped(Json{{"name", (*body)["name"]},
                                {"description", body->value("description", Json())},
                                {"status", body->value("status", Json("NOT_STARTED"))},
                                {"category", kProjectCategory}});
    // Null stands for a description that was not sent, and one sent as null is treated the same:
    // the key is not stored.
    if (project["description"].is_null()) project.erase("description");
    store->put(kPmAssessments, project["id"].get<std::string>(), project);
    // The creator's OWNER role is a record of its own. The project list goes by the caller's
    // roles, so without it the creator would not find the new project there. It needs the id that
    // stamped() gave the project, and it must be stored before presentProject gathers the people.
    const Json role = newRole(callerUser(*store, req), "OWNER", "ASSESSMENT", "assessment", refTo(project));
    store->put(kPmRoles, role["id"].get<std::string>(), role);
    StandinServer::sendJson(res, 201, presentProject(*store, project, callerId(*store, req)));
  });
  server.addRoute("PUT", one, RouteRule::assessment(Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    auto project = pmProjectDoc(*store, res, p[0]);
    if (!project) return;
    // A client may send back the project as it received it. "userRoles" and "starred" belong to
    // the view and must not be saved into the document, "starredBy" changes through the star
    // routes alone, and a new category would take the project out of this module.
    for (const char* fixed : {"category", "userRoles", "starredBy", "starred"}) body->erase(fixed);
    mergeInto(*project, *body);
    store->put(kPmAssessments, p[0], *project);
    StandinServer::sendJson(res, 200, presentProject(*store, *project, callerId(*store, req)));
  });
  server.addRoute("DELETE", one, RouteRule::assessment(Right::administer),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!pmProjectDoc(*store, res, p[0])) return;
    // Goes through referring and not pmIssuesOf, so issues already marked as deleted are removed
    // as well.
    for (const auto& issue : referring(*store, kIssueCollection, "assessment", p[0])) {
      store->remove(kIssueCollection, issue["id"].get<std::string>());
    }
    for (const auto& role : referring(*store, kPmRoles, "assessment", p[0])) store->remove(kPmRoles, role["id"].get<std::string>());
    // The project goes last, after the issues and roles that point at it, so none of those is left
    // referring to a missing project if the work stops halfway.
    store->remove(kPmAssessments, p[0]);
    StandinServer::sendJson(res, 200, Json{{"deleted", true}});
  });
  // The star is the caller's own mark; reading the project is enough.
  for (const char* method : {"PUT", "DELETE"}) {
    // Both methods share one handler; the flag is fixed at registration and captured by value.
    const bool starring = std::string(method) == "PUT";
    server.addRoute(method, one + "/star", RouteRule::assessment(Right::read),
                    [store, starring](const Request& req, Response& res, const Params& p) {
      if (!requireBearer(req, res)) return;
      auto project = pmProjectDoc(*store, res, p[0]);
      if (!project) return;
      const std::string caller = callerId(*store, req);
      // The caller is first filtered out and then added again when starring, so repeating either
      // request changes nothing about who has starred. With ["u1", "u2"] and caller u1, PUT gives
      // ["u2", "u1"] and DELETE gives ["u2"].
      Json starredBy = Json::array();
      for (const auto& who : project->value("starredBy", Json::array())) {
        if (who != Json(caller)) starredBy.push_back(who);
      }
      if (starring) starredBy.push_back(caller);
      (*project)["starredBy"] = starredBy;
      // The plain document is stored; presentProject below works on a copy and strips "starredBy"
      // from that copy only.
      store->put(kPmAssessments, p[0], *project);
      StandinServer::sendJson(res, 200, presentProject(*store, *project, caller));
    });
  }
}

void registerIssueRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();
  // Under this pattern p[0] is the project, and p[1] the issue where an id is appended. Under the
  // shorter pattern below p[0] is the issue itself, and the right is asked for on the issue's
  // record.
  const std::string issues = R"(/go-api/pm/projects/([^/]+)/issues)";
  const std::string one = R"(/go-api/pm/issues/([^/]+))";

  server.addRoute("GET", issues, RouteRule::assessment(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!pmProjectDoc(*store, res, p[0])) return;
    Json out = Json::array();
    // Not limited to top-level issues: a child has its own entry here and appears again among the
    // children of its parent.
    for (const auto& issue : pmIssuesOf(*store, p[0])) out.push_back(presentIssue(*store, issue));
    StandinServer::sendJson(res, 200, out);
  });
  server.addRoute("POST", issues, RouteRule::assessment(Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!pmProjectDoc(*store, res, p[0])) return;
    if (!body->contains("name") || !(*body)["name"].is_string()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "name is required");
    }
    // Project and creator come from the path and the caller, not from the body. Comments and
    // attachments start as empty lists whatever the body says.
    Json issue = stamped(Json{{"name", (*body)["name"]},
                              {"lineItemType", body->value("lineItemType", Json("TASK"))},
                              {"status", body->value("status", Json("BACKLOG"))},
                              {"assessment", Json{{"id", p[0]}}},
                              {"createdBy", Json{{"id", callerId(*store, req)}}},
                              {"messages", Json::array()},
                              {"attachments", Json::array()}});
    // The rest goes through the update rules (relations as {"id"} lists, a parent of this project).
    Json set = Json::object();
    // An allowlist: name, type and status were set above, and other keys of the body are ignored.
    // Absent keys are skipped so that the update does not see them as nulls.
    for (const char* key : {"description", "assignedUser", "timeStart", "timeEnd", "parentLineItem", "priority",
                            "dependencyLineItems", "customFieldValues", "orderKey"}) {
      if (body->contains(key)) set[key] = (*body)[key];
    }
    const std::string refused = applyIssueUpdate(*store, issue, Json{{"set", set}});
    // Nothing has been stored yet, so a refused parent, for instance, leaves no half-made issue
    // behind.
    if (!refused.empty()) return StandinServer::sendError(res, 400, "INVALID_BODY", refused);
    store->put(kIssueCollection, issue["id"].get<std::string>(), issue);
    StandinServer::sendJson(res, 201, presentIssue(*store, issue));
  });
  server.addRoute("PUT", issues + "/([^/]+)", RouteRule::assessment(Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto issue = pmProjectIssue(*store, res, p[0], p[1]);
    if (!issue) return;
    // The body is read only in here, after the lookup, so an unknown issue gives 404 even when the
    // body is malformed too.
    answerIssueUpdate(*store, res, req, std::move(*issue));
  });
  server.addRoute("GET", one, RouteRule::record(kIssueCollection, Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto issue = store->get(kIssueCollection, p[0]);
    if (!issue || isDeletedRecord(*issue)) return notFound(res, "issue", p[0]);
    StandinServer::sendJson(res, 200, presentIssue(*store, *issue));
  });
  server.addRoute("PUT", one, RouteRule::record(kIssueCollection, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto issue = store->get(kIssueCollection, p[0]);
    if (!issue || isDeletedRecord(*issue)) return notFound(res, "issue", p[0]);
    answerIssueUpdate(*store, res, req, std::move(*issue));
  });
  server.addRoute("DELETE", one, RouteRule::record(kIssueCollection, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto issue = store->get(kIssueCollection, p[0]);
    if (!issue || isDeletedRecord(*issue)) return notFound(res, "issue", p[0]);
    // The issue is marked and kept, and only this document changes. From then on the lookups here
    // treat it as missing, so a second DELETE answers 404.
    mergeInto(*issue, Json{{"deletedAt", nowIso8601()}});
    store->put(kIssueCollection, p[0], *issue);
    StandinServer::sendJson(res, 200, Json{{"deleted", true}});
  });
}

void registerCustomFieldRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();
  const std::string fields = R"(/go-api/pm/projects/([^/]+)/custom-fields)";

  server.addRoute("GET", fields, RouteRule::assessment(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!pmProjectDoc(*store, res, p[0])) return;
    Json out = Json::array();
    for (const auto& field : referring(*store, kCustomFieldCollection, "assessment", p[0])) {
      if (!isDeletedRecord(field)) out.push_back(field);
    }
    StandinServer::sendJson(res, 200, out);
  });
  server.addRoute("POST", fields, RouteRule::assessment(Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!pmProjectDoc(*store, res, p[0])) return;
    for (const char* key : {"name", "fieldType"}) {
      if (!body->contains(key) || !(*body)[key].is_string()) {
        return StandinServer::sendError(res, 400, "INVALID_BODY", std::string(key) + " is required");
      }
    }
    // "options" may be left out, but when sent it has to be text: "[\"a\",\"b\"]" passes, while a
    // real JSON array is refused.
    if (body->contains("options") && !(*body)["options"].is_string()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "options must be the JSON text of a list");
    }
    auto made = stampedNew(*store, res, kCustomFieldCollection, std::move(*body));
    if (!made) return;
    Json field = std::move(*made);
    // Set after the body was taken over, so it replaces any "assessment" the client sent, and the
    // field lands in the project on which the right was asked for.
    field["assessment"] = Json{{"id", p[0]}};
    store->put(kCustomFieldCollection, field["id"].get<std::string>(), field);
    StandinServer::sendJson(res, 201, field);
  });
  server.addRoute("PUT", fields + "/([^/]+)", RouteRule::assessment(Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    auto field = store->get(kCustomFieldCollection, p[1]);
    // The field must belong to the project in the path, for the same reason as in pmProjectIssue.
    // A mismatch looks like a missing field.
    if (!field || isDeletedRecord(*field) || refId(*field, "assessment") != p[0]) return notFound(res, "custom field", p[1]);
    // Without this the merge could move the field into another project.
    body->erase("assessment");
    mergeInto(*field, *body);
    store->put(kCustomFieldCollection, p[1], *field);
    StandinServer::sendJson(res, 200, *field);
  });
}

// A change order's lines counted by what happened to them.
Json changeOrderDelta(const Json& lines) {
  // The keys double as the list of known statuses. Lines with "ADDED", "added", "REMOVED", no
  // status and "moved" give added 2, removed 1, changed 0 and unchanged 1; the unknown "moved" is
  // not counted.
  Json delta{{"added", 0}, {"removed", 0}, {"changed", 0}, {"unchanged", 0}};
  for (const auto& line : lines) {
    std::string status = line.value("status", std::string("unchanged"));
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(status.begin(), status.end(), status.begin(), [](unsigned char c) { return std::tolower(c); });
    if (delta.contains(status)) delta[status] = delta[status].get<int>() + 1;
  }
  return delta;
}

// The change order a customer quote carries, as its header with `extra`.
Json changeOrderOf(const Json& quote, const char* extraKey, const Json& extra) {
  // The order's own fields win, with fallbacks: the title is taken from the quote, the revision
  // becomes 1 and the customer name stays empty. `extraKey` is "delta" for the list and
  // "lineItems" for a single order.
  const Json order = quote.value("changeOrder", Json::object());
  Json out{{"customerQuoteUID", quote.value("id", std::string())},
           {"assessmentUID", refId(quote, "assessment")},
           {"title", order.value("title", quote.value("title", std::string()))},
           {"revision", order.value("revision", 1)},
           {"customerName", order.value("customerName", std::string())},
           {"respondedAt", order.value("respondedAt", Json())}};
  if (quote.contains("changeOrderAppliedAt")) out["appliedAt"] = quote["changeOrderAppliedAt"];
  out[extraKey] = extra;
  return out;
}

// The project's tasks after a change order: ADDED lines become tasks, REMOVED lines delete the
// task they came from, CHANGED lines rename it; UNCHANGED lines leave it as it is.
void applyChangeOrderLines(DocumentStore& store, const std::string& projectId, const Json& lines) {
  for (const auto& line : lines) {
    std::string status = line.value("status", std::string());
    std::transform(status.begin(), status.end(), status.begin(), [](unsigned char c) { return std::toupper(c); });
    const std::string source = line.value("sourceUID", std::string());
    // An added line gets a fresh id on every run and its "sourceUID" is ignored, so applying the
    // same lines twice would create the tasks twice. The caller prevents that with
    // "changeOrderAppliedAt".
    if (status == "ADDED") {
      Json issue = stamped(Json{{"name", line.value("name", std::string())},
                                {"lineItemType", "TASK"},
                                {"status", "BACKLOG"},
                                {"assessment", Json{{"id", projectId}}},
                                {"messages", Json::array()},
                                {"attachments", Json::array()}});
      store.put(kIssueCollection, issue["id"].get<std::string>(), issue);
      continue;
    }
    if (source.empty()) continue;
    auto issue = store.get(kIssueCollection, source);
    // A line whose task is gone, already deleted or in another project is passed over silently,
    // and the remaining lines are still applied.
    if (!issue || isDeletedRecord(*issue) || refId(*issue, "assessment") != projectId) continue;
    if (status == "REMOVED") {
      mergeInto(*issue, Json{{"deletedAt", nowIso8601()}});
    } else if (status == "CHANGED" && line.contains("name") && line["name"].is_string()) {
      mergeInto(*issue, Json{{"name", line["name"]}});
    } else {
      // Reached by UNCHANGED, by an unknown or absent status and by a CHANGED line without a text
      // name; skipping the put leaves the stored task alone.
      continue;
    }
    store.put(kIssueCollection, source, *issue);
  }
}

void registerFileAndChangeOrderRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();
  const std::string project = R"(/go-api/pm/projects/([^/]+))";
  const std::string quote = R"(/go-api/customer-quotes/([^/]+))";

  server.addRoute("GET", project + "/files", RouteRule::assessment(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!pmProjectDoc(*store, res, p[0])) return;
    Json files = Json::array();
    for (const auto& file : referring(*store, "assessment-files", "assessment", p[0])) files.push_back(file);
    Json images = Json::array();
    for (auto& image : referring(*store, "assessment-images", "assessment", p[0])) {
      images.push_back(presentImage(*store, std::move(image)));
    }
    Json lineItems = Json::array();
    for (const auto& issue : pmIssuesOf(*store, p[0])) {
      const Json attachments = issue.value("attachments", Json::array());
      // Only issues with at least one attachment are listed, and a value that is not an array is
      // treated as none.
      if (!attachments.is_array() || attachments.empty()) continue;
      lineItems.push_back(Json{{"id", issue["id"]}, {"name", issue.value("name", Json())}, {"attachments", attachments}});
    }
    StandinServer::sendJson(res, 200, Json{{"files", files}, {"images", images}, {"lineItems", lineItems}});
  });
  // A file uploaded to the project itself ("isImage" kept as sent).
  server.addRoute("POST", project + "/files", RouteRule::assessment(Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!pmProjectDoc(*store, res, p[0])) return;
    for (const char* key : {"name", "key"}) {
      if (!body->contains(key) || !(*body)[key].is_string()) {
        return StandinServer::sendError(res, 400, "INVALID_BODY", std::string(key) + " is required");
      }
    }
    Json file = stamped(Json{{"name", (*body)["name"]},
                             {"file", *storedObjectOf(*body)},
                             {"isImage", body->value("isImage", false)},
                             {"status", "NOT_STARTED"},
                             {"assessment", Json{{"id", p[0]}}}});
    store->put("assessment-files", file["id"].get<std::string>(), file);
    StandinServer::sendJson(res, 201, file);
  });
  server.addRoute("GET", project + "/change-orders", RouteRule::assessment(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!pmProjectDoc(*store, res, p[0])) return;
    Json orders = Json::array();
    for (const auto& q : referring(*store, kPmCustomerQuotes, "assessment", p[0])) {
      // The list shows open orders only. An applied one can still be read through its quote, where
      // it carries "appliedAt".
      if (!q.contains("changeOrder") || q.contains("changeOrderAppliedAt")) continue;
      orders.push_back(changeOrderOf(q, "delta", changeOrderDelta(q["changeOrder"].value("lineItems", Json::array()))));
    }
    StandinServer::sendJson(res, 200, Json{{"changeOrders", orders}});
  });
  server.addRoute("GET", quote + "/change-order", RouteRule::record(kPmCustomerQuotes, Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto q = store->get(kPmCustomerQuotes, p[0]);
    if (!q || !q->contains("changeOrder")) return notFound(res, "change order", p[0]);
    StandinServer::sendJson(res, 200, changeOrderOf(*q, "lineItems", (*q)["changeOrder"].value("lineItems", Json::array())));
  });
  server.addRoute("POST", quote + "/apply-change-order", RouteRule::record(kPmCustomerQuotes, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto q = store->get(kPmCustomerQuotes, p[0]);
    if (!q || !q->contains("changeOrder")) return notFound(res, "change order", p[0]);
    // Has to come before any line is applied, because a second run would add the ADDED tasks
    // again.
    if (q->contains("changeOrderAppliedAt")) {
      return StandinServer::sendError(res, 409, "ALREADY_APPLIED", "the change order was applied already");
    }
    applyChangeOrderLines(*store, refId(*q, "assessment"), (*q)["changeOrder"].value("lineItems", Json::array()));
    // The mark is written after the lines are in the store. From then on this route answers 409
    // and the project's list leaves the order out.
    mergeInto(*q, Json{{"changeOrderAppliedAt", nowIso8601()}});
    store->put(kPmCustomerQuotes, p[0], *q);
    StandinServer::sendJson(res, 200, Json{{"applied", true}});
  });
}

}  // namespace

// The project-management module's endpoints: projects (assessments of the project category,
// listed for the caller's own roles, starred per caller), their issues with the update body,
// custom fields, files and change orders, and the comments and attachments of issues.
void registerPmRoutes(StandinServer& server) {
  registerProjectRoutes(server);
  registerIssueRoutes(server);
  registerCustomFieldRoutes(server);
  registerFileAndChangeOrderRoutes(server);
  registerPmIssueContentRoutes(server);
}

}  // namespace standin
