/*
 * Serves the HTTP routes for an assessment's files and reports, the caller's file library, and
 * share links, with all state held as documents in the store. Handlers mostly check the bearer
 * first, then the body, then that the item exists, and write only after that; a failed check ends
 * the handler. Files of assessments and of the library share one collection: the former are found
 * by their "assessment" reference, the latter by the caller's entry in "userRoles". Handlers keep
 * plain pointers into the server, which must stay valid as long as they can be called.
 */
#include <algorithm>

#include "tools/standin/file_roles.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

using namespace routes;

// Must equal the constant of the same name in fileroles, since the code there reads and writes the
// same documents.
constexpr const char* kFiles = "assessment-files";
constexpr const char* kReports = "reports";
constexpr const char* kRecords = "records";
constexpr const char* kShareLinks = "share-links";

// Share links of reports or voice records; the public one is kept until revoked.
// `pathName` names the items in the paths; `collection` is where they are stored (voice records
// are file records, named by their file id).
void registerShareLinks(StandinServer& server, const std::string& pathName, const std::string& collection,
                        const std::string& what, const std::string& webPath) {
  // Pointers are captured by value because the handlers run after this function has returned, when
  // its locals are gone.
  DocumentStore* store = &server.store();
  StandinServer* web = &server;
  const std::string one = "/go-api/" + pathName + "/([^/]+)";
  // One key per item, so an item has at most one public link document. The collection in front
  // keeps equal ids apart: id 7 gives "reports:7:public" for a report and
  // "assessment-files:7:public" for a record.
  const auto publicKey = [collection](const std::string& id) { return collection + ":" + id + ":public"; };

  server.addRoute("POST", one + "/share-link", RouteRule::record(collection, Right::read),
                  [store, web, collection, what, webPath](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->get(collection, p[0])) return notFound(res, what, p[0]);
    // This reference is not stored: each call answers with a new one, and nothing here can list or
    // revoke it later.
    const std::string ref = newId();
    StandinServer::sendJson(res, 201,
                            Json{{"link", web->webBase() + "/" + webPath + "/" + p[0] + "?share=" + ref},
                                 {"shareRef", ref},
                                 {"type", "SHARE"},
                                 {"authMode", "SIGNED_IN"}});
  });
  server.addRoute("POST", one + "/public-share-link", RouteRule::record(collection, Right::write),
                  [store, web, collection, what, webPath, publicKey]( const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->get(collection, p[0])) return notFound(res, what, p[0]);
    auto link = store->get(kShareLinks, publicKey(p[0]));
    // An active link is answered again unchanged, so repeated calls give the same address. After a
    // revocation a new reference is made and overwrites the old document under the same key, so
    // the earlier reference does not come back.
    if (!link || !link->value("active", false)) {
      const std::string ref = newId();
      link = Json{{"active", true},
                  {"link", web->webBase() + "/public/" + webPath + "/" + ref},
                  {"shareRef", ref},
                  {"type", "PUBLIC"},
                  {"authMode", "NONE"},
                  {"expiresAt", nullptr}};
      store->put(kShareLinks, publicKey(p[0]), *link);
    }
    // The flag is dropped from a copy; the stored document needs it for the check above and for
    // the other two handlers.
    Json out = *link;
    out.erase("active");
    StandinServer::sendJson(res, 201, out);
  });
  server.addRoute("GET", one + "/public-share-link", RouteRule::record(collection, Right::read),
                  [store, collection, what, publicKey]( const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->get(collection, p[0])) return notFound(res, what, p[0]);
    const auto link = store->get(kShareLinks, publicKey(p[0]));
    // Here "active" stays in the answer, as it is how a client tells the cases apart: an item
    // never shared gives only {"active": false}, a revoked one its old fields with false.
    StandinServer::sendJson(res, 200, link ? *link : Json{{"active", false}});
  });
  server.addRoute("DELETE", one + "/public-share-link", RouteRule::record(collection, Right::write),
                  [store, collection, what, publicKey]( const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto link = store->get(kShareLinks, publicKey(p[0]));
    // A link already revoked counts as not found, so a second DELETE answers 404.
    if (!link || !link->value("active", false)) return notFound(res, "public share link of " + what, p[0]);
    (*link)["active"] = false;
    // The document is kept with its flag off instead of being removed, and the next public POST
    // replaces it.
    store->put(kShareLinks, publicKey(p[0]), *link);
    res.status = 204;
  });
}

}  // namespace

// An assessment's photos and files, single file records, the user's file library, e-mail
// previews, reports and the share links of reports and voice records.
void registerFileRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();
  // The group stops at the next slash and becomes p[0]: "/go-api/assessments/a1/files" gives "a1".
  // Groups added after it follow as p[1] and so on.
  const std::string assessment = R"(/go-api/assessments/([^/]+))";

  ProcessingSimulation* processing = &server.processing();
  server.addRoute("GET", assessment + "/files", RouteRule::assessment(Right::read),
                  [store, processing](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->get("assessments", p[0])) return notFound(res, "assessment", p[0]);
    // Both calls get the store and run before the lists are read, so whatever they change there
    // shows in this same answer.
    processing->onFileListRead(*store, p[0]);
    processing->onDocumentListRead(*store, p[0]);
    Json images = Json::array();
    for (auto& image : referring(*store, "assessment-images", "assessment", p[0])) {
      images.push_back(presentImage(*store, std::move(image)));
    }
    Json files = Json::array();
    for (auto& file : referring(*store, kFiles, "assessment", p[0])) files.push_back(std::move(file));
    StandinServer::sendJson(res, 200, Json{{"images", std::move(images)}, {"files", std::move(files)}});
  });

  server.addRoute("POST", assessment + "/files", RouteRule::assessment(Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!store->get("assessments", p[0])) return notFound(res, "assessment", p[0]);
    // The body is moved from here on and must not be read again; the fields live on in `file`.
    auto made = stampedNew(*store, res, kFiles, std::move(*body));
    if (!made) return;
    Json file = std::move(*made);
    // A status sent by the client is kept; the default fills only a missing one.
    if (!file.contains("status")) file["status"] = "NOT_STARTED";
    const std::string objectId = refId(file, "file");
    // A reference by id wins over a place in storage, which is tried only when there is no id. An
    // id unknown to "s3-objects" leaves the reference as it was sent.
    if (!objectId.empty()) {
      if (auto object = store->get("s3-objects", objectId)) file["file"] = *object;
    } else if (auto object = storedObjectOf(file)) {
      // Registered by its place in storage ({"name", "key", "bucket", "contentType", "size"}):
      // the record nests the stored object as the other form does.
      file["file"] = *object;
      // These now live in the nested object, so the top-level copies go; "name" is not in the list
      // and stays on the file.
      for (const char* key : {"key", "bucket", "contentType", "size"}) file.erase(key);
    }
    // Set after the body's fields are in place, so the assessment in the path replaces any the
    // client sent.
    file["assessment"] = Json{{"id", p[0]}};
    store->put(kFiles, file["id"].get<std::string>(), file);
    StandinServer::sendJson(res, 201, file);
  });

  server.addRoute("PATCH", R"(/go-api/assessment-files/([^/]+)/thumbnail)", RouteRule::record(kFiles, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    const std::string thumbnailId = refId(*body, "thumbnail");
    if (thumbnailId.empty()) return StandinServer::sendError(res, 400, "INVALID_BODY", "thumbnail.id is required");
    auto file = store->get(kFiles, p[0]);
    if (!file) return notFound(res, "assessment file", p[0]);
    // A thumbnail known to the store is nested whole; an unknown one is kept as its bare id, so
    // "t1" becomes {"id": "t1"}, and the request still succeeds.
    mergeInto(*file, Json{{"thumbnail", store->get("s3-objects", thumbnailId).value_or(Json{{"id", thumbnailId}})}});
    store->put(kFiles, p[0], *file);
    StandinServer::sendJson(res, 200, *file);
  });

  // The e-mail preview the service keeps for a message file ("msg-previews", keyed by file id).
  server.addRoute("GET", assessment + R"(/files/([^/]+)/msg-preview)", RouteRule::record(kFiles, Right::read, 1),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto file = store->get(kFiles, p[1]);
    // The rule's index 1 and p[1] both mean the file, p[0] the assessment. A file of another
    // assessment is answered as if it did not exist.
    if (!file || refId(*file, "assessment") != p[0]) return notFound(res, "assessment file", p[1]);
    auto preview = store->get("msg-previews", p[1]);
    // A missing preview is 422 and not 404, as the file itself was found.
    if (!preview) {
      return StandinServer::sendError(res, 422, "NOT_A_MESSAGE", "the file is not an e-mail message");
    }
    preview->erase("id");
    StandinServer::sendJson(res, 200, *preview);
  });

  // The user's file library.
  server.addRoute("POST", "/go-api/user/files", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    // All four must be texts; the answer names the first that is not, and nothing is stored before
    // this loop is through.
    for (const char* key : {"name", "s3_bucket", "s3_key", "content_type"}) {
      if (!body->contains(key) || !(*body)[key].is_string()) {
        return StandinServer::sendError(res, 400, "INVALID_BODY", std::string(key) + " is required");
      }
    }
    // The stored object becomes a document of its own and is also copied into the file below, so
    // later edits of one do not reach the other. A missing "file_size" gives a null size.
    Json object = stamped(Json{{"bucket", (*body)["s3_bucket"]},
                               {"key", (*body)["s3_key"]},
                               {"contentType", (*body)["content_type"]},
                               {"size", body->value("file_size", Json())}});
    store->put("s3-objects", object["id"].get<std::string>(), object);
    Json file = stamped(Json{{"name", (*body)["name"]}, {"file", object}, {"status", "NOT_STARTED"}});
    // The folder the file is put in is its path.
    if (body->contains("folder") && (*body)["folder"].is_string()) file["path"] = (*body)["folder"];
    // Made after the file is stamped, because the role refers to the file by its id. Without this
    // owner entry the caller would neither see the file in the library listing nor be able to
    // delete it.
    file["userRoles"] = Json::array({newRole(callerUser(*store, req), "OWNER", "ASSESSMENTFILE", "file", refTo(file))});
    store->put(kFiles, file["id"].get<std::string>(), file);
    StandinServer::sendJson(res, 201, Json{{"assessment_file_uid", file["id"]}});
  });

  // The caller's library: the files on which the caller holds a role, those of one folder with
  // "path".
  server.addRoute("GET", "/go-api/user/files", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    const std::string caller = callerId(*store, req);
    // Presence is tested apart from the value: without "path" every folder is listed, while an
    // empty "path" asks for files whose path is the empty text.
    const bool oneFolder = req.has_param("path");
    const std::string path = req.get_param_value("path");
    Json files = Json::array();
    for (auto& file : store->list(kFiles)) {
      bool mine = false;
      if (file.contains("userRoles") && file["userRoles"].is_array()) {
        for (const auto& role : file["userRoles"]) mine = mine || refId(role, "user") == caller;
      }
      if (!mine) continue;
      // Compared as JSON, so a file without a path counts as null and matches no text, not even an
      // empty one.
      if (oneFolder && file.value("path", Json()) != Json(path)) continue;
      files.push_back(std::move(file));
    }
    StandinServer::sendJson(res, 200, Json{{"files", std::move(files)}});
  });

  // Deletes a library file, by one who manages it.
  server.addRoute("DELETE", R"(/go-api/user/files/([^/]+))", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    const auto file = store->get(kFiles, p[0]);
    // A file the caller holds no role on is not theirs to know of.
    const std::string caller = callerId(*store, req);
    // The types are checked before value() is called, since it throws on anything but an object.
    const auto holds = [&](const Json& role) {
      return role.is_object() && role.contains("user") && role["user"].is_object() &&
             role["user"].value("id", std::string()) == caller;
    };
    // A missing file or role list becomes an empty array, so the test below needs no special case
    // for it.
    const Json roles = file ? file->value("userRoles", Json::array()) : Json::array();
    // No role at all gives 404; a role other than OWNER or ADMIN passes here and gets 403 below.
    if (!file || caller.empty() || !roles.is_array() || std::none_of(roles.begin(), roles.end(), holds)) {
      return notFound(res, "file", p[0]);
    }
    if (!fileroles::managesFile(*file, caller)) {
      return StandinServer::sendError(res, 403, "FORBIDDEN", "only the file's owners and admins delete it");
    }
    // Removes the file's document only; the object's own document in "s3-objects" stays.
    store->remove(kFiles, p[0]);
    res.status = 204;
  });

  // Reports of an assessment.
  server.addRoute("GET", assessment + "/reports", RouteRule::assessment(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->get("assessments", p[0])) return notFound(res, "assessment", p[0]);
    Json reports = Json::array();
    for (auto& report : referring(*store, kReports, "assessment", p[0])) reports.push_back(std::move(report));
    StandinServer::sendJson(res, 200, Json{{"reports", std::move(reports)}});
  });
  server.addRoute("POST", assessment + "/reports", RouteRule::assessment(Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!store->get("assessments", p[0])) return notFound(res, "assessment", p[0]);
    // Same steps as for a posted file: the body is moved, the status defaults, and the path's
    // assessment replaces any in the body.
    auto made = stampedNew(*store, res, kReports, std::move(*body));
    if (!made) return;
    Json report = std::move(*made);
    if (!report.contains("status")) report["status"] = "NOT_STARTED";
    report["assessment"] = Json{{"id", p[0]}};
    store->put(kReports, report["id"].get<std::string>(), report);
    StandinServer::sendJson(res, 201, report);
  });
  // One report: GET, PATCH and DELETE through the document store ("reports").

  registerShareLinks(server, kReports, kReports, "report", "reports");
  // The paths say "records" while the documents are looked up, and access is ruled, in the files'
  // collection, so p[0] is a file id here.
  registerShareLinks(server, kRecords, kFiles, "record", "records");
}

}  // namespace standin
