#pragma once

#include <chrono>
#include <functional>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace standin {

using Json = nlohmann::ordered_json;
class StandinServer;

// One event of a scripted turn. A "state_changed" step gets the session's next state version as
// its "content" and its "state_diff" is applied to the session's state; every step gets the
// session's next event id.
struct AgentTurnStep {
  std::string event;
  Json data = Json::object();
  std::chrono::milliseconds delay{-1};  // before the step; negative: the script's step delay
};

using AgentTurn = std::vector<AgentTurnStep>;

// The agent service of the stand-in: the runtime side of its sessions (event log, queue, the
// turn being played, heartbeats) behind the routes of agent_routes.cpp. Sessions themselves are
// documents of "agent-sessions", their messages documents of "agent-messages". A message starts
// a turn: the next turn tests enqueued, else the default turn that answers the message. A
// message posted while a turn plays waits in the session's queue. Thread-safe.
class AgentScript {
 public:
  explicit AgentScript(StandinServer& server);
  ~AgentScript();
  AgentScript(const AgentScript&) = delete;
  AgentScript& operator=(const AgentScript&) = delete;

  // ---- For tests.
  // The turn the next message plays instead of the default one.
  void enqueueTurn(AgentTurn turn);
  // An event with the session's next id, kept for replays, sent to its open streams.
  void pushEvent(const std::string& sessionId, const std::string& event, const Json& data);
  // Raw text to the session's open streams, not kept.
  void pushRaw(const std::string& sessionId, const std::string& text);
  // A status change of the session: its state, a "status_changed" event and a "peer_status" on
  // its assessment's stream.
  void setStatus(const std::string& sessionId, const std::string& status);
  void setWorkerConnected(const std::string& sessionId, bool connected);
  void setDispatchPolicy(const std::string& sessionId, const std::string& policy);
  // 0 turns heartbeats off.
  void setHeartbeatInterval(std::chrono::milliseconds interval);
  void setStepDelay(std::chrono::milliseconds delay);
  // Called on the turn's own thread before each step is sent, with the step's index in its turn;
  // a test may block there until the program has shown the steps before it. Empty: no hook.
  using StepHook = std::function<void(size_t index, const AgentTurnStep& step)>;
  void setStepHook(StepHook hook);
  // Keys of the server's event streams (for openStreamCount).
  static std::string sessionStreamKey(const std::string& sessionId);
  static std::string assessmentStreamKey(const std::string& assessmentUid);
  // Ends the turns and the heartbeat (the server stops).
  void stop();

  // ---- For the routes. `caller` is the caller's account id.
  void handle(const httplib::Request& req, httplib::Response& res);

 private:
  struct Queued {
    std::string id;
    std::string content;
    Json metadata = Json::object();  // the message's metadata
  };
  struct LoggedEvent {
    long long id;
    std::string event;
    std::string data;
  };
  struct Runtime {
    long long nextEventId = 1;
    long long version = 0;
    std::vector<LoggedEvent> log;
    std::deque<Queued> queue;
    bool running = false;
    bool cancel = false;
    Json state = Json::object();  // status, agent_status, streaming_text, current_tool, ...
    Json goal;                    // the objective "/goal" set, null while none
    Json cronJobs = Json::array();  // the prompts "/loop" scheduled
    long long nextCronJob = 1;
  };

  // Route handlers; the session document is the caller's or readable by them.
  void createSession(const httplib::Request& req, httplib::Response& res, const std::string& caller);
  void listByAssessment(const httplib::Request& req, httplib::Response& res, const std::string& caller,
                        const std::string& uid, bool stream);
  void slashCommands(httplib::Response& res);
  void sessionRoute(const httplib::Request& req, httplib::Response& res, const std::string& caller,
                    const std::vector<std::string>& segments);

  std::optional<Json> sessionDoc(const std::string& id);
  bool hasRole(const std::string& caller, const std::string& assessmentUid);
  Runtime& runtimeLocked(const std::string& id);
  Json sessionAnswer(const Json& doc);
  Json stateLocked(const std::string& id);
  Json messagesOf(const std::string& id);
  std::string pushLocked(const std::string& id, const std::string& event, Json data);
  void applyDiffLocked(const std::string& id, Runtime& rt, const Json& diff);
  void setStatusLocked(const std::string& id, const std::string& status);
  void addMessage(const std::string& id, const std::string& role, const std::string& content);
  void startRunnerLocked(const std::string& id);
  void runTurns(std::string id);
  AgentTurn defaultTurn(const std::string& id, const std::string& content);
  // The turn of a rate-extraction session's message that stages rate files
  // ("rate_extraction_file_uids"): adds a few products per file to the session's rate book
  // (agent_rate_extraction.cpp) and reports "create_user_rates"; none for any other message.
  std::optional<AgentTurn> rateExtractionTurn(const std::string& id, const Json& metadata);
  // The slash commands (agent_command_routes.cpp): the catalogue, a command line's reply, and
  // the continuation of a typed text (empty when no fixed phrase continues it).
  Json slashCommand(const std::string& id, const std::string& input);
  static std::string completionOf(const std::string& prefix);
  void heartbeatLoop();
  // Waits for the duration, or until the server stops or the session is cancelled; false once
  // the server stops.
  bool sleepFor(std::chrono::milliseconds duration, const std::string& id);

  StandinServer& server_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<std::string, Runtime> runtimes_;
  std::set<std::string> assessments_;
  std::deque<AgentTurn> scripted_;
  std::vector<std::thread> runners_;
  std::thread heartbeat_;
  std::chrono::milliseconds heartbeatInterval_{15000};
  unsigned heartbeatChanges_ = 0;  // raised when the interval changes, so a wait starts over
  std::chrono::milliseconds stepDelay_{150};
  StepHook stepHook_;
  long long nextQueueId_ = 1;
};

}  // namespace standin
