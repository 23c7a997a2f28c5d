/*
 * Keeps the records that describe stored objects, accepts requests to index files, and attaches
 * images to properties. Each handler checks the bearer header, then any body, then the records
 * named, and writes only after those checks pass. Creating and updating share one validator, which
 * is stricter for a new record. The records live in the document store, and no handler here reads
 * or writes the object's bytes.
 */
#include "tools/standin/processing_simulation.h"
#include "tools/standin/route_support.h"
#include "tools/standin/standin_server.h"

namespace standin {

namespace {

constexpr const char* kObjects = "s3-objects";

// The contains check must come first, because reading a missing key of a const JSON object is
// undefined. The body must already be known to be an object.
bool isText(const Json& body, const char* key) { return body.contains(key) && body[key].is_string(); }
bool isOptionalText(const Json& body, const char* key) {
  return !body.contains(key) || body[key].is_null() || body[key].is_string();
}
bool isOptionalInteger(const Json& body, const char* key) {
  return !body.contains(key) || body[key].is_null() || body[key].is_number_integer();
}

// The fields of a stored-object record the service accepts, with their kinds.
std::optional<std::string> objectBodyFault(const Json& body, bool partial) {
  // Has to precede the field checks, whose key lookups need an object.
  if (!body.is_object()) return "the body must be a JSON object";
  for (const char* key : {"bucket", "key"}) {
    // A new record must bring both fields, while an update may omit them or send null: {"size": 5}
    // passes as an update but fails as a create with "bucket must be a text".
    if (partial ? !isOptionalText(body, key) : !isText(body, key)) return std::string(key) + " must be a text";
    if (body.contains(key) && body[key].is_string() && body[key].get<std::string>().empty()) {
      return std::string(key) + " must not be empty";
    }
  }
  for (const char* key : {"contentType", "fileHash", "url", "sourceFileId"}) {
    if (!isOptionalText(body, key)) return std::string(key) + " must be a text";
  }
  // The check is on the JSON type, so 3 passes and 3.0 does not. Fields outside these lists are
  // not rejected, and the handlers store them as sent.
  for (const char* key : {"size", "totalPages", "pageIndex"}) {
    if (!isOptionalInteger(body, key)) return std::string(key) + " must be an integer";
  }
  return std::nullopt;
}

}  // namespace

// Stored-object records ("/go-api/s3-objects": create, look up by digest, update) and file
// indexing. Every route needs a bearer token.
void registerS3ObjectRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();

  server.addRoute("POST", R"(/go-api/s3-objects)", RouteRule::caller(),
                  [&server, store](const Request& req, Response& res, const Params&) {
    if (!routes::requireBearer(req, res)) return;
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    if (auto fault = objectBodyFault(*body, false)) {
      StandinServer::sendError(res, 400, "VALIDATION_ERROR", *fault);
      return;
    }
    Json doc = *body;
    // Replaces any "id" the body brought, so a create cannot overwrite an existing record by
    // naming it. The two times below are set in the same way.
    doc["id"] = newId();
    const std::string now = nowIso8601();
    doc["createdAt"] = now;
    doc["updatedAt"] = now;
    store->put(kObjects, doc["id"].get<std::string>(), doc);
    // Tells the caller's rights who made the record. It needs the id generated above, and comes
    // after the record has been stored.
    server.rightsOf(req).noteMaker(kObjects, doc["id"].get<std::string>());
    StandinServer::sendJson(res, 201, doc);
  });

  server.addRoute("GET", R"(/go-api/s3-objects/by-hash/([0-9a-fA-F]+))", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!routes::requireBearer(req, res)) return;
                    // The digest is looked up exactly as typed in the path, with no change of
                    // letter case. When several records share it, the first one found is the
                    // answer.
                    auto found = store->findBy(kObjects, "fileHash", Json(p[0]));
                    if (found.empty()) {
                      StandinServer::sendError(res, 404, "NOT_FOUND", "no stored object with that digest");
                      return;
                    }
                    StandinServer::sendJson(res, 200, found.front());
                  });

  server.addRoute("PATCH", R"(/go-api/s3-objects/([A-Za-z0-9_-]+))", RouteRule::record(kObjects, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!routes::requireBearer(req, res)) return;
                    auto body = StandinServer::parseJsonBody(req, res);
                    if (!body) return;
                    if (auto fault = objectBodyFault(*body, true)) {
                      StandinServer::sendError(res, 400, "VALIDATION_ERROR", *fault);
                      return;
                    }
                    auto doc = store->get(kObjects, p[0]);
                    if (!doc) {
                      StandinServer::sendError(res, 404, "NOT_FOUND", "stored object " + p[0] + " not found");
                      return;
                    }
                    for (auto it = body->begin(); it != body->end(); ++it) {
                      // Skipping "id" keeps the document in step with the key it is stored under.
                      // Other values replace the old ones whole, and a null is stored as null.
                      if (it.key() != "id") (*doc)[it.key()] = it.value();
                    }
                    (*doc)["updatedAt"] = nowIso8601();
                    store->put(kObjects, p[0], *doc);
                    StandinServer::sendJson(res, 200, *doc);
                  });

  // Registering a file in the library ("/go-api/user/files") is with the file routes.
  // An assessment's file is queued for the processing simulation; a library file only accepted.
  auto index = [store](const std::string& assessmentId, const std::string& fileId, const Request& req, Response& res) {
    if (!routes::requireBearer(req, res)) return;
    // The body has to parse for the request to go on, but none of its fields are used.
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    // Checked before queueing, so no indexing is queued for a file that has no record.
    if (!store->get("assessment-files", fileId)) {
      StandinServer::sendError(res, 404, "NOT_FOUND", "file " + fileId + " not found");
      return;
    }
    if (!assessmentId.empty()) ProcessingSimulation::queueIndexing(*store, assessmentId, fileId);
    StandinServer::sendJson(res, 202, Json{{"fileId", fileId}, {"status", "QUEUED"}});
  };
  // The empty assessment id marks a library file, which makes the shared handler skip the queue
  // and still answer 202.
  server.addRoute("POST", R"(/go-api/files/([A-Za-z0-9_-]+)/index)", RouteRule::record("assessment-files", Right::write),
                  [index](const Request& req, Response& res, const Params& p) { index({}, p[0], req, res); });
  // The path captures the assessment first, so the file's id is p[1] here, not p[0] as in the
  // route above.
  server.addRoute("POST", R"(/go-api/assessment/([A-Za-z0-9_-]+)/file/([A-Za-z0-9_-]+)/index)",
                  RouteRule::record("assessment-files", Right::write, 1),
                  [index](const Request& req, Response& res, const Params& p) { index(p[0], p[1], req, res); });

  server.addRoute("POST", R"(/go-api/properties/([A-Za-z0-9_-]+)/images)", RouteRule::property(Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!routes::requireBearer(req, res)) return;
                    auto body = StandinServer::parseJsonBody(req, res);
                    if (!body) return;
                    // The order matters: indexing by "image" needs an object, and isText needs the
                    // image to be one. A missing "image" is created as null by the lookup and so
                    // fails the second test.
                    if (!body->is_object() || !(*body)["image"].is_object() || !isText((*body)["image"], "id")) {
                      StandinServer::sendError(res, 400, "VALIDATION_ERROR", "image.id is required");
                      return;
                    }
                    auto property = store->get("properties", p[0]);
                    if (!property) {
                      StandinServer::sendError(res, 404, "NOT_FOUND", "property " + p[0] + " not found");
                      return;
                    }
                    const std::string imageId = (*body)["image"]["id"].get<std::string>();
                    // An id with no stored record is still accepted and is attached as a bare
                    // {"id"} object.
                    Json image = store->get(kObjects, imageId).value_or(Json{{"id", imageId}});
                    // Gives push_back an array to work on when "images" is missing or of another
                    // type. The image is embedded as a copy, so later updates to its own record do
                    // not reach the property, and attaching the same id twice lists it twice.
                    if (!(*property)["images"].is_array()) (*property)["images"] = Json::array();
                    (*property)["images"].push_back(image);
                    (*property)["updatedAt"] = nowIso8601();
                    store->put("properties", p[0], *property);
                    StandinServer::sendJson(res, 200, *property);
                  });
}

}  // namespace standin
