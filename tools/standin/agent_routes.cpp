#include "tools/standin/agent_script.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

using namespace routes;

constexpr const char* kAgentSessions = "agent-sessions";
constexpr const char* kRuns = "assessment-runs";

}  // namespace

// The service's agent (sessions, messages, commands and event streams: AgentScript) and the
// assessment run, which opens a new session on the assessment and is kept in "assessment-runs"
// (its session, assessment, caller and the category and prompt sent); the run queues the
// assessment's photos that were not started, and a document assessment's scope run.
void registerAgentRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();
  // Every route under /go-api/agent goes to the agent script, which splits the encoded path
  // itself so that an id may hold "/" or "?".
  for (const char* method : {"GET", "POST", "DELETE"}) {
    server.addRoute(method, "/go-api/agent/.*", RouteRule::inHandler(),
                    [&server](const Request& req, Response& res, const Params&) { server.agent().handle(req, res); });
  }

  server.addRoute("POST", R"(/go-api/assessment/([^/]+)/run)", RouteRule::assessment(Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    for (const char* key : {"category", "customPrompt"}) {
      if (body->contains(key) && !(*body)[key].is_string()) {
        return StandinServer::sendError(res, 400, "INVALID_BODY", std::string(key) + " must be text");
      }
    }
    if (!store->get("assessments", p[0])) return notFound(res, "assessment", p[0]);
    Json session = stamped(Json::object());
    const std::string id = session["id"].get<std::string>();
    session = Json{{"session_id", id},
                   {"agent_type", "build"},
                   {"event_uid", nullptr},
                   {"assessment_uid", p[0]},
                   {"user_uid", callerId(*store, req)},
                   {"created_at", session["createdAt"]}};
    store->put(kAgentSessions, id, session);
    Json run = stamped(Json::object());
    run["session_id"] = id;
    run["assessmentId"] = p[0];
    run["userId"] = session["user_uid"];
    for (const char* key : {"category", "customPrompt"}) {
      if (body->contains(key)) run[key] = (*body)[key];
    }
    store->put(kRuns, run["id"].get<std::string>(), run);
    ProcessingSimulation::queueUnstartedPhotos(*store, p[0]);
    const auto assessment = store->get("assessments", p[0]);
    if (assessment && assessment->value("category", std::string()) == "TENDERASSESSMENT") {
      ProcessingSimulation::queueScopeRun(*store, p[0]);
    }
    StandinServer::sendJson(res, 200, Json{{"session_id", id}});
  });
}

}  // namespace standin
