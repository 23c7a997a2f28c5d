/*
 * Plays the service's agent: sessions, messages, turns and event streams, with prepared replies.
 * handle checks and routes a request; a posted message joins the session's queue, and one runner
 * thread per session takes messages from it, builds a turn and plays its steps as numbered events.
 * Sessions and messages live in the document store, while status, queue, event log and cancel flag
 * live in a Runtime per session, guarded by mutex_. Methods whose names end in Locked need the
 * caller to hold mutex_. The runners and the heartbeat thread use the object until stop has joined
 * them.
 */
#include "tools/standin/agent_script.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "tools/standin/route_support.h"
#include "tools/standin/standin_server.h"

namespace standin {

namespace {

using namespace routes;

constexpr const char* kSessions = "agent-sessions";
constexpr const char* kMessages = "agent-messages";
// createSession refuses any other type, and an absent one too, since it is read as an empty text
// that is not in this list.
const char* const kAgentTypes[] = {"build", "plan", "orchestrator", "explore", "general"};
const char* const kSkills[] = {"basic-assessment",  "damage-assessment", "general-assessment",
                               "tender-assessment", "varnoke",           "marketing"};
// createSession writes each of these into the session document, as null when not given, so readers
// must expect null as well as text.
const char* const kOptionalTexts[] = {"skill", "assessment_uid", "event_uid", "assessment_category", "record_file_uid",
                                      "rate_scope"};

// Decides is_active in the session list; setStatusLocked also resets agent_status to idle for any
// status not named here.
bool isBusy(const std::string& status) {
  return status == "processing" || status == "waiting" || status == "compacting";
}

// Turns "a%2Fb" into "a/b". A percent sign without two hex digits after it is kept as it stands,
// so "100%" comes out unchanged, and so does a plus sign.
std::string percentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The cast to unsigned char is needed because std::isxdigit is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      // Skips the two digits; the loop's own step skips the percent sign.
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The path segments after "/go-api/agent", each decoded on its own (so an id may hold "/").
std::vector<std::string> segmentsOf(const std::string& target) {
  // The query is cut off before decoding, so an encoded "?" inside an id stays part of the id.
  std::string path = target.substr(0, target.find('?'));
  const std::string prefix = "/go-api/agent";
  // The extra 1 drops the slash after the prefix; a target that ends at the prefix leaves an empty
  // path.
  path = path.size() > prefix.size() ? path.substr(prefix.size() + 1) : std::string();
  std::vector<std::string> out;
  size_t start = 0;
  // The bound includes path.size() so that a trailing slash gives an empty last segment:
  // "sessions/" becomes "sessions" and "".
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    out.push_back(percentDecoded(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start)));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // An empty path has still produced one empty segment; dropping it lets callers see no segments
  // at all.
  if (out.size() == 1 && out[0].empty()) out.clear();
  return out;
}

// The UTC time that many hours from now, in whole seconds with the milliseconds written as 000.
// gmtime_r fills the local tm, so threads share no buffer.
std::string isoIn(std::chrono::hours ahead) {
  const std::time_t t = std::time(nullptr) + std::chrono::duration_cast<std::chrono::seconds>(ahead).count();
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
  return buffer;
}

// Formats one server-sent event; the blank line at the end closes it. An id of 0 means no id line,
// which leaves the client's last event id as it was. The data must be a single line, as dump()
// without indentation gives.
std::string eventText(long long id, const std::string& event, const std::string& data) {
  std::string text;
  if (id > 0) text += "id: " + std::to_string(id) + "\n";
  return text + "event: " + event + "\ndata: " + data + "\n\n";
}

void badBody(Response& res, const std::string& message) { StandinServer::sendError(res, 400, "INVALID_BODY", message); }

// A text member of the body when present; answers 400 when it has another kind.
bool optionalText(const Json& body, const char* key, Response& res) {
  // Null counts as absent. On false the error has already been sent, so the caller must return
  // without answering again.
  if (!body.contains(key) || body[key].is_null() || body[key].is_string()) return true;
  badBody(res, std::string(key) + " must be text");
  return false;
}

// Unlike optionalText this refuses null, but an empty text passes. False again means that the
// answer has been sent.
bool requiredText(const Json& body, const char* key, Response& res) {
  if (body.contains(key) && body[key].is_string()) return true;
  badBody(res, std::string(key) + " is required text");
  return false;
}

}  // namespace

// The thread starts in the constructor's body, when all the members it uses have been constructed.
AgentScript::AgentScript(StandinServer& server) : server_(server) {
  heartbeat_ = std::thread([this] { heartbeatLoop(); });
}

// A std::thread that is still joinable when destroyed ends the program, so the threads are joined
// first.
AgentScript::~AgentScript() { stop(); }

// Sets stopping_, wakes the waiting threads and joins them. A later call finds no runners and a
// heartbeat thread already joined, so it does nothing more. It must not be called with mutex_
// held, nor from one of these threads.
void AgentScript::stop() {
  std::vector<std::thread> runners;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // The threads are moved out under the lock and joined outside it, because a runner needs
    // mutex_ to finish. None can be added afterwards, since startRunnerLocked checks stopping_.
    runners.swap(runners_);
  }
  wake_.notify_all();
  for (auto& runner : runners) {
    if (runner.joinable()) runner.join();
  }
  if (heartbeat_.joinable()) heartbeat_.join();
}

// The two prefixes keep the streams apart even when a session and an assessment have the same id.
std::string AgentScript::sessionStreamKey(const std::string& sessionId) { return "agent-session:" + sessionId; }
std::string AgentScript::assessmentStreamKey(const std::string& uid) { return "agent-assessment:" + uid; }

// Waits between steps and returns false only when the script is stopping. A cancel returns true,
// so that runTurns goes on to read the flag and close the turn properly. It locks mutex_ itself
// and lets go of it while waiting.
bool AgentScript::sleepFor(std::chrono::milliseconds duration, const std::string& id) {
  std::unique_lock lock(mutex_);
  // A cancel of the session ends the wait at once, as the service stops a turn when told.
  wake_.wait_for(lock, duration, [this, &id] { return stopping_ || runtimeLocked(id).cancel; });
  return !stopping_;
}

// Sends a beat to the streams of the known sessions and assessments each time the interval passes
// undisturbed. The lock is held except during the waits.
void AgentScript::heartbeatLoop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const auto interval = heartbeatInterval_;
    const unsigned changes = heartbeatChanges_;
    // Compares a change counter rather than the interval, so setting the same interval again also
    // restarts the wait.
    const auto changed = [this, changes] { return stopping_ || heartbeatChanges_ != changes; };
    // An interval of zero or less turns the beats off; the thread then sleeps until the interval
    // is set anew or the script stops.
    if (interval.count() <= 0) {
      wake_.wait(lock, changed);
      continue;
    }
    // True means that the predicate ended the wait, so the loop reads the interval again; false
    // means the full time passed and a beat is due.
    if (wake_.wait_for(lock, interval, changed)) continue;
    // Beats carry no id and are not written to a session's log, so a reconnecting client does not
    // get old ones replayed.
    const std::string text = "event: heartbeat\ndata: {}\n\n";
    for (const auto& [id, rt] : runtimes_) server_.pushEvent(sessionStreamKey(id), text);
    for (const auto& uid : assessments_) server_.pushEvent(assessmentStreamKey(uid), text);
  }
}

// The scripted turns form one queue for all sessions: whichever session begins a turn next takes
// the front one.
void AgentScript::enqueueTurn(AgentTurn turn) {
  std::lock_guard lock(mutex_);
  scripted_.push_back(std::move(turn));
}

void AgentScript::pushEvent(const std::string& sessionId, const std::string& event, const Json& data) {
  std::lock_guard lock(mutex_);
  pushLocked(sessionId, event, data);
}

// Goes straight to the stream without number, log entry or added session_id, so the text must
// already be a complete event and is not replayed later.
void AgentScript::pushRaw(const std::string& sessionId, const std::string& text) {
  server_.pushEvent(sessionStreamKey(sessionId), text);
}

void AgentScript::setStatus(const std::string& sessionId, const std::string& status) {
  std::lock_guard lock(mutex_);
  setStatusLocked(sessionId, status);
}

// The document is written before a runner starts, because runTurns reads the flag from it and
// would otherwise end at once. Disconnecting does not break off a turn; the runner notices it
// before taking the next message.
void AgentScript::setWorkerConnected(const std::string& sessionId, bool connected) {
  if (auto doc = sessionDoc(sessionId)) {
    (*doc)["worker_connected"] = connected;
    server_.store().put(kSessions, sessionId, *doc);
  }
  std::lock_guard lock(mutex_);
  if (connected) {
    Runtime& rt = runtimeLocked(sessionId);
    // Messages posted while the worker was away have stayed in the queue, and nothing else would
    // start them now.
    if (!rt.running && !rt.queue.empty()) startRunnerLocked(sessionId);
  }
}

// An empty policy is stored as null. With "byo_required", sessionRoute refuses new messages while
// the worker is disconnected instead of queueing them.
void AgentScript::setDispatchPolicy(const std::string& sessionId, const std::string& policy) {
  if (auto doc = sessionDoc(sessionId)) {
    (*doc)["dispatch_policy"] = policy.empty() ? Json(nullptr) : Json(policy);
    server_.store().put(kSessions, sessionId, *doc);
  }
}

void AgentScript::setHeartbeatInterval(std::chrono::milliseconds interval) {
  {
    std::lock_guard lock(mutex_);
    heartbeatInterval_ = interval;
    // The counter is what the heartbeat thread watches; without the increase it would sleep
    // through the notification.
    ++heartbeatChanges_;
  }
  wake_.notify_all();
}

// A runner copies the hook as it begins a turn, so a new hook takes effect from the next turn on.
void AgentScript::setStepHook(StepHook hook) {
  std::lock_guard lock(mutex_);
  stepHook_ = std::move(hook);
}

// Used for steps whose own delay is negative, and likewise picked up at the start of a turn.
void AgentScript::setStepDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  stepDelay_ = delay;
}

// ---- State

std::optional<Json> AgentScript::sessionDoc(const std::string& id) { return server_.store().get(kSessions, id); }

// Asks for the right that comes from roles. An empty uid, as from a session without an assessment,
// never counts as a role.
bool AgentScript::hasRole(const std::string& caller, const std::string& assessmentUid) {
  if (assessmentUid.empty()) return false;
  return AccessRules(server_.store(), caller).onAssessmentByRoles(assessmentUid) >= Right::read;
}

// Finds the session's runtime or creates it with the idle state, so callers need no separate
// set-up and an unknown id also gets one. The default fields are there so that readers such as the
// stream's token_usage find a value.
AgentScript::Runtime& AgentScript::runtimeLocked(const std::string& id) {
  auto [it, inserted] = runtimes_.try_emplace(id);
  if (inserted) {
    it->second.state = Json{{"status", "idle"},       {"agent_status", "idle"},  {"streaming_text", ""},
                            {"current_tool", nullptr}, {"pending_question", nullptr}, {"auto_answer", false},
                            {"token_usage", Json{{"input_tokens", 0}, {"output_tokens", 0}, {"total_tokens", 0}}}};
  }
  return it->second;
}

// Reduces each stored message to role and content, with defaults for missing members. It takes no
// lock itself, so it can be called with or without mutex_.
Json AgentScript::messagesOf(const std::string& id) {
  Json out = Json::array();
  for (const auto& message : server_.store().findBy(kMessages, "session_id", Json(id))) {
    out.push_back(Json{{"role", message.value("role", std::string("assistant"))},
                       {"content", message.value("content", std::string())}});
  }
  return out;
}

// Stores the message as a document of its own under the id that stamped gives it; session_id is
// the link by which messagesOf finds it.
void AgentScript::addMessage(const std::string& id, const std::string& role, const std::string& content) {
  Json message = stamped(Json::object());
  message["session_id"] = id;
  message["role"] = role;
  message["content"] = content;
  server_.store().put(kMessages, message["id"].get<std::string>(), message);
}

// Locks mutex_ for the status, so it must not be called with the lock held. A session opened by
// the assessment run has no updated_at, expires_at or worker_connected, hence the fallbacks: the
// creation time, 24 hours from now, and a connected worker.
Json AgentScript::sessionAnswer(const Json& doc) {
  const std::string id = doc.value("session_id", std::string());
  Json answer{{"session_id", id}, {"agent_type", doc.value("agent_type", std::string("build"))}};
  answer["agent_name"] = "Wisp";
  if (doc.contains("skill") && doc["skill"].is_string()) answer["skill"] = doc["skill"];
  {
    std::lock_guard lock(mutex_);
    answer["status"] = runtimeLocked(id).state["status"];
  }
  answer["message_count"] = messagesOf(id).size();
  const std::string created = doc.contains("created_at") && doc["created_at"].is_string()
                                  ? doc["created_at"].get<std::string>()
                                  : nowIso8601();
  answer["created_at"] = created;
  answer["updated_at"] = doc.contains("updated_at") && doc["updated_at"].is_string() ? doc["updated_at"] : Json(created);
  answer["expires_at"] = doc.contains("expires_at") && doc["expires_at"].is_string() ? doc["expires_at"]
                                                                                    : Json(isoIn(std::chrono::hours(24)));
  const bool worker = !doc.contains("worker_connected") || doc["worker_connected"] != false;
  answer["worker_connected"] = worker;
  if (worker) answer["worker_kind"] = "hosted";
  answer["dispatch_policy"] = doc.contains("dispatch_policy") ? doc["dispatch_policy"] : Json(nullptr);
  return answer;
}

// Merges the version, the stored messages and the runtime's fields into one object.
// applyDiffLocked keeps "messages" out of rt.state, so a diff cannot hide the stored history here.
Json AgentScript::stateLocked(const std::string& id) {
  Runtime& rt = runtimeLocked(id);
  Json state{{"version", rt.version}, {"messages", messagesOf(id)}};
  for (auto it = rt.state.begin(); it != rt.state.end(); ++it) state[it.key()] = it.value();
  if (auto doc = sessionDoc(id)) state["agent_type"] = doc->value("agent_type", std::string("build"));
  state["updated_at"] = nowIso8601();
  return state;
}

// Numbers the event, logs it and sends it, all under one lock, so the log and the stream have the
// same order. The log is what a reconnecting client is served from. Returns the data as sent.
std::string AgentScript::pushLocked(const std::string& id, const std::string& event, Json data) {
  Runtime& rt = runtimeLocked(id);
  // Data of another kind is replaced by an empty object, because session_id has to be added to it;
  // a session_id already there is kept.
  if (!data.is_object()) data = Json::object();
  if (!data.contains("session_id")) data["session_id"] = id;
  const long long eventId = rt.nextEventId++;
  const std::string text = data.dump();
  rt.log.push_back(LoggedEvent{eventId, event, text});
  server_.pushEvent(sessionStreamKey(id), eventText(eventId, event, text));
  return text;
}

// Copies the top-level members of the diff over the state; null is stored as a value and does not
// remove the key. A status in the diff is also reported to the stream of the session's assessment,
// if it has one.
void AgentScript::applyDiffLocked(const std::string& id, Runtime& rt, const Json& diff) {
  for (auto it = diff.begin(); it != diff.end(); ++it) {
    if (it.key() == "messages") continue;  // the message documents are the history
    rt.state[it.key()] = it.value();
  }
  if (diff.contains("status") && diff["status"].is_string()) {
    if (auto doc = sessionDoc(id); doc && doc->contains("assessment_uid") && (*doc)["assessment_uid"].is_string()) {
      server_.pushEvent(assessmentStreamKey((*doc)["assessment_uid"].get<std::string>()),
                        eventText(0, "peer_status", Json{{"session_id", id}, {"status", diff["status"]}}.dump()));
    }
  }
}

// Sends status_changed to the session's own stream and, through applyDiffLocked, peer_status to
// that of its assessment.
void AgentScript::setStatusLocked(const std::string& id, const std::string& status) {
  Runtime& rt = runtimeLocked(id);
  // Read before the new status is written, since the event reports both.
  const std::string old = rt.state.value("status", std::string("idle"));
  rt.state["status"] = status;
  if (!isBusy(status)) rt.state["agent_status"] = "idle";
  pushLocked(id, "status_changed", Json{{"old_status", old}, {"new_status", status}});
  // The status is already set at this point; the call is there for the peer_status event.
  applyDiffLocked(id, rt, Json{{"status", status}});
}

// ---- Turns

AgentTurn AgentScript::defaultTurn(const std::string& id, const std::string& content) {
  // The turn runs as thinking, a tool call with its result, four states with a growing reply, the
  // closing state, complete and suggestions. Nothing is sent or stored here; runTurns does that as
  // it plays the steps.
  const std::string reply = "You asked about \"" + content +
                            "\". I checked the assessment's photos and line items: the scope covers it, and "
                            "nothing is missing.";
  AgentTurn turn;
  turn.push_back({"thinking", Json{{"content", "Looking at the assessment"}}});
  turn.push_back({"tool_call", Json{{"tool_call", {{"name", "search_knowledge"}, {"arguments", {{"query", content}}}}}}});
  turn.push_back({"tool_result", Json{{"tool_result", {{"name", "search_knowledge"}, {"output", "3 matches"}}}}});
  // The turn's plan: its todos ride on the first and the last state of the turn.
  const auto todos = [](const char* lastStatus) {
    return Json::array({Json{{"id", "todo-1"}, {"content", "Look up the question"}, {"status", "completed"}},
                        Json{{"id", "todo-2"}, {"content", "Check the photos and line items"}, {"status", "completed"}},
                        Json{{"id", "todo-3"}, {"content", "Write the answer"}, {"status", lastStatus}}});
  };
  const auto plan = [](const char* status) {
    return Json{{"id", "plan-1"},
                {"name", "Answer the question"},
                {"status", status},
                {"markdown", "1. Look up the question\n2. Check the photos and line items\n3. Write the answer"}};
  };
  std::string shown;
  const size_t parts = 4;
  for (size_t i = 1; i <= parts; ++i) {
    // Multiplying before dividing makes the last part the whole reply: a text of 10 bytes is shown
    // as 2, 5, 7 and then 10 bytes. Each state carries the text from its beginning, not just the
    // new piece.
    shown = reply.substr(0, reply.size() * i / parts);
    Json diff{{"status", "processing"}, {"agent_status", "streaming"}, {"streaming_text", shown}};
    if (i == 1) {
      diff["todos"] = todos("in_progress");
      diff["plan"] = plan("in_progress");
    }
    turn.push_back({"state_changed", Json{{"state_diff", std::move(diff)}}});
  }
  // The user's message is already stored when the turn is built, so the reply follows it. runTurns
  // stores this last entry when it plays the step.
  Json messages = messagesOf(id);
  messages.push_back(Json{{"role", "assistant"}, {"content", reply}});
  turn.push_back({"state_changed", Json{{"state_diff",
                                         {{"messages", messages},
                                          {"streaming_text", ""},
                                          {"status", "idle"},
                                          {"agent_status", "idle"},
                                          {"current_tool", nullptr},
                                          {"todos", todos("completed")},
                                          {"plan", plan("completed")}}}}});
  turn.push_back({"complete", Json{{"finish_reason", "stop"}}});
  // The content is the array written out as text, so a client has to parse it a second time.
  turn.push_back({"suggestions", Json{{"content", Json::array({"Add the missing line items", "Summarise the damage"}).dump()}}});
  return turn;
}

// Keeps each session to one runner, so its turns never overlap. The flag is set here and not in
// the thread, so that a second call under the same lock already sees it.
void AgentScript::startRunnerLocked(const std::string& id) {
  Runtime& rt = runtimeLocked(id);
  if (rt.running || stopping_) return;
  rt.running = true;
  // The id is captured by value because the thread outlives the caller's reference. It waits at
  // mutex_ until the caller lets go.
  runners_.emplace_back([this, id] { runTurns(id); });
}

// Takes queued messages one at a time until the queue is empty, the worker is gone or the script
// stops. Building and ending a turn and applying each step happen under mutex_; the waits between
// steps do not, so requests are served meanwhile.
void AgentScript::runTurns(std::string id) {
  while (true) {
    Queued message;
    AgentTurn turn;
    std::chrono::milliseconds stepDelay;
    StepHook hook;
    {
      std::lock_guard lock(mutex_);
      Runtime& rt = runtimeLocked(id);
      const auto doc = sessionDoc(id);
      const bool worker = !doc || !doc->contains("worker_connected") || (*doc)["worker_connected"] != false;
      if (stopping_ || rt.queue.empty() || !worker) {
        // Cleared under the same lock as the check of the queue. A message posted at that moment
        // is either seen here or finds running false and starts a new runner, so none is left
        // behind.
        rt.running = false;
        rt.cancel = false;
        return;
      }
      message = rt.queue.front();
      rt.queue.pop_front();
      Json queued{{"id", message.id}, {"content", message.content}, {"position", 0}};
      // A message accepted at once has an empty id and was never announced as queued, so no
      // dispatch is reported for it.
      if (!message.id.empty()) pushLocked(id, "message_dispatched", Json{{"queued", queued}});
      // Stored before the turn is built, because both the state sent below and the turn's own
      // message list are read from the store.
      addMessage(id, "user", message.content);
      pushLocked(id, "user_message", Json{{"content", message.content}});
      setStatusLocked(id, "processing");
      rt.state["agent_status"] = "thinking";
      // The conversation with the user's message goes out as the turn starts, so it shows
      // while the reply streams rather than with the reply's last state.
      const Json started{{"messages", messagesOf(id)}, {"status", "processing"}, {"agent_status", "thinking"}};
      applyDiffLocked(id, rt, started);
      pushLocked(id, "state_changed", Json{{"content", std::to_string(++rt.version)}, {"state_diff", started}});
      // A scripted turn goes first, then rate extraction, then the default. When a scripted turn
      // is taken rateExtractionTurn does not run, so it stores no rates.
      if (!scripted_.empty()) {
        turn = std::move(scripted_.front());
        scripted_.pop_front();
      } else if (auto extraction = rateExtractionTurn(id, message.metadata)) {
        turn = std::move(*extraction);
      } else {
        turn = defaultTurn(id, message.content);
      }
      // Copied while locked, because the steps below use them without the lock.
      stepDelay = stepDelay_;
      hook = stepHook_;
    }
    bool cancelled = false;
    size_t index = 0;
    for (AgentTurnStep& step : turn) {
      // A delay of zero plays the step at once; only a negative one falls back to the general
      // delay. When the script is stopping, the turn ends here without closing events.
      if (!sleepFor(step.delay.count() >= 0 ? step.delay : stepDelay, id)) return;
      // Called without mutex_, so a hook may use methods that lock it, such as setStatus or
      // pushEvent.
      if (hook) hook(index, step);
      ++index;
      std::lock_guard lock(mutex_);
      Runtime& rt = runtimeLocked(id);
      // Checked after the wait and the hook, so a cancel during either drops the current step.
      // Steps already played keep their effect, including a stored reply.
      if (rt.cancel) {
        cancelled = true;
        break;
      }
      Json data = step.data.is_object() ? step.data : Json::object();
      if (step.event == "state_changed") {
        // Each state_changed raises the version and carries it as text in content, replacing any
        // content the step had.
        data["content"] = std::to_string(++rt.version);
        if (data.contains("state_diff") && data["state_diff"].is_object()) {
          const Json& diff = data["state_diff"];
          if (diff.contains("messages") && diff["messages"].is_array() && !diff["messages"].empty()) {
            const Json& last = diff["messages"].back();
            // Only the last entry is stored, and only from the assistant; the earlier ones are
            // taken to be in the store already. A scripted turn with two new messages therefore
            // needs two state_changed steps.
            if (last.value("role", std::string()) == "assistant") addMessage(id, "assistant", last.value("content", std::string()));
          }
          applyDiffLocked(id, rt, diff);
        }
      } else if (step.event == "tool_call") {
        // The step must have an object under "tool_call", since value() throws on other kinds.
        rt.state["current_tool"] = data["tool_call"].value("name", std::string());
        rt.state["agent_status"] = "tool_calling";
      } else if (step.event == "tool_result") {
        rt.state["current_tool"] = nullptr;
      }
      // Pushed after the state is updated and under the same lock, so a client that reads the
      // state on receiving the event finds the change in it.
      pushLocked(id, step.event, data);
    }
    std::lock_guard lock(mutex_);
    Runtime& rt = runtimeLocked(id);
    if (cancelled) {
      // The partial reply is discarded, not stored as a message, and the turn gets a closing event
      // in place of its own.
      rt.state["streaming_text"] = "";
      pushLocked(id, "complete", Json{{"finish_reason", "cancelled"}});
    }
    rt.state["current_tool"] = nullptr;
    // A cancel stops the turn it came in for, also one accepted but not yet begun; it ends here.
    rt.cancel = false;
    // The turn's end, whatever its diffs said about the status.
    setStatusLocked(id, "idle");
  }
}

// ---- Routes

void AgentScript::handle(const Request& req, Response& res) {
  if (!requireBearer(req, res)) return;
  const std::string caller = callerId(server_.store(), req);
  // The raw target is used because req.path is already decoded, and an encoded slash in an id
  // could no longer be told from a separator.
  const std::vector<std::string> segments = segmentsOf(req.target);
  if (segments.size() == 1 && segments[0] == "sessions" && req.method == "POST") return createSession(req, res, caller);
  if (segments.size() == 1 && segments[0] == "slash-commands" && req.method == "GET") return slashCommands(res);
  // Has to come before the general session route, which would take "by-assessment" for a session
  // id.
  if (segments.size() >= 3 && segments.size() <= 4 && segments[0] == "sessions" && segments[1] == "by-assessment" &&
      req.method == "GET" && (segments.size() == 3 || segments[3] == "stream")) {
    return listByAssessment(req, res, caller, segments[2], segments.size() == 4);
  }
  if (segments.size() >= 2 && segments[0] == "sessions") return sessionRoute(req, res, caller, segments);
  StandinServer::sendError(res, 404, "NOT_FOUND", "no agent route for " + req.method + " " + req.path);
}

void AgentScript::createSession(const Request& req, Response& res, const std::string& caller) {
  auto body = objectBody(req, res);
  if (!body) return;
  // A missing type or one of another kind becomes an empty text, which the next check refuses.
  const std::string type = body->value("agent_type", Json()).is_string() ? (*body)["agent_type"].get<std::string>() : "";
  if (std::find(std::begin(kAgentTypes), std::end(kAgentTypes), type) == std::end(kAgentTypes)) {
    return badBody(res, "agent_type is not a known agent type");
  }
  for (const char* key : kOptionalTexts) {
    if (!optionalText(*body, key, res)) return;
  }
  // A null skill has passed optionalText and is skipped here, so only a given text is compared
  // with the list.
  if (body->contains("skill") && (*body)["skill"].is_string() &&
      std::find(std::begin(kSkills), std::end(kSkills), (*body)["skill"].get<std::string>()) == std::end(kSkills)) {
    return badBody(res, "skill is not a known skill");
  }
  // A session on an assessment needs the right to read it.
  if (body->contains("assessment_uid") && (*body)["assessment_uid"].is_string()) {
    const std::string uid = (*body)["assessment_uid"].get<std::string>();
    if (server_.store().get("assessments", uid) &&
        AccessRules(server_.store(), caller).onAssessment(uid) < Right::read) {
      return notFound(res, "assessment", uid);
    }
  }
  const std::string eventUid = body->contains("event_uid") && (*body)["event_uid"].is_string()
                                   ? (*body)["event_uid"].get<std::string>()
                                   : std::string();
  // Posting the same event again returns the caller's existing session with 200 instead of opening
  // another with 201. That session keeps its own type and skill, whatever the new body says.
  if (!eventUid.empty()) {
    for (const auto& existing : server_.store().findBy(kSessions, "event_uid", Json(eventUid))) {
      const std::string owner = existing.value("user_uid", std::string());
      if (owner.empty() || owner == caller) return StandinServer::sendJson(res, 200, sessionAnswer(existing));
    }
  }
  const std::string id = newId();
  const std::string now = nowIso8601();
  Json doc{{"session_id", id}, {"agent_type", type}};
  // Texts not given are written as null, so the keys are present in the document either way.
  for (const char* key : kOptionalTexts) doc[key] = body->contains(key) ? (*body)[key] : Json(nullptr);
  doc["user_uid"] = caller;
  doc["created_at"] = now;
  doc["updated_at"] = now;
  doc["expires_at"] = isoIn(std::chrono::hours(24));
  doc["worker_connected"] = true;
  doc["dispatch_policy"] = nullptr;
  server_.store().put(kSessions, id, doc);
  if (doc["assessment_uid"].is_string()) {
    std::lock_guard lock(mutex_);
    const std::string uid = doc["assessment_uid"].get<std::string>();
    // From here on the heartbeat also serves the stream of this assessment.
    assessments_.insert(uid);
    server_.pushEvent(assessmentStreamKey(uid), eventText(0, "peer_status", Json{{"session_id", id}, {"status", "idle"}}.dump()));
  }
  // The lock above ended with its block; sessionAnswer takes mutex_ itself and would deadlock if
  // it were still held.
  StandinServer::sendJson(res, 201, sessionAnswer(doc));
}

void AgentScript::listByAssessment(const Request& req, Response& res, const std::string& caller, const std::string& uid,
                                   bool stream) {
  // Decided by role alone; having opened a session on the assessment does not open the list.
  if (!hasRole(caller, uid)) {
    return StandinServer::sendError(res, 403, "FORBIDDEN", "no role on assessment " + uid);
  }
  const auto docs = server_.store().findBy(kSessions, "assessment_uid", Json(uid));
  // Held from the snapshot to the serveEventStream call, so no runner can change a status between
  // the two.
  std::lock_guard lock(mutex_);
  assessments_.insert(uid);
  if (stream) {
    Json snapshot = Json::array();
    for (const auto& doc : docs) {
      const std::string id = doc.value("session_id", std::string());
      snapshot.push_back(Json{{"session_id", id}, {"status", runtimeLocked(id).state["status"]}});
    }
    return server_.serveEventStream(res, assessmentStreamKey(uid), eventText(0, "snapshot", snapshot.dump()));
  }
  (void)req;
  Json sessions = Json::array();
  for (const auto& doc : docs) {
    const std::string id = doc.value("session_id", std::string());
    const std::string owner = doc.value("user_uid", std::string());
    // An owner without a user document gives an empty object, and so an empty name and email
    // instead of an error.
    const Json user = server_.store().get("users", owner).value_or(Json::object());
    std::string name = user.value("firstName", std::string());
    const std::string last = user.value("lastName", std::string());
    // Puts a space between the two names only when there is a first name, so a last name alone has
    // no leading blank.
    if (!last.empty()) name += (name.empty() ? "" : " ") + last;
    const std::string status = runtimeLocked(id).state.value("status", std::string("idle"));
    const std::string created = doc.value("created_at", nowIso8601());
    sessions.push_back(Json{{"session_id", id},
                            {"user_uid", owner},
                            {"user_name", name},
                            {"user_email", user.value("email", std::string())},
                            {"status", status},
                            {"is_active", isBusy(status)},
                            {"has_subscribers", server_.openStreamCount(sessionStreamKey(id)) > 0},
                            {"message_count", messagesOf(id).size()},
                            {"agent_type", doc.value("agent_type", std::string("build"))},
                            {"created_at", created},
                            {"updated_at", doc.value("updated_at", created)}});
  }
  StandinServer::sendJson(res, 200, Json{{"sessions", std::move(sessions)}});
}

// Serves one session: ownership is checked first, then the GET routes and the queue removal, then
// the routes that need a body. Each branch sends its own answer and returns.
void AgentScript::sessionRoute(const Request& req, Response& res, const std::string& caller,
                               const std::vector<std::string>& segments) {
  const std::string& id = segments[1];
  const auto doc = sessionDoc(id);
  if (!doc) return notFound(res, "agent session", id);
  const std::string owner = doc->value("user_uid", std::string());
  // A session stored without an owner is open to any caller.
  const bool isOwner = owner.empty() || owner == caller;
  const bool readonly = req.has_param("readonly") && req.get_param_value("readonly") == "true";
  const std::string assessment = doc->contains("assessment_uid") && (*doc)["assessment_uid"].is_string()
                                     ? (*doc)["assessment_uid"].get<std::string>()
                                     : std::string();
  const std::string action = segments.size() > 2 ? segments[2] : std::string();
  const bool reading = req.method == "GET" && (action == "state" || action == "stream" || action == "messages");
  // Others may only read state, stream or messages, and only with readonly=true and a role on the
  // assessment. The refusal is the same not-found answer as for an unknown id, so it does not
  // reveal that the session exists.
  if (!isOwner && !(reading && readonly && hasRole(caller, assessment))) {
    return notFound(res, "agent session", id);
  }
  // Both helpers ask for exactly three segments, so a longer path does not match an action by its
  // beginning.
  const auto post = [&](const char* name) { return req.method == "POST" && action == name && segments.size() == 3; };
  const auto get = [&](const char* name) { return req.method == "GET" && action == name && segments.size() == 3; };

  if (segments.size() == 2 && req.method == "GET") return StandinServer::sendJson(res, 200, sessionAnswer(*doc));
  if (get("state")) {
    std::lock_guard lock(mutex_);
    return StandinServer::sendJson(res, 200, stateLocked(id));
  }
  if (get("messages")) return StandinServer::sendJson(res, 200, Json{{"messages", messagesOf(id)}});
  if (get("stream")) {
    long long after = 0;
    if (req.has_header("Last-Event-ID")) {
      try {
        after = std::stoll(req.get_header_value("Last-Event-ID"));
      } catch (...) {
        // A header that is not a number is treated like none: the stream opens without a replay.
        after = 0;
      }
    }
    // Held while the log is read and the stream opened. Events are numbered and pushed under the
    // same lock, so none can fall between the replay and the serveEventStream call.
    std::lock_guard lock(mutex_);
    Runtime& rt = runtimeLocked(id);
    const std::string status = rt.state.value("status", std::string("idle"));
    Json connected{{"session_id", id},
                   {"status", status},
                   {"message_count", messagesOf(id).size()},
                   {"agent_type", doc->value("agent_type", std::string("build"))},
                   {"state_version", rt.version},
                   {"worker_connected", doc->value("worker_connected", true)},
                   {"token_usage", rt.state["token_usage"]},
                   {"llm_input_tokens", 0},
                   {"llm_output_tokens", 0},
                   {"compaction_threshold_tokens", 160000}};
    // Sent without an id, so it does not disturb the number from which a client resumes.
    std::string initial = eventText(0, "connected", connected.dump());
    // With Last-Event-ID 5 and a log up to 8, events 6, 7 and 8 follow under their old numbers.
    // Without the header only the connected event is sent.
    if (after > 0) {
      for (const auto& event : rt.log) {
        if (event.id > after) initial += eventText(event.id, event.event, event.data);
      }
    }
    return server_.serveEventStream(res, sessionStreamKey(id), initial);
  }
  if (segments.size() == 4 && action == "queue" && req.method == "DELETE") {
    std::lock_guard lock(mutex_);
    Runtime& rt = runtimeLocked(id);
    const auto it = std::find_if(rt.queue.begin(), rt.queue.end(), [&](const Queued& q) { return q.id == segments[3]; });
    if (it == rt.queue.end()) return notFound(res, "queued message", segments[3]);
    // Copied first, because erasing makes the iterator invalid and the event below still needs the
    // id and content.
    const Queued removed = *it;
    rt.queue.erase(it);
    pushLocked(id, "message_dequeued", Json{{"queued", {{"id", removed.id}, {"content", removed.content}, {"position", 0}}}});
    res.status = 204;
    return;
  }

  const bool known = post("messages") || post("answer") || post("permission") || post("command") ||
                     post("slash-command") || post("auto-answer") || post("completion") || get("suggestions");
  // Unknown routes are answered before the body is read, so they get 404 and not a complaint about
  // the body.
  if (!known) return StandinServer::sendError(res, 404, "NOT_FOUND", "no agent route for " + req.method + " " + req.path);
  if (get("suggestions")) {
    const Json messages = messagesOf(id);
    Json suggestions = messages.empty() ? Json::array({"Summarise the damage", "List the rooms with damage"})
                                        : Json::array({"Add the missing line items", "Summarise the damage"});
    return StandinServer::sendJson(res, 200, Json{{"suggestions", suggestions}});
  }
  auto body = objectBody(req, res);
  if (!body) return;

  if (post("messages")) {
    if (!requiredText(*body, "content", res)) return;
    if (body->contains("metadata") && !(*body)["metadata"].is_object()) return badBody(res, "metadata must be an object");
    if (!optionalText(*body, "agent", res)) return;
    const bool worker = doc->value("worker_connected", true);
    // Without this policy a message for a disconnected worker is accepted into the queue and waits
    // for setWorkerConnected.
    if (!worker && doc->value("dispatch_policy", Json()) == "byo_required") {
      return StandinServer::sendError(res, 409, "WORKER_REQUIRED", "this session runs only on a worker of your own");
    }
    std::lock_guard lock(mutex_);
    Runtime& rt = runtimeLocked(id);
    const std::string content = (*body)["content"].get<std::string>();
    const Json metadata = body->value("metadata", Json::object());
    // An idle session with a worker starts at once, and the empty id marks the message as never
    // queued. In the other cases it gets an id such as "q-3", by which it can be deleted while it
    // waits.
    if (!rt.running && rt.queue.empty() && worker) {
      rt.queue.push_back(Queued{"", content, metadata});
      startRunnerLocked(id);
      return StandinServer::sendJson(res, 202, Json{{"status", "accepted"}});
    }
    Queued queued{"q-" + std::to_string(nextQueueId_++), content, metadata};
    rt.queue.push_back(queued);
    // Its place among the queued messages; the accepted one the runner has not taken up yet
    // (it has no queue id) is not waiting in the queue.
    const long long position = std::count_if(rt.queue.begin(), rt.queue.end(), [](const Queued& q) { return !q.id.empty(); });
    pushLocked(id, "message_queued", Json{{"queued", {{"id", queued.id}, {"content", content}, {"position", position}}}});
    return StandinServer::sendJson(res, 202, Json{{"status", "queued"}, {"queue_id", queued.id}, {"position", position}});
  }
  if (post("answer")) {
    if (!requiredText(*body, "answer", res)) return;
    std::lock_guard lock(mutex_);
    // Clears the question from the state first, then tells the streams that it was answered.
    runtimeLocked(id).state["pending_question"] = nullptr;
    pushLocked(id, "question_answered", Json{{"answer", (*body)["answer"]}});
    return StandinServer::sendJson(res, 200, Json{{"status", "ok"}});
  }
  if (post("permission")) {
    if (!requiredText(*body, "id", res) || !requiredText(*body, "decision", res) || !optionalText(*body, "rule", res)) return;
    Json result{{"id", (*body)["id"]}, {"decision", (*body)["decision"]}};
    if (body->contains("rule")) result["rule"] = (*body)["rule"];
    std::lock_guard lock(mutex_);
    pushLocked(id, "permission_result", Json{{"permission_result", result}});
    return StandinServer::sendJson(res, 200, Json{{"status", "ok"}});
  }
  if (post("command")) {
    if (!requiredText(*body, "command", res)) return;
    const std::string command = (*body)["command"].get<std::string>();
    if (command == "cancel") {
      std::lock_guard lock(mutex_);
      // Only a session with a turn running or about to begin has something to stop.
      Runtime& rt = runtimeLocked(id);
      if (rt.running) rt.cancel = true;
      // Wakes the runner from sleepFor, so the turn ends now and not after the step's delay. The
      // answer is the same when nothing was running.
      wake_.notify_all();
      return StandinServer::sendJson(res, 200, Json{{"success", true}, {"command", "cancel"}, {"message", "Cancelled."}});
    }
    // slashCommand locks mutex_ itself, so it is called here without the lock.
    if (command == "clear" || command == "compact") return StandinServer::sendJson(res, 200, slashCommand(id, "/" + command));
    return StandinServer::sendError(res, 400, "UNKNOWN_COMMAND", "unknown command " + command);
  }
  if (post("slash-command")) {
    if (!requiredText(*body, "input", res)) return;
    return StandinServer::sendJson(res, 200, slashCommand(id, (*body)["input"].get<std::string>()));
  }
  if (post("auto-answer")) {
    if (!body->contains("enabled") || !(*body)["enabled"].is_boolean()) return badBody(res, "enabled must be a flag");
    std::lock_guard lock(mutex_);
    runtimeLocked(id).state["auto_answer"] = (*body)["enabled"];
    return StandinServer::sendJson(res, 200, Json{{"auto_answer", (*body)["enabled"]}});
  }
  if (post("completion")) {
    if (!requiredText(*body, "prefix", res) || !optionalText(*body, "suffix", res)) return;
    return StandinServer::sendJson(res, 200, Json{{"completion", completionOf((*body)["prefix"].get<std::string>())}});
  }
}

}  // namespace standin
