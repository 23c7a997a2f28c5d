/*
 * Runs a local HTTP server whose requests all pass through dispatch, which records them, applies
 * an injected fault, picks the first matching route, checks token and rights, and calls the
 * handler. Overrides are searched before the regular routes. Event streams are queues filed under
 * a key: pushEvent fills them and the worker of the open connection empties them. mutex_ guards
 * routes, faults, recordings and the stream table, while stopMutex_ and stopCv_ serve the waits
 * that stop or releaseHeld must end. Routes are registered during construction, and start then
 * binds the port.
 */
#include "tools/standin/standin_server.h"

#include "tools/standin/agent_script.h"
#include "tools/standin/json_reader.h"
#include "tools/standin/on_demand_thread_pool.h"
#include "tools/standin/route_support.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <regex>

namespace standin {

namespace {

const char* const kMethods[] = {"GET", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"};  // HEAD comes with GET

// The compiled form of a route's path pattern, one per pattern for the whole process: compiling
// the route table is most of what starting a server costs, and a process may start many servers
// (each test its own). A compiled pattern is only read afterwards, from any thread.
std::shared_ptr<const std::regex> sharedRoutePattern(const std::string& pathRegex) {
  static std::mutex mutex;
  static auto* compiled = new std::map<std::string, std::shared_ptr<const std::regex>>;  // lives to the end
  std::lock_guard lock(mutex);
  // If the pattern does not compile, the exception leaves this slot null, and the next call with
  // it tries again.
  auto& slot = (*compiled)[pathRegex];
  if (!slot) slot = std::make_shared<const std::regex>(pathRegex);
  return slot;
}

// The HTTP library answers a client that takes brotli in brotli at its slowest, densest setting:
// from tens to hundreds of milliseconds for a page of JSON, far more than the stand-in's own work
// for it. Such a client takes gzip too and is answered in that. `headers` are the library's own
// request headers of the exchange, read by it when it writes the answer.
void answerInGzipRatherThanBrotli(httplib::Headers& headers) {
  const auto accepted = headers.find("Accept-Encoding");
  if (accepted == headers.end() || accepted->second.find("br") == std::string::npos) return;
  std::string kept;
  std::size_t from = 0;
  // Rebuilds the list without brotli: "gzip, deflate, br" becomes "gzip, deflate". The last coding
  // has no comma after it, so the end of the text stands in for one and the loop ends with from
  // one past it.
  while (from <= accepted->second.size()) {
    std::size_t comma = accepted->second.find(',', from);
    if (comma == std::string::npos) comma = accepted->second.size();
    std::string coding = accepted->second.substr(from, comma - from);
    coding.erase(0, coding.find_first_not_of(" \t"));
    // Compared by its start, so "br;q=1.0" is dropped as well.
    if (!coding.empty() && coding.rfind("br", 0) != 0) kept += (kept.empty() ? "" : ", ") + coding;
    from = comma + 1;
  }
  accepted->second = kept;
}

}  // namespace

// ---- RecordedRequest

std::string RecordedRequest::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

// The query is parsed anew on each call. The parser belongs to httplib's internal namespace, so a
// library upgrade may move or change it. An absent name and an empty value look alike.
std::string RecordedRequest::queryParam(const std::string& name) const {
  httplib::Params params;
  httplib::detail::parse_query_text(query, params);
  auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

Json RecordedRequest::jsonBody() const { return parseJson(body); }

// ---- StandinServer

StandinServer::StandinServer() : StandinServer(Options{}) {}

// Members are built in order of need: the identity pool's callback logs through options_, and the
// agent and the route functions use this server's stores.
StandinServer::StandinServer(Options options) : options_(std::move(options)) {
  std::string dbPath;
  if (!options_.dataDir.empty()) {
    std::filesystem::create_directories(options_.dataDir);
    dbPath = (std::filesystem::path(options_.dataDir) / "standin.sqlite3").string();
  }
  store_ = std::make_unique<DocumentStore>(dbPath);
  objects_ = std::make_unique<ObjectStore>(options_.dataDir);
  // A copy, so that the demo address reaches the pool while options_.identity stays as the caller
  // gave it.
  IdentitySettings identity = options_.identity;
  identity.hostedUiEmail = options_.demoEmail;
  identity_ = std::make_unique<IdentityPool>(identity, options_.dataDir, [this](const std::string& line) { log(line); });
  agent_ = std::make_unique<AgentScript>(*this);
  // Streams hold a worker each; leave room for them next to ordinary requests.
  http_.new_task_queue = [] { return new OnDemandThreadPool(48); };
  http_.set_keep_alive_max_count(1000);
  http_.set_keep_alive_timeout(options_.keepAliveTimeout.count());
  // Called once an answer has been written whole.
  http_.set_logger([this](const Request& req, const Response&) { connections_.noteAnswered(req.remote_port); });
  // An answer goes out as its head and then its body: with Nagle's algorithm the body waits for
  // the client's delayed acknowledgement of the head, some 40 ms an answer.
  http_.set_tcp_nodelay(true);
  // The library gets one catch-all per method and does no routing itself. Matching happens in
  // dispatch, so routes and overrides can change while the server runs.
  for (const char* method : kMethods) {
    const std::string m = method;
    auto handler = [this](const Request& req, Response& res) { dispatch(req, res); };
    if (m == "GET") http_.Get(R"(.*)", handler);
    if (m == "POST") http_.Post(R"(.*)", handler);
    if (m == "PUT") http_.Put(R"(.*)", handler);
    if (m == "PATCH") http_.Patch(R"(.*)", handler);
    if (m == "DELETE") http_.Delete(R"(.*)", handler);
    if (m == "OPTIONS") http_.Options(R"(.*)", handler);
  }
  // Whatever a handler throws ends here as a 500 in the usual error form; something that is not a
  // std::exception keeps the general message.
  http_.set_exception_handler([](const Request&, Response& res, std::exception_ptr error) {
    std::string message = "internal error";
    try {
      if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
      message = e.what();
    } catch (...) {
    }
    sendError(res, 500, "STANDIN_ERROR", message);
  });
  registerRoutes();
}

StandinServer::~StandinServer() { stop(); }

// Voice records (record_routes.cpp).
void registerRecordRoutes(StandinServer& server);

// The order of these calls is the order of matching: dispatch takes the first pattern that fits,
// so a narrow pattern has to be registered before a broad one that covers it.
void StandinServer::registerRoutes() {
  registerHealthRoutes(*this);
  registerIdentityRoutes(*this);
  registerHostedUiRoutes(*this);
  registerLogRoutes(*this);
  registerPropertyRoleRoutes(*this);
  registerUserRoutes(*this);
  registerMembershipRoutes(*this);
  registerGatewayRoutes(*this);
  registerPromptRoutes(*this);
  registerMemoryRoutes(*this);
  registerIntegrationRoutes(*this);
  registerAccountingRoutes(*this);
  registerAccountKeyRoutes(*this);
  registerS3Routes(*this);
  registerS3ObjectRoutes(*this);
  registerNotificationRoutes(*this);
  registerUpdateMetadataRoutes(*this);
  registerAssessmentRoutes(*this);
  registerContentRoutes(*this);
  registerLineItemCsvRoutes(*this);
  registerAccountRoutes(*this);
  registerDashboardRoutes(*this);
  registerFileRoutes(*this);
  registerRateBookRoutes(*this);
  registerQuoteRoutes(*this);
  registerAgentRoutes(*this);
  registerTicketRoutes(*this);
  registerPmRoutes(*this);
  registerTenderRoutes(*this);
  registerRecordRoutes(*this);
  registerDemoPictureRoutes(*this);
  registerReportPageRoutes(*this);
  // The generic document routes match broadly; they stay last.
  registerDocumentRoutes(*this);
}

// A call while the server runs changes nothing and returns the port in use, even if another was
// asked for. Port 0 takes any free one.
int StandinServer::start(int port) {
  if (thread_.joinable()) return port_;
  stopping_ = false;
  if (port == 0) {
    port_ = http_.bind_to_any_port("127.0.0.1");
  } else {
    port_ = http_.bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (port_ <= 0) throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port));
  // The socket is bound before the thread starts, so the port is known and a failed bind is raised
  // to the caller. The wait that follows makes sure that a client, or an early stop, finds the
  // server running.
  thread_ = std::thread([this] { http_.listen_after_bind(); });
  while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  log("kestrova-standin listening on " + baseUrl());
  return port_;
}

// Everything that may hold a worker is ended before the join: the agent, the streams, the timed
// and held waits, then idle connections. A second call, such as the destructor's, finds no thread
// to join and skips that part.
void StandinServer::stop() {
  if (agent_) agent_->stop();
  {
    std::lock_guard lock(stopMutex_);
    // Set under the lock although it is atomic: a waiter that has just tested it but does not
    // sleep yet would otherwise miss the wake-up below.
    stopping_ = true;
  }
  {
    std::lock_guard lock(mutex_);
    for (auto& [key, stream] : streams_) {
      // mutex_ is taken before a stream's own mutex here, in pushEvent and in closeStreams; the
      // opposite order anywhere could deadlock.
      std::lock_guard streamLock(stream->mutex);
      stream->closed = true;
      stream->cv.notify_all();
    }
  }
  // Wakes sleepUnlessStopping and waitForRelease; without it a stalled request would delay the
  // join by up to an hour, and a held one for good.
  stopCv_.notify_all();
  if (thread_.joinable()) {
    // A connection waiting for its next request (or its first) ends now rather than at the end of
    // its keep-alive time, which the library's stop would wait for; then those whose answers were
    // written meanwhile.
    connections_.endIdle(port_, true);
    http_.stop();
    connections_.endIdle(port_, false);
    thread_.join();
  }
}

std::string StandinServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

// With "self" the result contains the bound port, so it is of use only after start. Closing
// slashes are cut so that a path can be appended.
std::string StandinServer::webBase() const {
  std::string base = options_.webBase == "self" ? baseUrl() : options_.webBase;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

void StandinServer::addRoute(const std::string& method, const std::string& pathRegex, Handler handler,
                             Access access) {
  std::lock_guard lock(mutex_);
  // This form knows only open or not: an open route gets the open rule, and any other the default
  // one.
  const RouteRule rule = access == Access::open ? RouteRule::open() : RouteRule{};
  routes_.push_back(Route{method, sharedRoutePattern(pathRegex), std::move(handler), access, pathRegex, rule});
}

void StandinServer::addRoute(const std::string& method, const std::string& pathRegex, RouteRule rule,
                             Handler handler) {
  std::lock_guard lock(mutex_);
  // Access is derived from the rule, so the two cannot disagree for routes added this way.
  const Access access = rule.kind == RouteRule::Kind::open ? Access::open : Access::bearer;
  routes_.push_back(Route{method, sharedRoutePattern(pathRegex), std::move(handler), access, pathRegex, std::move(rule)});
}

// Copies the regular routes in matching order; overrides are not included.
std::vector<StandinServer::RouteInfo> StandinServer::routeTable() const {
  std::lock_guard lock(mutex_);
  std::vector<RouteInfo> out;
  for (const Route& route : routes_) out.push_back({route.method, route.pathRegex, route.access, route.rule});
  return out;
}

AccessRules StandinServer::rightsOf(const Request& req) { return AccessRules(store(), routes::callerId(store(), req)); }

bool StandinServer::passesRule(const RouteRule& rule, const Request& req, Response& res, const Params& params) {
  using Kind = RouteRule::Kind;
  // Only these three kinds name a record to look up; for the others there is nothing to check
  // here.
  if (rule.kind != Kind::assessment && rule.kind != Kind::property && rule.kind != Kind::record) return true;
  // param counts capture groups from 0, so 0 is the first group of the path pattern.
  if (rule.param < 0 || static_cast<size_t>(rule.param) >= params.size()) return true;
  const std::string& id = params[static_cast<size_t>(rule.param)];
  // A record that does not exist is the handler's to answer.
  if (!store().get(rule.collection, id)) return true;
  const Right right = rightsOf(req).onRecord(rule.collection, id);
  // A caller who may not even read the record is told that it does not exist, so its existence is
  // not given away. One who may read it but needs more gets a 403. Both tests rely on the order of
  // the Right values.
  if (right < Right::read) {
    sendError(res, 404, "NOT_FOUND", rule.collection + " " + id + " not found");
    return false;
  }
  if (right < rule.need) {
    sendError(res, 403, "FORBIDDEN", "your role does not allow this on " + rule.collection + " " + id);
    return false;
  }
  return true;
}

void StandinServer::overrideRoute(const std::string& method, const std::string& pathRegex, Handler handler) {
  std::lock_guard lock(mutex_);
  // Put in front, so the newest override of a path wins. dispatch applies neither the token check
  // nor a regular route's rule to it.
  overrides_.insert(overrides_.begin(), Route{method, sharedRoutePattern(pathRegex), std::move(handler)});
}

void StandinServer::clearOverrides() {
  std::lock_guard lock(mutex_);
  overrides_.clear();
}

// times is how many requests get the status; zero or less keeps it in force until clearFaults. An
// empty body is answered with the standard error JSON.
void StandinServer::injectStatus(const std::string& method, const std::string& pathRegex, int status,
                                 std::string body, int times) {
  std::lock_guard lock(mutex_);
  Fault f{FaultKind::Status, method, std::regex(pathRegex), times, 0, {}, {}};
  f.status = status;
  f.body = std::move(body);
  faults_.push_back(std::move(f));
}

void StandinServer::injectFault(FaultKind kind, const std::string& method, const std::string& pathRegex, int times,
                                std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  Fault f{kind, method, std::regex(pathRegex), times, 0, {}, {}};
  f.delay = delay;
  faults_.push_back(std::move(f));
}

void StandinServer::clearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

// Returns a copy taken under the lock, so the caller can go through it while workers add more.
std::vector<RecordedRequest> StandinServer::requests() const {
  std::lock_guard lock(mutex_);
  return recorded_;
}

// Both must be equal as text: path is compared without its query and is not a pattern.
std::vector<RecordedRequest> StandinServer::requests(const std::string& method, const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedRequest> out;
  for (const auto& r : recorded_) {
    if (r.method == method && r.path == path) out.push_back(r);
  }
  return out;
}

void StandinServer::clearRequests() {
  std::lock_guard lock(mutex_);
  recorded_.clear();
}

// Takes the oldest fault that fits, with the pattern covering the whole path and "*" standing for
// every method. With times 2 the first call leaves 1 and the second removes the entry. It is
// copied out beforehand, since erasing makes the iterator useless.
bool StandinServer::takeFault(const std::string& method, const std::string& path, Fault& out) {
  std::lock_guard lock(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if ((it->method == "*" || it->method == method) && std::regex_match(path, it->pattern)) {
      out = *it;
      if (it->remaining > 0 && --it->remaining == 0) faults_.erase(it);
      return true;
    }
  }
  return false;
}

void StandinServer::releaseHeld() {
  {
    std::lock_guard lock(stopMutex_);
    // A counter rather than a flag: each waiter remembers the count it started from, so a release
    // frees the requests held now and none that come later.
    ++releases_;
  }
  stopCv_.notify_all();
}

// A release before a request is held has no effect on it, so a caller should see it counted here
// before calling releaseHeld.
int StandinServer::heldCount() const {
  std::lock_guard lock(stopMutex_);
  return held_;
}

// Sleeps for the full time unless the server stops; releaseHeld also wakes this wait, but the test
// sends it back to sleep.
void StandinServer::sleepUnlessStopping(std::chrono::milliseconds duration) {
  std::unique_lock lock(stopMutex_);
  stopCv_.wait_for(lock, duration, [this] { return stopping_.load(); });
}

void StandinServer::dispatch(const Request& req, Response& res) {
  // Pairs with noteAnswered in the logger: between the two the connection counts as busy, known by
  // the client's port.
  connections_.noteAnswering(req.remote_port);
  answerInGzipRatherThanBrotli(const_cast<Request&>(req).headers);
  {
    // Recorded ahead of faults, routing and checks, so refused and failed requests are listed too.
    // The copy is built outside the lock, and only the append holds it. Accept-Encoding is stored
    // as already rewritten, without brotli.
    RecordedRequest recorded;
    recorded.method = req.method;
    recorded.path = req.path;
    recorded.target = req.target;
    const auto q = req.target.find('?');
    if (q != std::string::npos) recorded.query = req.target.substr(q + 1);
    recorded.headers = req.headers;
    recorded.body = req.body;
    for (const auto& [name, part] : req.files) recorded.formParts.push_back({name, part.content, part.filename, part.content_type});
    std::lock_guard lock(mutex_);
    recorded_.push_back(std::move(recorded));
  }

  Fault fault{};
  bool holdAnswer = false;
  // At most one fault applies to a request. Status, Stall and Drop answer by themselves; Delay,
  // Hold and HoldAnswer go on to the route.
  if (takeFault(req.method, req.path, fault)) {
    switch (fault.kind) {
      case FaultKind::Status:
        res.status = fault.status;
        // These statuses carry no body.
        if (fault.status == 204 || fault.status == 304) return;
        if (fault.body.empty()) {
          sendError(res, fault.status, "INJECTED", "injected status " + std::to_string(fault.status));
        } else {
          // Only the first character decides the content type: a body starting with a brace or a
          // bracket is sent as JSON, and everything else as plain text.
          const bool looksJson = fault.body.front() == '{' || fault.body.front() == '[';
          res.set_content(fault.body, looksJson ? "application/json" : "text/plain");
        }
        return;
      case FaultKind::Delay:
        sleepUnlessStopping(fault.delay);
        break;
      case FaultKind::Stall:
        sleepUnlessStopping(std::chrono::hours(1));
        res.status = 503;
        return;
      case FaultKind::Hold:
        // Held before the handler runs, so nothing has changed yet; HoldAnswer instead waits after
        // it, when its effects are in place but the client has no answer.
        waitForRelease();
        break;
      case FaultKind::HoldAnswer:
        holdAnswer = true;
        break;
      case FaultKind::Drop:
        res.status = 200;
        // The header promises 1024 bytes and the provider then fails, so the client sees a good
        // status and a connection that breaks off in the body.
        res.set_content_provider(
            1024, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
    }
  }

  Handler handler;
  Params params;
  bool needsToken = false;
  RouteRule rule;
  {
    std::lock_guard lock(mutex_);
    // The handler is copied out and runs after the lock is released: it may call pushEvent, which
    // takes mutex_ itself, and other requests are not kept waiting.
    for (const auto* table : {&overrides_, &routes_}) {
      for (const Route& route : *table) {
        std::smatch match;
        if (route.method == req.method && std::regex_match(req.path, match, *route.pattern)) {
          handler = route.handler;
          // Overrides and open routes never need a token here; an open route such as object
          // storage does its own check in its handler.
          needsToken = options_.checkTokens && table == &routes_ && route.access == Access::bearer;
          if (table == &routes_) rule = route.rule;
          // Group 0 is the whole path and is skipped. An optional group that did not take part
          // gives an empty string, so later positions do not shift.
          for (size_t i = 1; i < match.size(); ++i) params.push_back(match[i].str());
          break;
        }
      }
      if (handler) break;
    }
  }
  if (!handler) {
    sendError(res, 404, "NOT_FOUND", "no route for " + req.method + " " + req.path);
    return;
  }
  // Like the service, nothing of a service route runs for a caller without a valid token.
  if (needsToken) {
    const std::string auth = req.get_header_value("Authorization");
    // "Bearer " has 7 characters, so a header of that length or less carries no token.
    if (auth.rfind("Bearer ", 0) != 0 || auth.size() <= 7) {
      sendError(res, 401, "UNAUTHORIZED", "a bearer token is required");
      return;
    }
    if (!identity().acceptsAccessToken(auth.substr(7))) {
      sendError(res, 401, "TOKEN_INVALID", "the access token is invalid or expired");
      return;
    }
  }
  // Has to come before the rule check: it may replace the id in params, and the rights must be
  // those on the original that the handler will read.
  readSnapshotAsOriginal(rule, req, params);
  if (!passesRule(rule, req, res, params)) return;
  handler(req, res, params);
  if (holdAnswer) waitForRelease();
}

void StandinServer::waitForRelease() {
  std::unique_lock lock(stopMutex_);
  // Read under the lock on entry: if it is 3, the wait ends once releaseHeld makes it 4. The wait
  // gives up stopMutex_ while it sleeps, so other requests can be held at the same time.
  const std::uint64_t released = releases_;
  ++held_;
  stopCv_.wait(lock, [&] { return stopping_.load() || releases_ != released; });
  --held_;
}

// A snapshot is a saved copy of an assessment under an id of its own: its photos, files, line
// items and the rest are the assessment's, so the read routes answer a snapshot's id as the
// original's id, within the rights on the original. Changes never reach the original this way.
void StandinServer::readSnapshotAsOriginal(const RouteRule& rule, const Request& req, Params& params) {
  if (req.method != "GET" || rule.kind != RouteRule::Kind::assessment || rule.answersSnapshots) return;
  if (rule.param < 0 || static_cast<size_t>(rule.param) >= params.size()) return;
  std::string& id = params[static_cast<size_t>(rule.param)];
  // A real record under this id comes first; only when there is none is the id looked up as a
  // snapshot.
  if (store().get(rule.collection, id)) return;
  const auto snapshot = store().get(routes::kAssessmentSnapshots, id);
  if (!snapshot) return;
  const auto original = snapshot->find("snapshotOf");
  // Without a usable original the id stays as it is; passesRule lets an unknown record through,
  // and the handler answers for it.
  if (original != snapshot->end() && original->is_string() && !original->get<std::string>().empty()) {
    id = original->get<std::string>();
  }
}

void StandinServer::serveEventStream(Response& res, const std::string& key, const std::string& initialText,
                                     std::chrono::milliseconds heartbeat) {
  // Shared by the table and both callbacks, which the library calls after the handler has
  // returned, so the stream outlives its entry in the table. The first text is queued before the
  // stream can be found, so no pushed event gets ahead of it.
  auto stream = std::make_shared<EventStream>();
  if (!initialText.empty()) stream->queue.push_back(initialText);
  {
    std::lock_guard lock(mutex_);
    streams_.emplace(key, stream);
  }
  res.status = 200;
  res.set_header("Cache-Control", "no-cache");
  res.set_chunked_content_provider(
      "text/event-stream",
      [this, stream, heartbeat](size_t, httplib::DataSink& sink) {
        std::unique_lock lock(stream->mutex);
        // Waits at most 100 ms at a time, so a due heartbeat or a client that has gone is noticed
        // even when no event arrives.
        stream->cv.wait_for(lock, std::chrono::milliseconds(100),
                            [&] { return !stream->queue.empty() || stream->closed; });
        const auto now = std::chrono::steady_clock::now();
        // Only silence brings a heartbeat, as each write resets the clock; an interval of zero
        // turns it off.
        if (heartbeat.count() > 0 && stream->queue.empty() && now - stream->lastWrite >= heartbeat) {
          stream->queue.push_back("event: heartbeat\ndata: {}\n\n");
        }
        if (!stream->queue.empty()) stream->lastWrite = now;
        while (!stream->queue.empty()) {
          const std::string chunk = std::move(stream->queue.front());
          stream->queue.pop_front();
          if (!sink.write(chunk.data(), chunk.size())) return false;
        }
        // Checked after the queue has been emptied, so events pushed before the close still go
        // out.
        if (stream->closed || stopping_) {
          sink.done();
          return true;
        }
        return sink.is_writable();
      },
      [this, key, stream](bool) {
        std::lock_guard lock(mutex_);
        // Found by the stream itself, not by key, since several clients may share a key.
        // closeStreams may have removed it already, and then nothing happens.
        for (auto it = streams_.begin(); it != streams_.end(); ++it) {
          if (it->second == stream) {
            streams_.erase(it);
            break;
          }
        }
      });
}

// Reaches only the streams open at this moment; nothing is kept for a client that connects later.
// The text goes out as given, so it must carry its own closing blank line.
void StandinServer::pushEvent(const std::string& key, const std::string& rawEventText) {
  std::lock_guard lock(mutex_);
  auto [begin, end] = streams_.equal_range(key);
  for (auto it = begin; it != end; ++it) {
    std::lock_guard streamLock(it->second->mutex);
    it->second->queue.push_back(rawEventText);
    it->second->cv.notify_all();
  }
}

// A line break inside data would end the field, so each line gets its own prefix: "a\nb" becomes
// "data: a\ndata: b\n" and a blank line that ends the event. Empty data still sends one empty data
// line.
void StandinServer::pushEvent(const std::string& key, const std::string& event, const std::string& data) {
  std::string text;
  if (!event.empty()) text += "event: " + event + "\n";
  size_t start = 0;
  while (true) {
    const size_t nl = data.find('\n', start);
    text += "data: " + data.substr(start, nl == std::string::npos ? std::string::npos : nl - start) + "\n";
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  text += "\n";
  pushEvent(key, text);
}

// The worker keeps its own reference, so a stream taken out of the table here can still write its
// remaining events and finish.
void StandinServer::closeStreams(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto [begin, end] = streams_.equal_range(key);
  for (auto it = begin; it != end; ++it) {
    std::lock_guard streamLock(it->second->mutex);
    it->second->closed = true;
    it->second->cv.notify_all();
  }
  // A closed stream is no longer open, even while its worker still writes the last chunk: a
  // client that reconnects at once finds only its new stream counted.
  streams_.erase(begin, end);
}

int StandinServer::openStreamCount(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(streams_.count(key));
}

void StandinServer::sendJson(Response& res, int status, const Json& body) { sendJsonText(res, status, body.dump()); }

void StandinServer::sendJsonText(Response& res, int status, std::string text) {
  res.status = status;
  // As set_content does, without copying the text.
  res.body = std::move(text);
  // set_header adds an entry rather than replacing one, so an earlier type must go first or the
  // answer would carry two.
  res.headers.erase("Content-Type");
  res.set_header("Content-Type", "application/json");
}

void StandinServer::sendError(Response& res, int status, const std::string& code, const std::string& message) {
  sendJson(res, status, Json{{"error", message}, {"code", code}});
}

// An empty body counts as JSON null and is returned as a value. No value means that the 400 answer
// is already written, so the handler should just return.
std::optional<Json> StandinServer::parseJsonBody(const Request& req, Response& res) {
  try {
    return parseJson(req.body.empty() ? std::string_view("null") : std::string_view(req.body));
  } catch (const Json::exception& e) {
    sendError(res, 400, "INVALID_JSON", std::string("malformed JSON body: ") + e.what());
    return std::nullopt;
  }
}

void StandinServer::log(const std::string& line) const {
  if (!options_.quiet) std::cout << line << std::endl;
}

}  // namespace standin
