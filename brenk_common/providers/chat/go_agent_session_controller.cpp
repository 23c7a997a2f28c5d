/*
 * Runs one agent chat session: it creates the session over REST, follows its event stream and
 * folds both into one published state. initSession builds the two services and opens the stream;
 * its events enter through handleEvent, while fetchAndApplyState loads whole snapshots, and
 * stateVersion keeps older content from replacing newer. The user's operations need a session in
 * the state. Coroutines check a QPointer after a wait before they touch the controller again,
 * because it may be gone by then. Two tickers poll for the worker and for changed data.
 */
#include "brenk_common/providers/chat/go_agent_session_controller.h"

#include <QPointer>
#include <QTimer>
#include <QCoroSignal>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/chat/chat_adapter_registry_provider.h"
#include "brenk_common/services/chat/agent_log_properties.h"
#include "brenk_common/services/chat/error_message_formatter.h"
#include "brenk_common/utils/next_signal.h"

namespace brenk {

namespace {

using Change = GoAgentSessionState::Change;

// Any other text, the empty one included, counts as not active.
bool isActiveSessionStatus(const QString& status) {
  return status == QStringLiteral("processing") || status == QStringLiteral("waiting") ||
         status == QStringLiteral("compacting");
}

// Compaction is reported on the session, so it overrides whatever the agent's own status says.
AgentStatus agentStatusForSessionStatus(const QString& sessionStatus, AgentStatus agentStatus) {
  return sessionStatus == QStringLiteral("compacting") ? AgentStatus::compacting : agentStatus;
}

// A missing key, a null and a value of another type all read as absent. The type test comes first
// because get would throw on a number or an object.
std::optional<QString> sessionTextField(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

// Folds the empty text into the absent one, so callers need a single test for having no value.
std::optional<QString> nonEmpty(std::optional<QString> text) {
  if (text && text->isEmpty()) return std::nullopt;
  return text;
}

// An argument as text: texts as they are, numbers and other values in their JSON form.
std::optional<QString> argumentText(const Json& arguments, const char* key) {
  // A JSON null counts as missing, which lets callers go on to their second key.
  const auto it = arguments.find(key);
  if (it == arguments.end() || it->is_null()) return std::nullopt;
  return agentjson::textForm(*it);
}

// Ids follow the position, state_msg_0, state_msg_1 and so on, as in messagesFromBuffer, so the
// entry at one index has the same id whichever way the list arrived. The entries share the moment
// of arrival as their timestamp.
QList<ChatMessage> messagesFromDiff(const Json& list) {
  QList<ChatMessage> out;
  const DateTime now = Clock::global().now().toLocal();
  int index = 0;
  for (const Json& entry : list) {
    ChatMessage message;
    message.id = QStringLiteral("state_msg_") + QString::number(index++);
    message.role = QStringLiteral("assistant");
    // An entry that is no object still becomes an empty assistant message, so the ids after it do
    // not shift.
    if (entry.is_object()) {
      if (auto role = sessionTextField(entry, "role")) message.role = *role;
      message.content = sessionTextField(entry, "content").value_or(QString());
    }
    message.timestamp = now;
    out.append(message);
  }
  return out;
}

// Here the timestamp is the snapshot's update time, not the moment it was received.
QList<ChatMessage> messagesFromBuffer(const SessionStateBuffer& buffer) {
  QList<ChatMessage> out;
  int index = 0;
  for (const ClientMessage& entry : buffer.messages) {
    out.append(ChatMessage{QStringLiteral("state_msg_") + QString::number(index++), entry.role, entry.content,
                           buffer.updatedAt});
  }
  return out;
}

// The snapshot's view of the session. With the keep-local-tool rule, a running tool that the
// snapshot does not name stays with its context; without it the snapshot's tool and status win.
Change changeFromBuffer(const SessionStateBuffer& buffer, const GoAgentSessionState& current, bool keepLocalToolRule) {
  const AgentStatus agentStatus = agentStatusForSessionStatus(buffer.status, agentStatusFromString(buffer.agentStatus));
  const std::optional<QString> bufferTool = nonEmpty(buffer.currentTool);
  // With search_knowledge running locally and no tool in the snapshot, the tool, its context and
  // the toolCalling status all stay. An empty tool name in the snapshot counts as none.
  const bool keepLocalTool = keepLocalToolRule && current.agentStatus == AgentStatus::toolCalling && current.currentTool &&
                             !current.currentTool->isEmpty() && !bufferTool;
  Change change;
  change.stateVersion = buffer.version;
  change.stateLoaded = true;
  change.messages = messagesFromBuffer(buffer);
  change.currentAgentType = buffer.agentType;
  // An unset field in a Change leaves the state as it is, so dropping a value takes its own clear
  // flag. The same pair of branches returns below for the tool, the error and the subagent fields.
  if (buffer.pendingQuestion) {
    change.pendingQuestion = buffer.pendingQuestion;
  } else {
    change.clearPendingQuestion = true;
  }
  // A busy agent status or unfinished streaming text means processing, even where the buffer's own
  // answer would be no.
  change.isProcessing =
      agentStatus != AgentStatus::idle || !buffer.streamingText.isEmpty() ? true : buffer.isProcessing();
  if (!keepLocalTool) {
    change.agentStatus = agentStatus;
    if (bufferTool) {
      change.currentTool = bufferTool;
    } else {
      change.clearCurrentTool = true;
    }
    change.clearCurrentToolContext = true;
  }
  // A snapshot without usage figures keeps the ones already held.
  if (buffer.tokenUsage) change.tokenUsage = buffer.tokenUsage;
  change.llmInputTokens = buffer.llmInputTokens;
  change.llmOutputTokens = buffer.llmOutputTokens;
  change.compactionThresholdTokens = buffer.compactionThresholdTokens;
  if (auto error = nonEmpty(buffer.error)) {
    change.error = error;
  } else {
    change.clearError = true;
  }
  change.streamingMessage = buffer.streamingText;
  change.isStreaming = !buffer.streamingText.isEmpty();
  // The snapshot brings streaming text but no parts, so those gathered from earlier events are
  // dropped rather than shown beside it.
  change.streamingParts = QList<Part>();
  change.clearStateMetadata = true;
  change.isSubagentActive = buffer.subagentActive;
  if (auto tool = nonEmpty(buffer.subagentTool)) {
    change.subagentTool = tool;
  } else {
    change.clearSubagentTool = true;
  }
  if (auto status = nonEmpty(buffer.subagentStatus)) {
    change.subagentStatus = status;
  } else {
    change.clearSubagentStatus = true;
  }
  change.autoAnswer = buffer.autoAnswer;
  if (buffer.todos) {
    change.todos = *buffer.todos;
    if (buffer.plan) {
      change.plan = buffer.plan;
    } else {
      change.clearPlan = true;
    }
  }
  if (buffer.goal) {
    change.goal = buffer.goal;
  } else {
    change.clearGoal = true;
  }
  return change;
}

// The timer lives in the coroutine's frame and so lasts as long as the wait does.
QCoro::Task<> waitFor(std::chrono::milliseconds duration) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(duration);
  co_await brenk::nextSignal(&timer, &QTimer::timeout);
}

QString inlineCode(const QString& text) { return QLatin1Char('`') + text + QLatin1Char('`'); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Helpers shared with the views.

std::optional<QString> extractToolContext(const QString& toolName, const std::optional<Json>& arguments) {
  // Gives the short text shown beside a running tool, or nothing when there are no arguments to
  // take it from.
  if (!arguments || !arguments->is_object() || arguments->empty()) return std::nullopt;
  const Json& args = *arguments;
  if (toolName == QStringLiteral("read_file_index")) {
    QStringList texts;
    if (auto name = argumentText(args, "file_name")) texts.append(*name);
    // Both spellings of the page keys are accepted, page_start before start_page. A name of
    // plan.pdf with pages 3 and 7 gives "plan.pdf, pages 3-7"; without an end page the text stops
    // after the hyphen.
    auto start = argumentText(args, "page_start");
    if (!start) start = argumentText(args, "start_page");
    if (start) {
      auto end = argumentText(args, "page_end");
      if (!end) end = argumentText(args, "end_page");
      texts.append(QStringLiteral("pages ") + *start + QLatin1Char('-') + end.value_or(QString()));
    }
    if (texts.isEmpty()) return std::nullopt;
    return texts.join(QStringLiteral(", "));
  }
  if (toolName == QStringLiteral("search_file_content") || toolName == QStringLiteral("tool_search")) {
    return argumentText(args, "query");
  }
  if (toolName == QStringLiteral("do_product_search") || toolName == QStringLiteral("do_rate_search") ||
      toolName == QStringLiteral("do_web_search") || toolName == QStringLiteral("search_knowledge")) {
    // The query key wins; search_query is read only when it is missing or null.
    if (auto query = argumentText(args, "query")) return query;
    return argumentText(args, "search_query");
  }
  // Names the first item and counts the rest: three items starting with Door give "Door (+2
  // more)", a single one just its name. A first item without a name gives no text, whatever
  // follows it.
  if (toolName == QStringLiteral("create_line_items")) {
    const auto items = args.find("items");
    if (items == args.end() || !items->is_array() || items->empty()) return std::nullopt;
    const Json& first = (*items)[0];
    if (!first.is_object()) return std::nullopt;
    auto name = argumentText(first, "name");
    if (!name) return std::nullopt;
    if (items->size() >= 2) return *name + QStringLiteral(" (+%1 more)").arg(items->size() - 1);
    return name;
  }
  if (toolName == QStringLiteral("get_line_items")) return nonEmpty(argumentText(args, "line_item_name"));
  if (toolName == QStringLiteral("skill")) {
    if (auto skill = argumentText(args, "skill_name")) return skill;
    return argumentText(args, "name");
  }
  // A tool not listed above has no context, and handleToolCall then clears the previous tool's.
  return std::nullopt;
}

PendingQuestion buildPermissionQuestion(const PermissionRequestPayload& request) {
  const Json& data = request.data;
  const auto text = [&](const char* key) { return sessionTextField(data, key).value_or(QString()); };
  // The path may come under either key; file_path is tried when path is missing or empty.
  QString path = text("path");
  if (path.isEmpty()) path = text("file_path");

  PendingQuestion question;
  question.id = request.id;
  question.header = QStringLiteral("Permission request");
  question.multiSelect = false;
  question.source = PendingQuestionSource::permission;
  // The id kept here lets handlePermissionResult recognize its own question later.
  question.permission = PermissionMeta{request.id, request.suggestedRule};
  // These labels are matched word for word in resolvePermission. A label changed here alone would
  // be sent as a denial. The third one is offered only when the request suggests a rule to
  // remember.
  QStringList options{QStringLiteral("Approve"), QStringLiteral("Deny")};
  if (!request.suggestedRule.isEmpty()) options.append(QStringLiteral("Always allow"));
  question.options = options;

  const QString& kind = request.kind;
  if (kind == QStringLiteral("bash")) {
    question.question = QStringLiteral("Run shell command?");
    QString context = QStringLiteral("**Command:** ") + inlineCode(text("command"));
    const QString cwd = text("cwd");
    if (!cwd.isEmpty()) context += QStringLiteral("\n**Directory:** ") + inlineCode(cwd);
    question.context = context;
  } else if (kind == QStringLiteral("file_write")) {
    question.question = QStringLiteral("Write file at ") + inlineCode(path) + QLatin1Char('?');
    // The preview is preferred, with the full content as the fallback; if both are empty the
    // question has no context.
    QString preview = text("preview");
    if (preview.isEmpty()) preview = text("content");
    question.context = nonEmpty(preview);
  } else if (kind == QStringLiteral("file_edit")) {
    question.question = QStringLiteral("Edit file at ") + inlineCode(path) + QLatin1Char('?');
    question.context = nonEmpty(text("preview"));
  } else if (kind == QStringLiteral("web_fetch")) {
    question.question = QStringLiteral("Fetch URL: ") + inlineCode(text("url")) + QLatin1Char('?');
  } else if (kind == QStringLiteral("skill_invoke")) {
    question.question = QStringLiteral("Invoke skill ") + inlineCode(text("skill")) + QLatin1Char('?');
    question.context = nonEmpty(text("args_preview"));
  } else {
    // An unlisted kind still gets a question that names it, so the request can be answered.
    question.question = QStringLiteral("Allow ") + kind + QStringLiteral(" operation?");
  }
  return question;
}

// ---------------------------------------------------------------------------------------------
// Construction and lifecycle.

GoAgentSessionController::GoAgentSessionController(ProviderContainer& container, QString sessionKey,
                                                   ClientFuture client, GoAgentSessionTimings timings,
                                                   std::optional<QString> baseUrl)
    : StateController<GoAgentSessionState>(GoAgentSessionState{}),
      container_(container),
      sessionKey_(std::move(sessionKey)),
      client_(std::move(client)),
      timings_(timings),
      baseUrl_(std::move(baseUrl)),
      fingerprintTicker_(timings.fingerprintPoll, [this] { spawn(pollFingerprint()); }, timings.clock),
      workerStatusTicker_(timings.workerStatusPoll, [this] { spawn(refreshWorkerStatus()); }, timings.clock) {}

// Stops the tickers and cuts the stream while the members still exist. Coroutines that are waiting
// at this time find their QPointer empty when they resume.
GoAgentSessionController::~GoAgentSessionController() { cleanup(); }

void GoAgentSessionController::updateMessages(QList<ChatMessage> messages) {
  Change change;
  change.messages = std::move(messages);
  update(change);
}

// Looked up by key on each call instead of being kept, so the registry's current entry is used.
// The result can be null, and callers test for that.
std::shared_ptr<ChatDomainAdapter> GoAgentSessionController::adapter() const {
  return container_.read(chatAdapterRegistryProvider)->lookup(sessionKey_);
}

bool GoAgentSessionController::streamConnected() const { return sseService_ && sseService_->isConnected(); }

// Without parameters, as when a session is recreated with no adapter registered, only the skill is
// filled in.
AgentSessionOptions GoAgentSessionController::sessionOptions(const std::optional<ChatSessionParams>& params,
                                                             std::optional<SkillType> skill) const {
  AgentSessionOptions options;
  options.skill = skill;
  if (params) {
    options.assessmentUid = params->assessmentUid;
    options.assessmentCategory = params->assessmentCategory;
    options.recordFileUid = params->recordFileUid;
    options.rateScope = params->rateScope;
  }
  return options;
}

// Creates the session on the first call and otherwise makes sure the existing one has a stream.
// The adapter must be registered under the session key beforehand.
QCoro::Task<> GoAgentSessionController::initSession() {
  const std::shared_ptr<ChatDomainAdapter> registered = adapter();
  if (!registered) {
    throw StateError(QStringLiteral("GoAgentSessionController: no adapter registered for \"") + sessionKey_ +
                     QStringLiteral("\". Call ChatAdapterRegistry.register() before initSession()."));
  }
  const ChatSessionParams params = registered->sessionParams();
  QPointer<GoAgentSessionController> self(this);

  // A second caller waits for the running creation instead of starting its own. It then takes the
  // path for an existing session, or tries a creation itself if the first attempt ended without
  // one.
  if (creatingSession_) {
    logInfo(QStringLiteral("initSession: Waiting for in-progress session creation..."));
    co_await qCoro(this, &GoAgentSessionController::sessionCreationEnded);
    if (!self) co_return;
  }

  if (!state().session) {
    Json properties{{"agentType", "build"}};
    if (params.assessmentUid) properties["assessmentUid"] = params.assessmentUid->toStdString();
    properties["sessionKey"] = sessionKey_.toStdString();
    logInfo(QStringLiteral("Initializing Go agent session"), properties);
    // Set before the first wait, so a call that arrives meanwhile sees it. cleanup then drops
    // services left from an earlier attempt, and the fresh state removes that attempt's error.
    creatingSession_ = true;
    cleanup();
    setState(GoAgentSessionState{});

    std::exception_ptr failure;
    try {
      std::shared_ptr<HttpClientWrapper> http = co_await client_();
      if (!self) co_return;
      restService_ = std::make_shared<GoAgentRestService>(http, baseUrl_);
      sseService_ = std::make_unique<GoAgentSseService>(http, timings_.stream);
      Change creating;
      creating.isProcessing = true;
      creating.agentStatus = AgentStatus::sending;
      creating.phase = GoAgentSessionPhase::creatingSession;
      update(creating);

      // The local copy keeps the service alive through the wait, even if cleanup resets the member
      // meanwhile. The other operations copy it for the same reason.
      const std::shared_ptr<GoAgentRestService> rest = restService_;
      const AgentSession session = co_await rest->createSession(params.agentType, std::nullopt, sessionOptions(params));
      if (!self) co_return;
      Change created;
      created.session = session;
      created.workerConnected = session.workerConnected;
      created.phase = GoAgentSessionPhase::sessionCreated;
      created.isProcessing = false;
      update(created);
      logInfo(QStringLiteral("Session created"),
              agentLogProperties({{"sessionId", session.sessionId},
                                  {"skill", session.skill ? toWire(*session.skill) : QStringLiteral("none")},
                                  {"messageCount", QString::number(session.messageCount)}}));
      // A new session can already hold messages on the server. They are loaded before the stream
      // opens, so the history is in place when events start to arrive.
      if (session.messageCount > 0) {
        logInfo(QStringLiteral("Loading existing worker state"));
        co_await fetchAndApplyState(true);
        if (!self) co_return;
      }
      co_await connectSse();
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) co_return;
    // Cleared before the signal goes out, so a resumed waiter does not find the creation still
    // marked as running. The signal is sent on failure too, ahead of the rethrow; otherwise
    // waiters would hang.
    creatingSession_ = false;
    if (failure) {
      const QString text = errorText(failure);
      logError(QStringLiteral("Failed to initialize session"), agentLogProperties({{"error", text}}));
      Change failed;
      failed.isProcessing = false;
      failed.error = text;
      update(failed);
      emit sessionCreationEnded();
      std::rethrow_exception(failure);
    }
    emit sessionCreationEnded();
    co_return;
  }

  logInfo(QStringLiteral("Session exists for ") + sessionKey_ + QStringLiteral(", checking connection..."));
  // An open stream needs nothing more, and without a stream service there is nothing to reopen.
  if (streamConnected() || !sseService_) co_return;
  // The session and its state are fetched again only while no messages are held. A failure here is
  // logged and the stream is still tried, with the state as it was.
  if (restService_ && state().messages.isEmpty()) {
    try {
      const std::shared_ptr<GoAgentRestService> rest = restService_;
      const AgentSession fetched = co_await rest->getSession(state().session->sessionId);
      if (!self) co_return;
      Change synced;
      synced.session = fetched;
      synced.workerConnected = fetched.workerConnected;
      if (auto phase = phaseForCurrentTransport(fetched.workerConnected)) synced.phase = *phase;
      update(synced);
      co_await fetchAndApplyState(true);
    } catch (...) {
      if (!self) co_return;
      logWarning(QStringLiteral("Failed to sync session data, continuing with cached state"),
                 agentLogProperties({{"error", errorText(std::current_exception())}}));
    }
    if (!self) co_return;
  }
  try {
    // Unlike a failure during creation, a failed reconnect is logged and not thrown, so the caller
    // returns normally with the session kept.
    co_await connectSse();
  } catch (...) {
    if (!self) co_return;
    logWarning(QStringLiteral("Failed to reconnect SSE, will retry later"),
               agentLogProperties({{"error", errorText(std::current_exception())}}));
  }
}

// Lets a connection error reach the caller, where initSession would log it for an existing
// session.
QCoro::Task<> GoAgentSessionController::reconnect() {
  if (!state().session) throw StateError(QStringLiteral("No session to reconnect to."));
  co_await connectSse();
}

// Gives no phase while the stream is down, so the caller leaves the phase alone. It also ends the
// worker poll once a worker is there.
std::optional<GoAgentSessionPhase> GoAgentSessionController::phaseForCurrentTransport(bool workerConnected) {
  if (!streamConnected()) return std::nullopt;
  if (workerConnected) {
    stopWorkerStatusPoll();
    return GoAgentSessionPhase::ready;
  }
  return GoAgentSessionPhase::streamConnected;
}

// Without this, a second connectSse would leave the old connections in place and each event would
// be handled twice.
void GoAgentSessionController::cancelSubscriptions() {
  QObject::disconnect(eventSubscription_);
  QObject::disconnect(statusSubscription_);
  eventSubscription_ = {};
  statusSubscription_ = {};
}

QCoro::Task<> GoAgentSessionController::connectSse() {
  if (!sseService_ || !restService_ || !state().session) co_return;
  cancelSubscriptions();
  // The service can be scheduled for deletion by cleanup during the waits below, so it is held by
  // a guarded pointer.
  QPointer<GoAgentSseService> sse(sseService_.get());
  // Connected before the stream is opened, so the first status change and the first events are not
  // missed.
  eventSubscription_ = connect(sse.data(), &GoAgentSseService::eventReceived, this,
                               [this](const GoAgentEvent& event) { handleEvent(event); });
  statusSubscription_ = connect(sse.data(), &GoAgentSseService::statusChanged, this,
                                [this](SseConnectionStatus status) { handleConnectionStatus(status); });
  const std::shared_ptr<GoAgentRestService> rest = restService_;
  const AgentSession oldSession = *state().session;
  const QString url = rest->getStreamUrl(oldSession.sessionId);
  Change connecting;
  connecting.phase = GoAgentSessionPhase::connectingStream;
  update(connecting);

  QPointer<GoAgentSessionController> self(this);
  // A catch block cannot contain co_await, so the exception is carried out of it before a new
  // session is requested.
  std::exception_ptr failure;
  try {
    co_await sse->connect(url);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !failure) co_return;
  // A 404 is recognized by the error's text and answered with a new session; any other failure
  // goes to the caller unchanged.
  if (!errorText(failure).contains(QStringLiteral("404"))) std::rethrow_exception(failure);

  logWarning(QStringLiteral("SSE connection failed with 404, recreating session"));
  std::exception_ptr recreateFailure;
  try {
    const std::shared_ptr<ChatDomainAdapter> registered = adapter();
    std::optional<ChatSessionParams> params;
    if (registered) params = registered->sessionParams();
    // The adapter's current parameters decide the new session when there is one, with the old
    // session's agent type as the fallback. The skill always comes from the old session.
    const AgentType agentType = params ? params->agentType : oldSession.agentType;
    const AgentSession session =
        co_await rest->createSession(agentType, std::nullopt, sessionOptions(params, oldSession.skill));
    if (!self) co_return;
    Change recreated;
    recreated.session = session;
    recreated.workerConnected = session.workerConnected;
    recreated.phase = GoAgentSessionPhase::sessionCreated;
    update(recreated);
    logInfo(QStringLiteral("Session recreated successfully"), agentLogProperties({{"sessionId", session.sessionId}}));
    if (!sse) co_return;
    // The subscriptions made above still hold, since it is the same service object with a new
    // address. This is the one retry: a second failure is thrown, also when it is another 404.
    co_await sse->connect(rest->getStreamUrl(session.sessionId));
  } catch (...) {
    recreateFailure = std::current_exception();
  }
  if (!self || !recreateFailure) co_return;
  logError(QStringLiteral("Failed to recreate session"), agentLogProperties({{"error", errorText(recreateFailure)}}));
  std::rethrow_exception(recreateFailure);
}

// Maps the transport's status to the phase shown to the user and keeps the worker poll in step
// with it, since that poll makes sense only on an open stream.
void GoAgentSessionController::handleConnectionStatus(SseConnectionStatus status) {
  Change change;
  change.connectionStatus = status;
  change.isConnected = status == SseConnectionStatus::connected;
  switch (status) {
    case SseConnectionStatus::disconnected:
      change.phase = GoAgentSessionPhase::disconnected;
      stopWorkerStatusPoll();
      break;
    case SseConnectionStatus::connecting:
      change.phase = GoAgentSessionPhase::connectingStream;
      break;
    case SseConnectionStatus::connected:
      // An open stream alone is not ready: without a worker the phase stays at streamConnected,
      // and the poll looks for one.
      if (state().workerConnected) {
        change.phase = GoAgentSessionPhase::ready;
        stopWorkerStatusPoll();
      } else {
        change.phase = GoAgentSessionPhase::streamConnected;
        startWorkerStatusPoll();
      }
      change.clearError = true;
      break;
    case SseConnectionStatus::reconnecting:
      change.phase = GoAgentSessionPhase::reconnecting;
      stopWorkerStatusPoll();
      break;
  }
  update(change);
  // A reconnecting stream keeps the fingerprint poll running, so changes made by the agent are
  // still noticed during a short break.
  if (status == SseConnectionStatus::disconnected) stopFingerprintPoll();
}

void GoAgentSessionController::startWorkerStatusPoll() {
  // Returning early keeps the failure count, which a repeated connected event would otherwise set
  // back to zero.
  if (workerStatusTicker_.isActive()) return;
  workerStatusFailures_ = 0;
  workerStatusTicker_.start();
}

void GoAgentSessionController::stopWorkerStatusPoll() {
  workerStatusTicker_.stop();
  workerStatusFailures_ = 0;
}

// Runs on each tick of the worker poll, and once from sendMessage when no worker is known.
QCoro::Task<> GoAgentSessionController::refreshWorkerStatus() {
  if (!restService_ || !state().session) co_return;
  // The ticker ends itself here once the stream is gone or a worker has been found in some other
  // way.
  if (!streamConnected() || state().workerConnected) {
    stopWorkerStatusPoll();
    co_return;
  }
  QPointer<GoAgentSessionController> self(this);
  const std::shared_ptr<GoAgentRestService> rest = restService_;
  std::optional<AgentSession> fetched;
  try {
    fetched = co_await rest->getSession(state().session->sessionId);
  } catch (...) {
    if (!self) co_return;
    // A failed request counts neither for nor against the worker; state and counter stay and the
    // next tick tries again.
    logWarning(QStringLiteral("Failed to refresh worker status: ") + errorText(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  Change change;
  change.session = *fetched;
  if (fetched->workerConnected) {
    workerStatusFailures_ = 0;
    change.workerConnected = true;
    change.phase = GoAgentSessionPhase::ready;
    update(change);
    stopWorkerStatusPoll();
    co_return;
  }
  // Counts answers without a worker. For a session that needs its own, answers one to four keep
  // streamConnected and the fifth gives workerOffline. The poll goes on after that, so a worker
  // that appears later still leads to ready.
  ++workerStatusFailures_;
  change.workerConnected = false;
  change.phase = fetched->requiresOwnWorker() && workerStatusFailures_ >= 5 ? GoAgentSessionPhase::workerOffline
                                                                             : GoAgentSessionPhase::streamConnected;
  update(change);
}

void GoAgentSessionController::startFingerprintPoll() {
  if (fingerprintTicker_.isActive()) return;
  const std::shared_ptr<ChatDomainAdapter> registered = adapter();
  // An adapter without a fingerprint function has nothing to compare, so the ticker is not started
  // for it.
  if (!registered || !registered->fingerprint()) return;
  fingerprintTicker_.start();
}

void GoAgentSessionController::stopFingerprintPoll() {
  fingerprintTicker_.stop();
  // Forgetting the last value makes the first poll after a restart a new baseline instead of a
  // reported change.
  lastFingerprint_.reset();
}

QCoro::Task<> GoAgentSessionController::pollFingerprint() {
  // The ticker keeps running after the agent has finished; its ticks just do nothing until work
  // starts again.
  if (!state().isProcessing) co_return;
  const std::shared_ptr<ChatDomainAdapter> registered = adapter();
  if (!registered) co_return;
  // Held in this frame through the wait, because a coroutine made from a lambda reads its captures
  // from the function object.
  const std::optional<ChatFingerprintFunction> compute = registered->fingerprint();
  if (!compute) co_return;
  QPointer<GoAgentSessionController> self(this);
  try {
    const ChatFingerprint next = co_await (*compute)(container_);
    if (!self) co_return;
    // The first value is only remembered. With the readings A, A, B the refresh comes at the
    // third.
    if (lastFingerprint_ && *lastFingerprint_ != next) {
      logInfo(QStringLiteral("Fingerprint changed, triggering refresh"),
              agentLogProperties({{"sessionKey", sessionKey_}, {"prev", lastFingerprint_->text()}, {"next", next.text()}}));
      registered->onFingerprintChanged(container_);
    }
    lastFingerprint_ = next;
  } catch (...) {
    if (!self) co_return;
    logError(QStringLiteral("Fingerprint poll failed: ") + errorText(std::current_exception()));
  }
}

// Drops the services but not the published state, which initSession resets itself.
void GoAgentSessionController::cleanup() {
  // Events are accepted by rising id, so a new stream that counts from 1 would be ignored if the
  // old number stayed.
  lastEventId_ = 0;
  stopFingerprintPoll();
  stopWorkerStatusPoll();
  // Cut before the service is disconnected, so a status it reports while closing no longer reaches
  // this controller.
  cancelSubscriptions();
  if (sseService_) {
    sseService_->disconnect();
    // The stream client may still be inside one of its own steps: let it end on a later turn.
    sseService_.release()->deleteLater();
  }
  restService_.reset();
}

// ---------------------------------------------------------------------------------------------
// Event application.

void GoAgentSessionController::handleEvent(const GoAgentEvent& event) {
  // Drops repeats: after id 5, another 5 or a 4 is ignored. Events with an id of 0 or less carry
  // no order and are always applied.
  if (event.eventId > 0) {
    if (event.eventId <= lastEventId_) return;
    lastEventId_ = event.eventId;
  }
  switch (event.type) {
    case GoAgentEventType::connected:
      applyConnected(event);
      break;
    case GoAgentEventType::part:
      handlePart(event.part);
      break;
    case GoAgentEventType::thinking: {
      Change change;
      change.isProcessing = true;
      change.agentStatus = AgentStatus::reasoning;
      update(change);
      break;
    }
    case GoAgentEventType::toolCall:
      handleToolCall(event.toolCall);
      break;
    case GoAgentEventType::toolResult:
      handleToolResult(event.toolResult);
      break;
    case GoAgentEventType::clearChat:
      resetConversation();
      break;
    case GoAgentEventType::stateChanged:
      // An event with a diff is applied on the spot; one without it only announces a version, and
      // the snapshot is fetched if that is newer. A diff without a version counts as 0, which does
      // not beat a held version of 0 or more.
      if (event.stateDiff) {
        applyStateDiff(*event.stateDiff, event.stateVersion.value_or(0));
      } else {
        spawn(fetchAndApplyState(false, event.stateVersion));
      }
      break;
    case GoAgentEventType::statusChanged:
      handleStatusChanged(event.newStatus);
      break;
    case GoAgentEventType::suggestions:
      if (event.suggestions) {
        Change change;
        change.suggestions = *event.suggestions;
        update(change);
      }
      break;
    case GoAgentEventType::permissionRequest:
      handlePermissionRequest(event.permission);
      break;
    case GoAgentEventType::permissionResult:
      handlePermissionResult(event.permissionResult);
      break;
    case GoAgentEventType::messageQueued:
      handleMessageQueued(event.queued);
      break;
    // Either way the message is no longer waiting, so both remove it from the queue.
    case GoAgentEventType::messageDispatched:
    case GoAgentEventType::messageDequeued:
      handleMessageRemoved(event.queued ? std::optional<QString>(event.queued->id) : std::nullopt);
      break;
    case GoAgentEventType::complete:
      handleComplete(event.finishReason);
      break;
    case GoAgentEventType::error:
      handleError(event.error);
      break;
    // Changes nothing but the time of the last sign of life.
    case GoAgentEventType::heartbeat: {
      Change change;
      change.lastSseEventTime = Clock::global().now().toLocal();
      update(change);
      break;
    }
    // The worker is counted as gone along with the stream, so sendMessage asks for it again before
    // sending.
    case GoAgentEventType::close: {
      Change change;
      change.isConnected = false;
      change.workerConnected = false;
      change.phase = GoAgentSessionPhase::disconnected;
      change.isProcessing = false;
      update(change);
      break;
    }
    // These leave the state alone. Questions and streaming text reach it through the snapshots and
    // diffs instead.
    case GoAgentEventType::token:
    case GoAgentEventType::userMessage:
    case GoAgentEventType::question:
    case GoAgentEventType::questionAnswered:
    case GoAgentEventType::questionTimeout:
    case GoAgentEventType::stateUpdate:
      break;
  }
}

void GoAgentSessionController::applyConnected(const GoAgentEvent& event) {
  // An event that does not mention the worker keeps what is already known about it.
  const bool worker = event.workerConnected.value_or(state().workerConnected);
  Change change;
  change.isConnected = true;
  change.workerConnected = worker;
  change.phase = worker ? GoAgentSessionPhase::ready : GoAgentSessionPhase::streamConnected;
  change.connectionStatus = SseConnectionStatus::connected;
  change.clearError = true;
  if (event.agentType) change.currentAgentType = toWire(*event.agentType);
  if (event.tokenUsage) change.tokenUsage = *event.tokenUsage;
  change.llmInputTokens = event.llmInputTokens;
  change.llmOutputTokens = event.llmOutputTokens;
  change.compactionThresholdTokens = event.compactionThresholdTokens;
  update(change);
  if (worker) {
    stopWorkerStatusPoll();
  } else {
    startWorkerStatusPoll();
  }
  // handleEvent has just stored this event's own id. Setting it back to 0 lets the stream's
  // following events in, even if their numbers start low again.
  lastEventId_ = 0;
  // Forced, so that the snapshot is taken even when its version is not higher; it makes up for
  // whatever passed while no stream was open.
  spawn(fetchAndApplyState(true));
}

// A part with a known id replaces the earlier one in its place, so a growing text or tool part
// keeps its position; a new id goes to the end.
void GoAgentSessionController::handlePart(const std::optional<Part>& part) {
  if (!part) return;
  QList<Part> parts = state().streamingParts;
  bool replaced = false;
  for (Part& existing : parts) {
    if (existing.id == part->id) {
      existing = *part;
      replaced = true;
      break;
    }
  }
  if (!replaced) parts.append(*part);
  Change change;
  change.streamingParts = std::move(parts);
  if (part->type == PartType::tool && part->tool) change.currentTool = part->tool->name;
  update(change);
}

void GoAgentSessionController::handleToolCall(const std::optional<ToolPartData>& call) {
  if (!call) return;
  const std::optional<QString> context = nonEmpty(extractToolContext(call->name, call->arguments));
  Change change;
  change.currentTool = call->name;
  // The context is cleared when the new tool has none, or the previous tool's would be shown
  // beside it.
  if (context) {
    change.currentToolContext = context;
  } else {
    change.clearCurrentToolContext = true;
  }
  change.isProcessing = true;
  // Together with the tool name this is what lets a snapshot or diff without a tool leave the
  // running one in place.
  change.agentStatus = AgentStatus::toolCalling;
  update(change);
}

void GoAgentSessionController::handleToolResult(const std::optional<Json>& result) {
  std::optional<QString> name;
  if (result && result->is_object()) name = nonEmpty(sessionTextField(*result, "name"));
  // Taken from the state before the update below clears it. A result without a name is credited to
  // the tool that was running.
  if (!name) name = nonEmpty(state().currentTool);
  Change change;
  // The status stays at toolCalling, but without a tool name the next snapshot or diff is free to
  // replace it.
  change.clearCurrentTool = true;
  change.clearCurrentToolContext = true;
  update(change);
  if (!name) return;
  const std::shared_ptr<ChatDomainAdapter> registered = adapter();
  if (!registered) return;
  registered->onToolCompleted(container_, *name);
  // The adapter has just been told about the tool's work, so the next poll starts from a new
  // baseline and does not report the same change a second time.
  lastFingerprint_.reset();
}

// Empties the conversation but keeps the session, the connection, the worker flag and the queued
// messages.
void GoAgentSessionController::resetConversation() {
  Change change;
  change.messages = QList<ChatMessage>();
  change.isProcessing = false;
  change.streamingMessage = QString();
  change.isStreaming = false;
  change.streamingParts = QList<Part>();
  // With version 0 and nothing loaded, the next snapshot is accepted whatever its version, and so
  // is a diff from version 1 on.
  change.stateVersion = 0;
  change.stateLoaded = false;
  change.clearPendingQuestion = true;
  change.clearCurrentTool = true;
  change.clearCurrentToolContext = true;
  change.clearError = true;
  change.clearStateMetadata = true;
  change.clearSubagentTool = true;
  change.clearSubagentStatus = true;
  change.isSubagentActive = false;
  update(change);
}

// A missing, empty or unknown status changes nothing.
void GoAgentSessionController::handleStatusChanged(const std::optional<QString>& status) {
  if (!status || status->isEmpty()) return;
  Change change;
  if (*status == QStringLiteral("compacting")) {
    change.isProcessing = true;
    change.agentStatus = AgentStatus::compacting;
    change.clearCurrentTool = true;
    change.clearCurrentToolContext = true;
  } else if (*status == QStringLiteral("idle")) {
    change.isProcessing = false;
    change.agentStatus = AgentStatus::idle;
    change.clearCurrentTool = true;
    change.clearCurrentToolContext = true;
  } else if (*status == QStringLiteral("processing") || *status == QStringLiteral("waiting")) {
    change.isProcessing = true;
    // The session status is coarser than the agent's own, so thinking is set only over idle or
    // compacting. A status such as toolCalling or reasoning is kept.
    if (state().agentStatus == AgentStatus::compacting || state().agentStatus == AgentStatus::idle) {
      change.agentStatus = AgentStatus::thinking;
    }
  } else {
    return;
  }
  update(change);
}

void GoAgentSessionController::handleMessageQueued(const std::optional<QueuedMessageData>& message) {
  if (!message || message->id.isEmpty()) return;
  // The same message can also be added from the reply in sendMessage, so its id is checked first
  // and whichever comes second is dropped.
  for (const QueuedMessageData& queued : state().queuedMessages) {
    if (queued.id == message->id) return;
  }
  QList<QueuedMessageData> queue = state().queuedMessages;
  queue.append(*message);
  Change change;
  change.queuedMessages = std::move(queue);
  update(change);
  logInfo(QStringLiteral("Message queued via SSE at position ") + QString::number(message->position),
          agentLogProperties({{"queueId", message->id}}));
}

// Called for stream events and after a deletion the user asked for, so one message may be removed
// twice.
void GoAgentSessionController::handleMessageRemoved(const std::optional<QString>& queueId) {
  if (!queueId || queueId->isEmpty()) return;
  QList<QueuedMessageData> queue;
  for (const QueuedMessageData& queued : state().queuedMessages) {
    if (queued.id != *queueId) queue.append(queued);
  }
  // An unchanged length means the id was not in the queue, and nothing is published.
  if (queue.size() == state().queuedMessages.size()) return;
  Change change;
  change.queuedMessages = std::move(queue);
  update(change);
  logInfo(QStringLiteral("Queued message removed"), agentLogProperties({{"queueId", *queueId}}));
}

// Ends the streaming display without adding the answer to the messages; the list itself comes with
// snapshots and diffs.
void GoAgentSessionController::handleComplete(const std::optional<QString>& finishReason) {
  Change change;
  change.isStreaming = false;
  change.streamingMessage = QString();
  change.streamingParts = QList<Part>();
  change.isProcessing = false;
  change.clearCurrentTool = true;
  change.clearCurrentToolContext = true;
  // An absent reason compares as unequal. After the orchestrator has finished, the agent type
  // returns to build, and sendMessage passes that type with the next message.
  if (finishReason == QStringLiteral("orchestrator_complete")) {
    change.currentAgentType = QStringLiteral("build");
    logInfo(QStringLiteral("Orchestrator completed, switching to build mode"));
  } else {
    logInfo(QStringLiteral("Agent response complete"),
            agentLogProperties({{"finishReason", finishReason.value_or(QStringLiteral("unknown"))}}));
  }
  update(change);
}

void GoAgentSessionController::handleError(const std::optional<QString>& error) {
  logError(QStringLiteral("Agent error"), agentLogProperties({{"error", error.value_or(QStringLiteral("unknown"))}}));
  Change change;
  // An error event without a text still ends the streaming, but leaves the error field as it was
  // and adds no message to the chat.
  if (error) change.error = *error;
  change.isStreaming = false;
  change.streamingMessage = QString();
  change.streamingParts = QList<Part>();
  change.isProcessing = false;
  update(change);
  if (error) addSystemMessage(QStringLiteral("Error: ") + *error);
}

void GoAgentSessionController::handlePermissionRequest(const std::optional<PermissionRequestPayload>& request) {
  if (!request) {
    logWarning(QStringLiteral("permission_request event missing payload"));
    return;
  }
  Change change;
  // Permission requests use the same slot as the agent's questions and replace whatever is there;
  // the source field tells them apart.
  change.pendingQuestion = buildPermissionQuestion(*request);
  update(change);
  logInfo(QStringLiteral("Permission request received"),
          agentLogProperties({{"permissionId", request->id}, {"kind", request->kind}}));
}

void GoAgentSessionController::handlePermissionResult(const std::optional<PermissionResultPayload>& result) {
  if (!result) return;
  const std::optional<PendingQuestion>& question = state().pendingQuestion;
  // Only the question for this very permission is removed. A result that arrives late leaves a
  // newer request or an ordinary question standing.
  if (!question || question->source != PendingQuestionSource::permission || !question->permission ||
      question->permission->permissionId != result->id) {
    return;
  }
  Change change;
  change.clearPendingQuestion = true;
  update(change);
}

void GoAgentSessionController::applyStateDiff(const Json& diff, qint64 version) {
  // With version 7 held, a diff of 7 or 6 is dropped and 8 is applied. A jump to 9 is applied as
  // well.
  if (version <= state().stateVersion) return;
  const GoAgentSessionState& current = state();
  // A missing streaming text reads as empty and so ends the streaming display.
  const QString streamingText = sessionTextField(diff, "streaming_text").value_or(QString());
  const QString sessionStatus = sessionTextField(diff, "status").value_or(QString());
  const AgentStatus reported = agentStatusFromString(sessionTextField(diff, "agent_status"));
  const AgentStatus agentStatus = agentStatusForSessionStatus(sessionStatus, reported);
  const bool active = isActiveSessionStatus(sessionStatus);
  const std::optional<QString> diffTool = nonEmpty(sessionTextField(diff, "current_tool"));

  Change change;
  // The same rule as for snapshots: a tool running locally is not wiped by a diff that names none.
  const bool keepLocalTool =
      current.agentStatus == AgentStatus::toolCalling && current.currentTool && !current.currentTool->isEmpty() && !diffTool;
  if (!keepLocalTool) {
    change.agentStatus = agentStatus;
    if (diffTool) {
      change.currentTool = diffTool;
    } else {
      change.clearCurrentTool = true;
    }
  }
  const auto messages = diff.find("messages");
  // The list is replaced as a whole when the diff brings one, and kept when it does not.
  if (messages != diff.end() && messages->is_array()) change.messages = messagesFromDiff(*messages);
  change.streamingMessage = streamingText;
  change.isStreaming = !streamingText.isEmpty();
  if (auto agentType = sessionTextField(diff, "agent_type")) change.currentAgentType = *agentType;
  // Absence has a meaning here: a diff without a question object removes the held question.
  const auto question = diff.find("pending_question");
  if (question != diff.end() && question->is_object()) {
    change.pendingQuestion = PendingQuestion::fromJson(*question);
  } else {
    change.clearPendingQuestion = true;
  }
  // Any one of the three signs is enough, so a status that lags behind does not end the processing
  // early.
  change.isProcessing = active || agentStatus != AgentStatus::idle || !streamingText.isEmpty();

  const auto usageIt = diff.find("token_usage");
  const std::optional<QMap<QString, qint64>> usage =
      usageIt != diff.end() ? agentjson::integerEntries(&*usageIt) : std::nullopt;
  if (usage) change.tokenUsage = usage;
  // The count's own field comes first, then its entry in the usage map: without llm_input_tokens,
  // a last_input_tokens of 1200 gives 1200. With neither, the result is empty.
  const auto tokenCount = [&](const char* key, const char* usageKey) -> std::optional<qint64> {
    const auto it = diff.find(key);
    if (it != diff.end()) {
      if (auto value = intFromJson(*it)) return value;
    }
    if (usage && usage->contains(QLatin1String(usageKey))) return usage->value(QLatin1String(usageKey));
    return std::nullopt;
  };
  change.llmInputTokens = tokenCount("llm_input_tokens", "last_input_tokens");
  change.llmOutputTokens = tokenCount("llm_output_tokens", "last_output_tokens");
  if (const auto it = diff.find("compaction_threshold_tokens"); it != diff.end()) {
    change.compactionThresholdTokens = intFromJson(*it);
  }
  if (auto error = nonEmpty(sessionTextField(diff, "error"))) {
    change.error = error;
  } else {
    change.clearError = true;
  }
  const auto subagent = diff.find("subagent_active");
  // Anything but a boolean true, a missing field included, means that no subagent is active.
  change.isSubagentActive = subagent != diff.end() && subagent->is_boolean() && subagent->get<bool>();
  if (auto tool = nonEmpty(sessionTextField(diff, "subagent_tool"))) {
    change.subagentTool = tool;
  } else {
    change.clearSubagentTool = true;
  }
  if (auto status = nonEmpty(sessionTextField(diff, "subagent_status"))) {
    change.subagentStatus = status;
  } else {
    change.clearSubagentStatus = true;
  }
  const auto metadata = diff.find("state_metadata");
  if (metadata != diff.end() && metadata->is_object()) {
    change.stateMetadata = *metadata;
  } else {
    change.clearStateMetadata = true;
  }
  // Left alone unless the diff holds a real boolean, so a diff silent about it does not undo the
  // user's toggle.
  if (const auto it = diff.find("auto_answer"); it != diff.end() && it->is_boolean()) change.autoAnswer = it->get<bool>();
  if (const auto todos = diff.find("todos"); todos != diff.end()) {
    QList<GoAgentTodoItem> items;
    if (todos->is_array()) {
      for (const Json& entry : *todos) {
        if (entry.is_object()) items.append(GoAgentTodoItem::fromJson(entry));
      }
    }
    change.todos = std::move(items);
    const auto plan = diff.find("plan");
    if (plan != diff.end() && plan->is_object()) {
      change.plan = GoAgentPlanSummary::fromJson(*plan);
    } else {
      change.clearPlan = true;
    }
  }
  // A missing goal is kept, while a null removes it; in a snapshot, absence already removes it.
  if (const auto goal = diff.find("goal"); goal != diff.end()) {
    if (goal->is_object()) {
      change.goal = GoAgentGoalSummary::fromJson(*goal);
    } else {
      change.clearGoal = true;
    }
  }
  // Published in the same update as the content, so a listener never sees new content under an old
  // version.
  change.stateVersion = version;
  change.stateLoaded = true;
  update(change);
}

// Loads the whole snapshot. A failed request is logged and not thrown, so callers go on with the
// state they have.
QCoro::Task<> GoAgentSessionController::fetchAndApplyState(bool force, std::optional<qint64> serverVersion) {
  if (!restService_ || !state().session) co_return;
  // With version 7 held, an announced 7 is skipped, while 8 or no version at all leads to a
  // request. A forced call or a state never loaded always asks.
  if (!(force || !state().stateLoaded || !serverVersion || *serverVersion > state().stateVersion)) co_return;
  QPointer<GoAgentSessionController> self(this);
  const std::shared_ptr<GoAgentRestService> rest = restService_;
  std::optional<SessionStateBuffer> fetched;
  try {
    fetched = co_await rest->getState(state().session->sessionId);
  } catch (...) {
    if (!self) co_return;
    logWarning(QStringLiteral("Failed to fetch state buffer: ") + errorText(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  const SessionStateBuffer& buffer = *fetched;
  const GoAgentSessionState& current = state();
  // Checked again after the wait, because diffs may have arrived meanwhile: if they raised the
  // held version to 9, a snapshot of 8 is dropped. A forced call skips this check.
  if (!force && current.stateLoaded && buffer.version <= current.stateVersion) co_return;

  update(changeFromBuffer(buffer, current, true));
}

// ---------------------------------------------------------------------------------------------
// Operations.

QCoro::Task<> GoAgentSessionController::sendMessage(QString content, QList<ChatAttachment> attachments,
                                                    std::optional<Json> metadata) {
  // Requires a session, a worker and an open stream, in that order, and makes one attempt to get
  // each of the last two before it throws.
  if (!state().session) throw StateError(QStringLiteral("Session not ready. Call initSession first."));
  QPointer<GoAgentSessionController> self(this);
  // Asks the server directly instead of waiting for the next tick of the poll.
  if (!state().workerConnected) {
    co_await refreshWorkerStatus();
    if (!self) co_return;
    if (!state().workerConnected) {
      throw StateError(QStringLiteral("Session connected, but no worker is available yet."));
    }
  }
  if (!streamConnected() && sseService_) {
    logInfo(QStringLiteral("SSE disconnected, attempting reconnect before send..."));
    co_await connectSse();
    if (!self) co_return;
    // Gives the stream a moment to report itself as connected before that is tested.
    co_await waitFor(timings_.reconnectSettle);
    if (!self) co_return;
    if (!streamConnected()) throw StateError(QStringLiteral("Failed to reconnect SSE. Cannot send message."));
  }
  Json logProperties{{"contentLength", QString::number(content.size()).toStdString()}};
  if (!attachments.isEmpty()) logProperties["attachmentCount"] = QString::number(attachments.size()).toStdString();
  logInfo(QStringLiteral("Sending message to agent"), logProperties);

  Change starting;
  starting.clearError = true;
  // A message sent while the agent is busy leaves its status alone, since the server may only
  // queue it; the fingerprint poll is started only for new work.
  const bool startsWork = !state().isProcessing;
  if (startsWork) {
    starting.isProcessing = true;
    starting.agentStatus = AgentStatus::sending;
  }
  update(starting);
  if (startsWork) startFingerprintPoll();

  std::exception_ptr failure;
  try {
    std::optional<Json> sent = metadata;
    // Metadata from the caller wins; the adapter is asked only when there is none.
    if (!sent) {
      if (const std::shared_ptr<ChatDomainAdapter> registered = adapter()) {
        ChatMessageDraft draft;
        for (const ChatAttachment& attachment : attachments) draft.attachmentUids.append(attachment.uid);
        sent = registered->buildMessageMetadata(container_, draft);
      }
    }
    // An empty object is treated like no metadata at all.
    if (sent && sent->is_object() && sent->empty()) sent.reset();
    // Read after the waits above, during which cleanup may have dropped the service.
    const std::shared_ptr<GoAgentRestService> rest = restService_;
    if (!rest) throw StateError(QStringLiteral("Session not ready. Call initSession first."));
    const QueueMessageResult reply = co_await rest->sendMessage(state().session->sessionId, content,
                                                                agentTypeFromString(state().currentAgentType), sent);
    if (!self) co_return;
    // The event for the same message can overtake this reply, so the queue is searched before the
    // message is added.
    if (reply.isQueued() && reply.queueId && !reply.queueId->isEmpty()) {
      bool held = false;
      for (const QueuedMessageData& queued : state().queuedMessages) held = held || queued.id == *reply.queueId;
      if (!held) {
        QList<QueuedMessageData> queue = state().queuedMessages;
        queue.append(QueuedMessageData{*reply.queueId, content, reply.position});
        Change queuedChange;
        queuedChange.queuedMessages = std::move(queue);
        update(queuedChange);
        logInfo(QStringLiteral("Message queued at position ") + QString::number(reply.position),
                agentLogProperties({{"queueId", *reply.queueId}}));
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || !self) co_return;
  const QString text = errorText(failure);
  logError(QStringLiteral("Failed to send message"), agentLogProperties({{"error", text}}));
  // The chat shows the formatted text, while the error field and the rethrown exception keep the
  // original.
  addSystemMessage(ErrorMessageFormatter::format(text));
  Change failed;
  failed.isProcessing = false;
  failed.error = text;
  update(failed);
  std::rethrow_exception(failure);
}

// The id is taken by value, because the coroutine can outlive the text its caller passed.
QCoro::Task<> GoAgentSessionController::removeQueuedMessage(QString queueId) {
  if (!state().session || !restService_) co_return;
  QPointer<GoAgentSessionController> self(this);
  const std::shared_ptr<GoAgentRestService> rest = restService_;
  try {
    co_await rest->deleteQueuedMessage(state().session->sessionId, queueId);
  } catch (...) {
    if (!self) co_return;
    // The entry leaves the local queue only after the server has deleted it; on failure it stays,
    // and the caller gets no exception.
    logError(QStringLiteral("Failed to dequeue message: ") + errorText(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  handleMessageRemoved(queueId);
}

QCoro::Task<> GoAgentSessionController::answerQuestion(QString answer) {
  if (!state().session || !streamConnected() || !state().pendingQuestion) {
    throw StateError(QStringLiteral("No pending question to answer."));
  }
  logInfo(QStringLiteral("Answering agent question"),
          agentLogProperties({{"questionId", state().pendingQuestion->id}, {"answer", answer}}));
  Change asking;
  // Cleared before the request goes out, so a second answer to the same question is refused by the
  // test above.
  asking.clearPendingQuestion = true;
  asking.isProcessing = true;
  asking.agentStatus = AgentStatus::sending;
  update(asking);
  startFingerprintPoll();
  QPointer<GoAgentSessionController> self(this);
  std::exception_ptr failure;
  try {
    const std::shared_ptr<GoAgentRestService> rest = restService_;
    if (!rest) throw StateError(QStringLiteral("No pending question to answer."));
    co_await rest->answerQuestion(state().session->sessionId, answer);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || !self) co_return;
  const QString text = errorText(failure);
  logError(QStringLiteral("Failed to answer question"), agentLogProperties({{"error", text}}));
  Change failed;
  failed.isProcessing = false;
  failed.error = text;
  update(failed);
  std::rethrow_exception(failure);
}

QCoro::Task<> GoAgentSessionController::resolvePermission(QString choice, QString permissionId,
                                                          std::optional<QString> suggestedRule) {
  if (!state().session || !streamConnected() || !restService_) {
    throw StateError(QStringLiteral("Session not ready to resolve permission."));
  }
  // Denial is the default: any choice other than the two exact labels made in
  // buildPermissionQuestion is sent as deny.
  QString decision = QStringLiteral("deny");
  if (choice == QStringLiteral("Approve")) decision = QStringLiteral("approve");
  if (choice == QStringLiteral("Always allow")) decision = QStringLiteral("allow_always");
  logInfo(QStringLiteral("Resolving permission"),
          agentLogProperties({{"permissionId", permissionId}, {"decision", decision}}));
  Change cleared;
  cleared.clearPendingQuestion = true;
  update(cleared);
  const std::shared_ptr<GoAgentRestService> rest = restService_;
  // The suggested rule goes along only with a permanent approval; a single approval or a denial
  // must not carry one.
  const std::optional<QString> rule = decision == QStringLiteral("allow_always") ? suggestedRule : std::nullopt;
  try {
    co_await rest->resolvePermission(state().session->sessionId, decision, permissionId, rule);
  } catch (...) {
    // Touches nothing of the controller, so no QPointer check is needed before the exception goes
    // on to the caller.
    logError(QStringLiteral("Failed to resolve permission"),
             agentLogProperties({{"error", errorText(std::current_exception())}}));
    throw;
  }
}

QCoro::Task<Json> GoAgentSessionController::executeSlashCommand(QString line) {
  if (!state().session || !restService_) throw StateError(QStringLiteral("No active chat session."));
  QPointer<GoAgentSessionController> self(this);
  const std::shared_ptr<GoAgentRestService> rest = restService_;
  const Json reply = co_await rest->executeSlashCommand(state().session->sessionId, line);
  // A command may change the session in ways its reply does not tell, so the state is loaded again
  // whatever its version. The reply is returned even when the controller is gone.
  if (self) co_await fetchAndApplyState(true);
  co_return reply;
}

// A failed request is reported in the result and in the error field instead of being thrown.
QCoro::Task<GoAgentCompactionResult> GoAgentSessionController::compactSession() {
  if (!state().session || !restService_) {
    co_return GoAgentCompactionResult{false, QStringLiteral("No active chat session to compact.")};
  }
  QPointer<GoAgentSessionController> self(this);
  const std::shared_ptr<GoAgentRestService> rest = restService_;
  Json reply;
  try {
    reply = co_await rest->executeCommand(state().session->sessionId, QStringLiteral("compact"));
  } catch (...) {
    const QString text = errorText(std::current_exception());
    if (!self) co_return GoAgentCompactionResult{false, QStringLiteral("Failed to compact: ") + text};
    logError(QStringLiteral("Failed to compact session"), agentLogProperties({{"error", text}}));
    const QString message = QStringLiteral("Failed to compact: ") + text;
    Change failed;
    failed.error = message;
    update(failed);
    co_return GoAgentCompactionResult{false, message};
  }
  if (!self) co_return GoAgentCompactionResult{false, QStringLiteral("No active chat session to compact.")};
  // Success takes a real boolean true; a missing field or a text such as "true" counts as failure.
  const bool success = reply.is_object() && reply.contains("success") && reply["success"].is_boolean() &&
                       reply["success"].get<bool>();
  const std::optional<QString> message = reply.is_object() ? sessionTextField(reply, "message") : std::nullopt;
  const Json* data = reply.is_object() && reply.contains("data") && reply["data"].is_object() ? &reply["data"] : nullptr;
  if (!success) {
    const QString text = message.value_or(QStringLiteral("Compaction failed"));
    Change failed;
    failed.error = text;
    update(failed);
    co_return GoAgentCompactionResult{false, text};
  }
  bool compacted = false;
  if (data) {
    // Takes over the counts the reply contains, so they are right even if the fetch below fails.
    Change tokens;
    if (const auto it = data->find("llm_input_tokens"); it != data->end()) tokens.llmInputTokens = intFromJson(*it);
    if (const auto it = data->find("llm_output_tokens"); it != data->end()) tokens.llmOutputTokens = intFromJson(*it);
    if (const auto it = data->find("compaction_threshold_tokens"); it != data->end()) {
      tokens.compactionThresholdTokens = intFromJson(*it);
    }
    update(tokens);
    const auto flag = data->find("compacted");
    compacted = flag != data->end() && flag->is_boolean() && flag->get<bool>();
  }
  co_await fetchAndApplyState(true);
  // The server's own message comes first. Without one, the text depends on the compacted flag,
  // which is false when the reply has no data.
  const QString text = message ? *message
                               : (compacted ? QStringLiteral("Chat compacted.") : QStringLiteral("No compaction was needed."));
  if (!self) co_return GoAgentCompactionResult{true, text};
  // Added after the forced fetch, because the snapshot replaces the whole message list.
  addSystemMessage(text);
  co_return GoAgentCompactionResult{true, text};
}

QCoro::Task<> GoAgentSessionController::cancelAgent() {
  if (!state().session || !restService_) {
    logWarning(QStringLiteral("No session to cancel"));
    co_return;
  }
  // An idle agent is left alone, without a request to the server.
  if (!state().isProcessing) {
    logInfo(QStringLiteral("Agent is not processing, nothing to cancel"));
    co_return;
  }
  logInfo(QStringLiteral("Cancelling agent operation"), agentLogProperties({{"sessionId", state().session->sessionId}}));
  QPointer<GoAgentSessionController> self(this);
  const std::shared_ptr<GoAgentRestService> rest = restService_;
  std::exception_ptr failure;
  try {
    co_await rest->cancelOperation(state().session->sessionId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  Change change;
  // Applies to both outcomes. After a failure the partial answer and the tool stay visible beside
  // the error; after a success they are cleared.
  change.isProcessing = false;
  if (failure) {
    const QString text = errorText(failure);
    logError(QStringLiteral("Failed to cancel agent"), agentLogProperties({{"error", text}}));
    change.error = QStringLiteral("Failed to cancel: ") + text;
    update(change);
    co_return;
  }
  change.isStreaming = false;
  change.streamingMessage = QString();
  change.streamingParts = QList<Part>();
  change.clearCurrentTool = true;
  change.clearCurrentToolContext = true;
  update(change);
  logInfo(QStringLiteral("Agent operation cancelled"));
}

QCoro::Task<> GoAgentSessionController::clearSession() {
  if (!state().session || !restService_) co_return;
  QPointer<GoAgentSessionController> self(this);
  const std::shared_ptr<GoAgentRestService> rest = restService_;
  try {
    co_await rest->executeCommand(state().session->sessionId, QStringLiteral("clear"));
  } catch (...) {
    if (!self) co_return;
    logError(QStringLiteral("Failed to clear session"), agentLogProperties({{"error", errorText(std::current_exception())}}));
  }
  if (!self) co_return;
  // Runs after a failed command as well, so the local conversation is emptied in either case.
  resetConversation();
}

QCoro::Task<> GoAgentSessionController::toggleAutoAnswer() {
  if (!state().session || !restService_) co_return;
  const bool previous = state().autoAnswer;
  Change toggled;
  // Shown at once, before the server has agreed; the old value is put back if the request fails.
  toggled.autoAnswer = !previous;
  update(toggled);
  QPointer<GoAgentSessionController> self(this);
  const std::shared_ptr<GoAgentRestService> rest = restService_;
  try {
    co_await rest->setAutoAnswer(state().session->sessionId, !previous);
  } catch (...) {
    if (!self) co_return;
    logError(QStringLiteral("Failed to set auto-answer: ") + errorText(std::current_exception()));
    Change restored;
    restored.autoAnswer = previous;
    update(restored);
  }
}

// Asks the server whether the agent is still working. A false can also mean that the request
// failed or that there is no session.
QCoro::Task<bool> GoAgentSessionController::reconcileProcessingState() {
  if (!restService_ || !state().session) co_return false;
  QPointer<GoAgentSessionController> self(this);
  const std::shared_ptr<GoAgentRestService> rest = restService_;
  std::optional<SessionStateBuffer> fetched;
  try {
    fetched = co_await rest->getState(state().session->sessionId);
  } catch (...) {
    if (self) logWarning(QStringLiteral("Failed to reconcile processing state: ") + errorText(std::current_exception()));
    co_return false;
  }
  if (!self) co_return false;
  const SessionStateBuffer& buffer = *fetched;
  const AgentStatus agentStatus = agentStatusForSessionStatus(buffer.status, agentStatusFromString(buffer.agentStatus));
  const bool busy = agentStatus != AgentStatus::idle || !buffer.streamingText.isEmpty() ||
                    isActiveSessionStatus(buffer.status);
  // The state is touched only by a newer snapshot, but the answer returned below holds in either
  // case.
  if (buffer.version > state().stateVersion) {
    // Without the rule for local tools, so a tool that looks stuck here gives way to what the
    // server reports.
    Change change = changeFromBuffer(buffer, state(), false);
    change.isProcessing = busy;
    // Unset again so that this call does not mark the state as loaded; if it never was, the next
    // fetchAndApplyState still makes its request.
    change.stateLoaded.reset();
    update(change);
  }
  co_return busy;
}

}  // namespace brenk
