/*
 * Answers HTTP requests for an assessment's all-files summary, its per-file summaries and the
 * deletion of one of its files. Each handler requires a bearer first, then looks up the record
 * named in the path and answers not found if it is missing. The all-files summary is put together
 * from the per-file summaries in the store and kept under the assessment's id. The handlers share
 * nothing but the store, which they hold by pointer, so the server must outlive them.
 */
#include "tools/standin/processing_simulation.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

using namespace routes;

constexpr const char* kTenderFiles = "assessment-files";
constexpr const char* kAssessmentSummaries = "assessment-summaries";

// The all-files summary the service writes: one line per indexed document with its summary.
Json writtenSummary(DocumentStore& store, const std::string& assessmentId) {
  // An indexed file without a summary text still gets its line, with the name alone. Two indexed
  // files, A with the summary "Prices" and B with none, give "2 indexed documents." and then the
  // lines "- **A**: Prices" and "- **B**".
  std::string text;
  int indexed = 0;
  for (const auto& file : referring(store, kTenderFiles, "assessment", assessmentId)) {
    if (file.value("status", std::string()) != "SUCCEEDED") continue;
    ++indexed;
    const auto summary = store.get(ProcessingSimulation::kFileSummaries, file["id"].get<std::string>());
    text += "- **" + file.value("name", std::string("Unnamed file")) + "**";
    if (summary && (*summary)["summary"].is_string()) text += ": " + (*summary)["summary"].get<std::string>();
    text += "\n";
  }
  // Null, not an empty text, tells the summary handler that there is nothing to keep yet.
  if (indexed == 0) return nullptr;
  return "## Documents\n\n" + std::to_string(indexed) + " indexed document" + (indexed == 1 ? "" : "s") +
         ".\n\n" + text;
}

}  // namespace

// The document workspace's own requests: the all-files summary (kept once written; written
// again with "regenerate=true"), the per-file summaries the indexing wrote, the deletion of a
// file, and the caller's voice records.
void registerTenderRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();
  const std::string one = R"(/go-api/assessment/([^/]+))";

  server.addRoute("GET", one + "/summary", RouteRule::assessment(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->get("assessments", p[0])) return notFound(res, "assessment", p[0]);
    const bool regenerate = req.get_param_value("regenerate") == "true";
    auto kept = store->get(kAssessmentSummaries, p[0]);
    if (!kept || regenerate) {
      const Json summary = writtenSummary(*store, p[0]);
      // A null summary is answered but not stored, so the next request tries again. A summary kept
      // earlier also stays in the store when a regeneration finds no indexed file.
      if (summary.is_null()) return StandinServer::sendJson(res, 200, Json{{"summary", nullptr}});
      kept = Json{{"id", p[0]}, {"summary", summary}};
      store->put(kAssessmentSummaries, p[0], *kept);
    }
    StandinServer::sendJson(res, 200, Json{{"summary", (*kept)["summary"]}});
  });

  server.addRoute("GET", one + "/file-summaries", RouteRule::assessment(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->get("assessments", p[0])) return notFound(res, "assessment", p[0]);
    Json summaries = Json::object();
    for (const auto& file : referring(*store, kTenderFiles, "assessment", p[0])) {
      const std::string id = file["id"].get<std::string>();
      const auto summary = store->get(ProcessingSimulation::kFileSummaries, id);
      // A file without a summary text is left out of the object instead of appearing as null. Its
      // status is not looked at here, unlike in the all-files summary.
      if (summary && (*summary)["summary"].is_string()) summaries[id] = (*summary)["summary"];
    }
    StandinServer::sendJson(res, 200, Json{{"summaries", std::move(summaries)}});
  });

  server.addRoute("DELETE", one + R"(/file/([^/]+))", RouteRule::record(kTenderFiles, Right::write, 1),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    const auto file = store->get(kTenderFiles, p[1]);
    // A file that refers to another assessment is answered as not found, so the path has to name
    // the file's own assessment.
    if (!file || refId(*file, "assessment") != p[0]) return notFound(res, "assessment file", p[1]);
    // A file of somebody's library only leaves the assessment and stays in the library.
    if (file->contains("userRoles") && (*file)["userRoles"].is_array() && !(*file)["userRoles"].empty()) {
      // The summary and index job stay too, since the file lives on. The answer is the changed
      // record, not the "deleted" object.
      Json kept = *file;
      kept.erase("assessment");
      store->put(kTenderFiles, p[1], kept);
      return StandinServer::sendJson(res, 200, kept);
    }
    store->remove(kTenderFiles, p[1]);
    // The summary and the index job are stored under the file's own id and would be left without a
    // file.
    store->remove(ProcessingSimulation::kFileSummaries, p[1]);
    store->remove(ProcessingSimulation::kIndexJobs, p[1]);
    StandinServer::sendJson(res, 200, Json{{"deleted", true}, {"id", p[1]}});
  });
}

}  // namespace standin
