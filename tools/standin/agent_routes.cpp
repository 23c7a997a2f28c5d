#include <algorithm>

#include "tools/standin/route_support.h"

namespace standin {

namespace {

using namespace routes;

constexpr const char* kSessions = "agent-sessions";
constexpr const char* kMessages = "agent-messages";
constexpr const char* kRuns = "assessment-runs";
const char* const kAgentTypes[] = {"build", "plan", "orchestrator", "explore", "general"};

std::vector<Json> messagesOf(DocumentStore& store, const std::string& sessionId) {
  return store.findBy(kMessages, "session_id", Json(sessionId));
}

Json answered(DocumentStore& store, Json session) {
  session["message_count"] = messagesOf(store, session["session_id"].get<std::string>()).size();
  return session;
}

}  // namespace

// Sessions of the service's agent: one session per claim event (asking again answers the same
// session with its message count) and a session's messages. Messages are documents of
// "agent-messages" naming their "session_id". An assessment run opens a new session and is kept
// in "assessment-runs" (its session, assessment, caller and the category and prompt sent); the
// run queues the assessment's photos that were not started.
void registerAgentRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();

  server.addRoute("POST", "/go-api/agent/sessions", [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    const std::string type = body->value("agent_type", std::string());
    if (std::find(std::begin(kAgentTypes), std::end(kAgentTypes), type) == std::end(kAgentTypes)) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "agent_type is not a known agent type");
    }
    const std::string eventUid = body->value("event_uid", std::string());
    if (!eventUid.empty()) {
      const auto existing = store->findBy(kSessions, "event_uid", Json(eventUid));
      if (!existing.empty()) return StandinServer::sendJson(res, 200, answered(*store, existing.front()));
    }
    Json session = stamped(Json::object());
    const std::string id = session["id"].get<std::string>();
    session = Json{{"session_id", id},
                   {"agent_type", type},
                   {"event_uid", eventUid.empty() ? Json(nullptr) : Json(eventUid)},
                   {"user_uid", callerId(*store, req)},
                   {"created_at", session["createdAt"]}};
    store->put(kSessions, id, session);
    StandinServer::sendJson(res, 201, answered(*store, session));
  });

  server.addRoute("GET", R"(/go-api/agent/sessions/([^/]+)/messages)", [store](const Request& req, Response& res,
                                                                             const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->get(kSessions, p[0])) return notFound(res, "agent session", p[0]);
    Json messages = Json::array();
    for (auto& message : messagesOf(*store, p[0])) messages.push_back(std::move(message));
    StandinServer::sendJson(res, 200, Json{{"messages", std::move(messages)}});
  });

  server.addRoute("POST", R"(/go-api/assessment/([^/]+)/run)", [store](const Request& req, Response& res,
                                                                     const Params& p) {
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
    store->put(kSessions, id, session);
    Json run = stamped(Json::object());
    run["session_id"] = id;
    run["assessmentId"] = p[0];
    run["userId"] = session["user_uid"];
    for (const char* key : {"category", "customPrompt"}) {
      if (body->contains(key)) run[key] = (*body)[key];
    }
    store->put(kRuns, run["id"].get<std::string>(), run);
    ProcessingSimulation::queueUnstartedPhotos(*store, p[0]);
    StandinServer::sendJson(res, 200, Json{{"session_id", id}});
  });
}

}  // namespace standin
