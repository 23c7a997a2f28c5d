#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tools/standin/accepted_connections.h"
#include "tools/standin/access_rules.h"
#include "tools/standin/document_store.h"
#include "tools/standin/gateway_script.h"
#include "tools/standin/identity_pool.h"
#include "tools/standin/object_store.h"
#include "tools/standin/processing_simulation.h"

namespace standin {

class AgentScript;

using Request = httplib::Request;
using Response = httplib::Response;
// Path parameters are the regex's capture groups, in order.
using Params = std::vector<std::string>;
using Handler = std::function<void(const Request&, Response&, const Params&)>;

// One request as it arrived, for tests to assert on.
struct RecordedRequest {
  std::string method;
  std::string path;
  std::string query;  // raw query text without "?"
  std::string target;  // the request line's target as sent (path still percent-encoded)
  httplib::Headers headers;
  std::string body;  // empty for a multipart form, whose parts are below
  struct FormPart {
    std::string name;
    std::string content;
    std::string filename;
    std::string contentType;
  };
  std::vector<FormPart> formParts;

  std::string header(const std::string& name) const;
  bool hasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }
  // The query parameter's decoded value, or empty.
  std::string queryParam(const std::string& name) const;
  Json jsonBody() const;
};

// What a scripted fault does to the next matching requests.
enum class FaultKind {
  Status,  // answer with the given status and body instead of the route
  Delay,   // wait, then answer normally
  Drop,    // send the head, then close the connection without the body
  Stall,   // never answer (until the server stops)
  Hold,    // wait until releaseHeld() (or the server stops), then answer normally
  HoldAnswer,  // answer from the data as it is now, but send it only after releaseHeld()
};

// Local stand-in of the cloud service: routes on cpp-httplib, documents in SQLite, every
// request recorded, faults injectable. Binds 127.0.0.1 only.
class StandinServer {
 public:
  struct Options {
    std::string dataDir;  // empty: in memory
    bool seedDemo = false;
    std::string demoEmail = "demo@kestrova.test";
    std::string demoPassword = "Kestrova-demo-1";
    bool quiet = true;  // no console lines
    IdentitySettings identity;  // the sign-in account is demoEmail
    // A long-lived storage key the object routes accept besides issued credentials.
    std::string s3AccessKeyId = "KESTROVASTANDINKEY";
    std::string s3SecretKey = "kestrova-standin-storage-secret";
    // The service routes' token check (signature and expiry of the bearer token); `make run`
    // and the tests of the routes' access always check.
    bool checkTokens = true;
    // The web app's address in the links the routes hand out ("self": this server's own
    // address, where a small report page answers).
    std::string webBase = "https://app.kestrova.test";
    // How long a kept-alive connection may wait idle for its client's next request (the HTTP
    // library's wait). A stop ends such a connection at once whatever this is.
    std::chrono::seconds keepAliveTimeout{5};
  };

  explicit StandinServer(Options options);
  StandinServer();
  ~StandinServer();
  StandinServer(const StandinServer&) = delete;
  StandinServer& operator=(const StandinServer&) = delete;

  // Binds 127.0.0.1:port (0 picks a free port) and serves on a background thread. Returns
  // the bound port; raises std::runtime_error when the port cannot be bound.
  int start(int port = 0);
  void stop();
  int port() const { return port_; }
  std::string baseUrl() const;
  // The web app's address for links, without a final "/".
  std::string webBase() const;
  const Options& options() const { return options_; }

  // Who may call a route: the service's routes take only a live access token of the identity
  // side (signature and expiry checked before the handler runs, 401 otherwise); open routes
  // (health, the sign-in endpoints, storage with its own signatures, the update feed, the
  // gateway with its own answers) check what they need themselves.
  enum class Access { bearer, open };
  struct RouteInfo {
    std::string method;
    std::string pathRegex;
    Access access;
    RouteRule rule;
  };

  // Routes of the service's endpoints. The first route whose method and regex match handles
  // the request; overrides come before all of them (and replace the route's checks too). A
  // service route names what its caller needs (`RouteRule`, access_rules.h), which the
  // dispatcher checks after the token; open routes check what they need themselves.
  void addRoute(const std::string& method, const std::string& pathRegex, RouteRule rule, Handler handler);
  void addRoute(const std::string& method, const std::string& pathRegex, Handler handler,
                Access access = Access::bearer);
  // The registered routes, in matching order.
  std::vector<RouteInfo> routeTable() const;
  void overrideRoute(const std::string& method, const std::string& pathRegex, Handler handler);
  void clearOverrides();

  // Scripted faults for the next `times` matching requests (-1: all of them).
  void injectStatus(const std::string& method, const std::string& pathRegex, int status, std::string body = {},
                    int times = 1);
  void injectFault(FaultKind kind, const std::string& method, const std::string& pathRegex, int times = 1,
                   std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  void clearFaults();
  // Lets every request a Hold or HoldAnswer fault keeps waiting go on; heldCount() is how many
  // wait now.
  void releaseHeld();
  int heldCount() const;

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests(const std::string& method, const std::string& path) const;
  void clearRequests();

  // Server-sent events: a route handler makes its response a stream registered under `key`;
  // tests push raw event text to all open streams of a key, or close them.
  // `initialText` (raw event text) is sent first on this stream only.
  // With a `heartbeat` above zero, an idle stream sends a "heartbeat" event after each such
  // pause, as the service does; a write that fails then also ends a stream whose client is gone.
  void serveEventStream(Response& res, const std::string& key, const std::string& initialText = {},
                        std::chrono::milliseconds heartbeat = std::chrono::milliseconds(0));
  void pushEvent(const std::string& key, const std::string& rawEventText);
  void pushEvent(const std::string& key, const std::string& event, const std::string& data);
  void closeStreams(const std::string& key);
  // Streams of `key` neither closed by closeStreams nor ended by their client.
  int openStreamCount(const std::string& key) const;

  DocumentStore& store() { return *store_; }
  // Users, tokens and identities behind the sign-in routes.
  IdentityPool& identity() { return *identity_; }
  // Scripted answers of the language-model gateway.
  GatewayScript& gateway() { return *gateway_; }
  // The agent service's sessions, turns and streams.
  AgentScript& agent() { return *agent_; }
  // The bytes behind "/s3/<bucket>/<key>".
  ObjectStore& objects() { return *objects_; }
  // The photo processing the service's pipeline would do, played on the file-list reads.
  ProcessingSimulation& processing() { return *processing_; }

  // Reply helpers for route handlers.
  static void sendJson(Response& res, int status, const Json& body);
  // The same for an answer already written as JSON text.
  static void sendJsonText(Response& res, int status, std::string text);
  static void sendError(Response& res, int status, const std::string& code, const std::string& message);
  // Parses the request body as JSON; on malformed text answers 400 and gives nullopt.
  static std::optional<Json> parseJsonBody(const Request& req, Response& res);
  // The pool user of the request's bearer token; answers 401 and gives none without a valid,
  // live access token. The caller of a service route is always taken from here.
  std::optional<Json> callerOf(const Request& req, Response& res);
  // The caller's account record ("users"); answers 401 or 404 and gives none without one.
  std::optional<Json> callerRecord(const Request& req, Response& res);
  // The rights of the request's caller (the bearer token's account).
  AccessRules rightsOf(const Request& req);

  // Console line (suppressed when quiet).
  void log(const std::string& line) const;

 private:
  struct Route {
    std::string method;
    std::shared_ptr<const std::regex> pattern;
    Handler handler;
    Access access = Access::bearer;
    std::string pathRegex;
    RouteRule rule;
  };
  struct Fault {
    FaultKind kind;
    std::string method;
    std::regex pattern;
    int remaining;
    int status = 0;
    std::string body;
    std::chrono::milliseconds delay{0};
  };
  struct EventStream {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::string> queue;
    bool closed = false;
    std::chrono::steady_clock::time_point lastWrite = std::chrono::steady_clock::now();
  };

  void dispatch(const Request& req, Response& res);
  // Answers 404 or 403 and gives false when the caller lacks what the rule needs.
  bool passesRule(const RouteRule& rule, const Request& req, Response& res, const Params& params);
  // Puts the id of the assessment a snapshot copies in place of the snapshot's id, for the read
  // routes of an assessment.
  void readSnapshotAsOriginal(const RouteRule& rule, const Request& req, Params& params);
  bool takeFault(const std::string& method, const std::string& path, Fault& out);
  void sleepUnlessStopping(std::chrono::milliseconds duration);
  // Waits until releaseHeld() or the server stops; heldCount() counts the waiting requests.
  void waitForRelease();
  void registerRoutes();

  Options options_;
  std::unique_ptr<DocumentStore> store_;
  std::unique_ptr<IdentityPool> identity_;
  std::unique_ptr<GatewayScript> gateway_ = std::make_unique<GatewayScript>();
  std::unique_ptr<AgentScript> agent_;
  std::unique_ptr<ObjectStore> objects_;
  std::unique_ptr<ProcessingSimulation> processing_ = std::make_unique<ProcessingSimulation>();
  httplib::Server http_;
  AcceptedConnections connections_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};

  mutable std::mutex mutex_;
  std::vector<Route> routes_;
  std::vector<Route> overrides_;
  std::vector<Fault> faults_;
  std::vector<RecordedRequest> recorded_;
  std::multimap<std::string, std::shared_ptr<EventStream>> streams_;
  mutable std::mutex stopMutex_;
  std::condition_variable stopCv_;
  int held_ = 0;                // guarded by stopMutex_
  std::uint64_t releases_ = 0;  // guarded by stopMutex_
};

// Route groups of the service, each in its own file.
void registerLineItemCsvRoutes(StandinServer& server);
void registerHealthRoutes(StandinServer& server);
void registerIdentityRoutes(StandinServer& server);
void registerHostedUiRoutes(StandinServer& server);
void registerLogRoutes(StandinServer& server);
void registerPropertyRoleRoutes(StandinServer& server);
void registerUserRoutes(StandinServer& server);
void registerMembershipRoutes(StandinServer& server);
void registerGatewayRoutes(StandinServer& server);
void registerPromptRoutes(StandinServer& server);
void registerMemoryRoutes(StandinServer& server);
void registerIntegrationRoutes(StandinServer& server);
void registerAccountingRoutes(StandinServer& server);
void registerAccountKeyRoutes(StandinServer& server);
void registerS3Routes(StandinServer& server);
// Stores an object as an upload would (seeded data).
void putStoredObject(StandinServer& server, const std::string& bucket, const std::string& key,
                     const std::string& bytes);
void registerS3ObjectRoutes(StandinServer& server);
void registerNotificationRoutes(StandinServer& server);
void registerUpdateMetadataRoutes(StandinServer& server);
void registerAssessmentRoutes(StandinServer& server);
void registerContentRoutes(StandinServer& server);
void registerAccountRoutes(StandinServer& server);
void registerDashboardRoutes(StandinServer& server);
void registerFileRoutes(StandinServer& server);
void registerRateBookRoutes(StandinServer& server);
void registerQuoteRoutes(StandinServer& server);
void registerAgentRoutes(StandinServer& server);
void registerTicketRoutes(StandinServer& server);
void registerPmRoutes(StandinServer& server);
void registerTenderRoutes(StandinServer& server);
void registerReportPageRoutes(StandinServer& server);
void registerDocumentRoutes(StandinServer& server);
void registerDemoPictureRoutes(StandinServer& server);

}  // namespace standin
