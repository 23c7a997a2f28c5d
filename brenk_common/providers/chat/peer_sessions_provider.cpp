/*
 * Keeps the list of sessions belonging to one assessment up to date and follows one selected
 * session in detail. The list is fetched over REST first, then an event stream patches statuses
 * into it, with a watchdog and a reconnect timer keeping that stream going. Selecting a peer loads
 * a snapshot and, for an active session, opens a second stream whose diffs or refetches replace
 * the buffer. Since coroutines can resume after disposal or a newer selection, they recheck the
 * object, the disposed flag and a generation or selection counter before touching state. A version
 * number keeps older peer data from overwriting newer.
 */
#include "brenk_common/providers/chat/peer_sessions_provider.h"

#include <QMap>

#include "brenk_common/api/event_stream_line_reader.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"

namespace brenk {

namespace {

bool isBusy(SessionStatus status) {
  return status == SessionStatus::processing || status == SessionStatus::waiting ||
         status == SessionStatus::compacting;
}

// Gives none for a missing key and also for a null or non-string value, so callers treat a
// malformed field like an absent one.
std::optional<QString> textAt(const Json& diff, const char* key) {
  const Json* value = json::find(diff, key);
  if (!value || !value->is_string()) return std::nullopt;
  return QString::fromStdString(value->get<std::string>());
}

}  // namespace

// Without a buffer the answer is false. With one, a single sign of work is enough: a buffer that
// reports itself idle still counts as processing while streamed text is present.
bool PeerSessionsState::isProcessing() const {
  if (!stateBuffer) return false;
  return stateBuffer->isProcessing() || !streamingMessage.isEmpty() ||
         agentStatusFromString(stateBuffer->agentStatus) != AgentStatus::idle;
}

PeerSessionsNotifier::PeerSessionsNotifier(QString assessmentId, ClientFuture client, PeerSessionsTimings timings,
                                           std::optional<QString> baseUrl)
    : StateController<PeerSessionsState>(PeerSessionsState{}),
      assessmentId_(std::move(assessmentId)),
      client_(std::move(client)),
      timings_(timings),
      baseUrl_(std::move(baseUrl)) {
  // QTimer repeats by default. These three must fire once per start: a repeating watchdog or
  // reconnect timer would keep triggering after its work was done.
  for (QTimer* timer : {&assessmentWatchdog_, &assessmentReconnect_, &refreshTimer_}) timer->setSingleShot(true);
  QObject::connect(&assessmentWatchdog_, &QTimer::timeout, this, [this] {
    logWarning(QStringLiteral("Assessment SSE heartbeat timeout"));
    handleAssessmentDisconnect();
  });
  // The connected check drops a timer that fires after a stream has already been established.
  QObject::connect(&assessmentReconnect_, &QTimer::timeout, this, [this] {
    if (!disposed_ && !assessmentConnected_) spawn(connectAssessmentStream());
  });
  QObject::connect(&refreshTimer_, &QTimer::timeout, this, [this] {
    if (!disposed_) spawn(fetchPeerSessions());
  });
  spawn(init());
}

PeerSessionsNotifier::~PeerSessionsNotifier() { dispose(); }

// Runs at most once, so an explicit call followed by the destructor does no harm. The flag is set
// before the streams are closed, so a coroutine that resumes during or after the teardown sees it
// and stops.
void PeerSessionsNotifier::dispose() {
  if (disposed_) return;
  disposed_ = true;
  refreshTimer_.stop();
  assessmentReconnect_.stop();
  assessmentWatchdog_.stop();
  assessmentConnected_ = false;
  cancelAssessmentSubscription();
  disconnectPeerSse();
}

GoAgentRestService PeerSessionsNotifier::restService(std::shared_ptr<HttpClientWrapper> client) const {
  return GoAgentRestService(std::move(client), baseUrl_);
}

// The list comes first because a stream snapshot updates sessions already in the list and skips
// unknown ones. A failed fetch is logged inside fetchPeerSessions and does not prevent the stream
// from being opened.
QCoro::Task<> PeerSessionsNotifier::init() {
  QPointer<PeerSessionsNotifier> self(this);
  co_await fetchPeerSessions();
  if (self && !self->disposed_) co_await self->connectAssessmentStream();
}

QCoro::Task<> PeerSessionsNotifier::fetchPeerSessions() {
  QPointer<PeerSessionsNotifier> self(this);
  // Copied into the coroutine before the first suspension, because the notifier may be destroyed
  // while the client or the request is awaited.
  const ClientFuture client = client_;
  const QString assessmentId = assessmentId_;
  const std::optional<QString> baseUrl = baseUrl_;
  QList<PeerSession> sessions;
  std::exception_ptr failure;
  try {
    std::shared_ptr<HttpClientWrapper> http = co_await client();
    GoAgentRestService rest(http, baseUrl);
    sessions = co_await rest.listSessionsByAssessment(assessmentId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || self->disposed_) co_return;
  if (failure) {
    logError(QStringLiteral("Failed to fetch peer sessions: ") + errorText(failure));
    co_return;
  }
  // The state is taken after the request, so changes made while it ran are kept. The selected peer
  // is replaced by its fresh entry; if the new list lacks it, the old selection stays. On failure
  // the previous list remains.
  PeerSessionsState next = self->state();
  if (next.selectedPeer) {
    for (const PeerSession& session : sessions) {
      if (session.sessionId == next.selectedPeer->sessionId) next.selectedPeer = session;
    }
  }
  next.sessions = sessions;
  self->setState(std::move(next));
}

// ---- The assessment stream

QCoro::Task<> PeerSessionsNotifier::connectAssessmentStream() {
  // The connecting flag covers the time between the request and the response, when
  // assessmentConnected_ is still false; without it a second call could open a parallel stream.
  if (disposed_ || assessmentConnected_ || assessmentConnecting_) co_return;
  assessmentConnecting_ = true;
  QPointer<PeerSessionsNotifier> self(this);
  const ClientFuture client = client_;
  const QString assessmentId = assessmentId_;
  const std::optional<QString> baseUrl = baseUrl_;
  std::unique_ptr<StreamedResponse> response;
  std::exception_ptr failure;
  try {
    std::shared_ptr<HttpClientWrapper> http = co_await client();
    if (!self || self->disposed_) co_return;
    StreamingRequest request;
    request.url = GoAgentRestService(http, baseUrl).getAssessmentStreamUrl(assessmentId);
    request.headers = {{"Accept", "text/event-stream"}, {"Cache-Control", "no-cache"}};
    response = co_await http->sendStreaming(request);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || self->disposed_) co_return;
  // Cleared before the outcome is examined, so that the reconnect scheduled by a failure is not
  // turned away by the check at the top.
  assessmentConnecting_ = false;
  if (failure) {
    logError(QStringLiteral("Failed to connect assessment SSE: ") + errorText(failure));
    handleAssessmentDisconnect();
    co_return;
  }
  if (response->statusCode() != 200) {
    logWarning(QStringLiteral("Assessment SSE failed with status %1").arg(response->statusCode()));
    response.reset();
    handleAssessmentDisconnect();
    co_return;
  }
  assessmentConnected_ = true;
  // Drops whatever a previous connection left half assembled, so its lines cannot merge with the
  // first event of the new stream.
  assessmentAssembler_.reset();
  assessmentWatchdog_.start(timings_.assessmentWatchdog);
  assessmentSubscription_ = std::shared_ptr<StreamedResponse>(std::move(response));
  // The reader gets the current generation by value. Cancelling the subscription raises the
  // counter, so this reader recognises itself as outdated even when a new connection has taken its
  // place.
  spawn(readAssessmentLines(assessmentSubscription_, assessmentGeneration_));
}

// Reads until the stream ends, fails or is superseded. Its own shared pointer keeps the response
// alive while a chunk is awaited, even after cancelAssessmentSubscription has dropped the member.
// A normal end and an error both lead to a scheduled reconnect.
QCoro::Task<> PeerSessionsNotifier::readAssessmentLines(std::shared_ptr<StreamedResponse> response,
                                                        quint64 generation) {
  QPointer<PeerSessionsNotifier> self(this);
  EventStreamLineReader reader;
  while (true) {
    std::optional<QByteArray> chunk;
    std::exception_ptr error;
    try {
      chunk = co_await response->nextChunk();
      // No chunk means the end of the stream; finish() then yields what the line reader still
      // holds, and those lines are handled before the disconnect below.
      const auto lines = chunk ? reader.feed(std::string_view(chunk->constData(), static_cast<size_t>(chunk->size())))
                               : reader.finish();
      if (!self || self->disposed_ || self->assessmentGeneration_ != generation) co_return;
      for (const auto& line : lines) {
        self->handleAssessmentLine(QString::fromStdString(line));
        // Handling a line can change the state and thereby run observers, which may dispose of the
        // notifier or cancel the stream. The check is repeated before the next line for that
        // reason.
        if (!self || self->disposed_ || self->assessmentGeneration_ != generation) co_return;
      }
    } catch (const MalformedUtf8Error& e) {
      error = std::make_exception_ptr(FormatError(QString::fromUtf8(e.what())));
    } catch (...) {
      error = std::current_exception();
    }
    if (!self || self->disposed_ || self->assessmentGeneration_ != generation) co_return;
    if (error) {
      logError(QStringLiteral("Assessment SSE error: ") + errorText(error));
      self->handleAssessmentDisconnect();
      co_return;
    }
    if (!chunk) {
      logInfo(QStringLiteral("Assessment SSE stream closed"));
      self->handleAssessmentDisconnect();
      co_return;
    }
  }
}

void PeerSessionsNotifier::handleAssessmentLine(const QString& line) {
  // The watchdog restarts for whatever line arrives, including one that completes no event, so a
  // quiet assessment stays connected as long as lines keep coming.
  assessmentWatchdog_.start(timings_.assessmentWatchdog);
  const GoAgentEventAssembler::Step step = assessmentAssembler_.feedLine(line);
  if (step.event) processAssessmentEvent(step.event->type, step.event->data);
}

// Events with other names are ignored. A payload that cannot be parsed is logged and dropped here,
// so one bad event does not end the stream.
void PeerSessionsNotifier::processAssessmentEvent(const QString& name, const QString& data) {
  try {
    if (name == QLatin1String("snapshot")) {
      const Json list = json::parse(data.toUtf8());
      if (!list.is_array()) throw TypeError(QStringLiteral("snapshot: expected a List, got %1").arg(json::kindName(list)));
      QMap<QString, QString> statuses;
      for (const Json& entry : list) {
        const AssessmentStatusEvent status = AssessmentStatusEvent::fromJson(entry);
        // When a session appears twice in the snapshot, the later entry replaces the earlier one.
        statuses.insert(status.sessionId, status.status);
      }
      PeerSessionsState next = state();
      for (PeerSession& session : next.sessions) {
        if (!statuses.contains(session.sessionId)) continue;
        const SessionStatus status = sessionStatusFromString(statuses.value(session.sessionId));
        // A busy status also passes true as the first argument; other statuses pass no value there
        // instead of false. For example, waiting gives true, while idle gives nullopt.
        session = session.copyWith(isBusy(status) ? std::optional<bool>(true) : std::nullopt, status);
      }
      setState(std::move(next));
    } else if (name == QLatin1String("peer_status")) {
      const AssessmentStatusEvent event = AssessmentStatusEvent::fromJson(json::parse(data.toUtf8()));
      const SessionStatus status = sessionStatusFromString(event.status);
      PeerSessionsState next = state();
      bool known = false;
      for (PeerSession& session : next.sessions) {
        if (session.sessionId != event.sessionId) continue;
        known = true;
        session = session.copyWith(isBusy(status) ? std::optional<bool>(true) : std::nullopt, status);
      }
      if (known) {
        setState(std::move(next));
      } else {
        // An unknown session id means the list is out of date. The event carries too little to
        // build an entry, so the list is fetched again and the state is left alone until then.
        scheduleRefresh();
      }
    }
  } catch (...) {
    logError(QStringLiteral("Failed to parse assessment SSE event: ") + errorText(std::current_exception()));
  }
}

// Common path for a timeout, a refused or failed connection, an error and a normal end. Restarting
// the single-shot timer means that several reports in a row lead to one reconnect attempt.
void PeerSessionsNotifier::handleAssessmentDisconnect() {
  assessmentConnected_ = false;
  assessmentWatchdog_.stop();
  cancelAssessmentSubscription();
  if (!disposed_) assessmentReconnect_.start(timings_.assessmentReconnect);
}

void PeerSessionsNotifier::cancelAssessmentSubscription() {
  // Raised before closing, so that a reader woken by close() already finds its generation outdated
  // and does not report another disconnect.
  ++assessmentGeneration_;
  if (assessmentSubscription_) {
    assessmentSubscription_->close();
    assessmentSubscription_.reset();
  }
}

// Starting a running timer begins its wait again, so a burst of events about unknown sessions
// results in one fetch after the last of them.
void PeerSessionsNotifier::scheduleRefresh() { refreshTimer_.start(timings_.refreshDebounce); }

// ---- The selected peer

QCoro::Task<> PeerSessionsNotifier::selectPeer(std::optional<PeerSession> session) {
  disconnectPeerSse();
  const quint64 selection = ++selection_;
  PeerSessionsState next = state();
  next.stateBuffer.reset();
  next.streamingMessage.clear();
  next.peerConnectionStatus = SseConnectionStatus::disconnected;
  if (!session) {
    next.selectedPeer.reset();
    next.isLoading = false;
    setState(std::move(next));
    co_return;
  }
  next.selectedPeer = session;
  next.isLoading = true;
  setState(std::move(next));

  QPointer<PeerSessionsNotifier> self(this);
  const ClientFuture client = client_;
  std::shared_ptr<HttpClientWrapper> http;
  try {
    http = co_await client();
  } catch (...) {
    // The failure is not passed on: the loading flag is still cleared below, and without a REST
    // service no stream is opened.
    logError(QStringLiteral("Failed to fetch peer state: ") + errorText(std::current_exception()));
  }
  if (!self || self->disposed_ || self->selection_ != selection) co_return;
  if (http) {
    self->peerRest_ = std::make_shared<GoAgentRestService>(http, self->baseUrl_);
    // The snapshot is loaded before the stream is opened, which sets the version that incoming
    // events are compared with.
    co_await self->fetchPeerState(std::nullopt);
  }
  if (!self || self->disposed_ || self->selection_ != selection) co_return;
  PeerSessionsState loaded = self->state();
  loaded.isLoading = false;
  self->setState(std::move(loaded));
  if (session->isActive && self->peerRest_) co_await self->connectPeerSse(*session, selection);
}

QCoro::Task<> PeerSessionsNotifier::fetchPeerState(std::optional<qint64> serverVersion) {
  if (!state().selectedPeer || !peerRest_) co_return;
  // A request for a known version is skipped when that version is already applied. With 7 applied,
  // a connected event reporting 7 fetches nothing, while 9 does. Callers pass 0 when the event has
  // no version, which is skipped as well; nullopt bypasses this check.
  if (serverVersion && *serverVersion <= lastAppliedVersion_) co_return;
  QPointer<PeerSessionsNotifier> self(this);
  // The local copy keeps the service alive during the request, as a change of selection resets
  // peerRest_.
  const std::shared_ptr<GoAgentRestService> rest = peerRest_;
  const QString sessionId = state().selectedPeer->sessionId;
  const quint64 selection = selection_;
  std::optional<SessionStateBuffer> buffer;
  std::exception_ptr failure;
  try {
    buffer = co_await rest->getState(sessionId, true);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || self->disposed_ || self->selection_ != selection) co_return;
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const ApiException& e) {
      // A missing buffer is an expected answer and logged as a warning; other failures are logged
      // as errors. Either way the state stays as it was.
      if (e.status() == 404) {
        logWarning(QStringLiteral("State buffer not found for ") + sessionId);
        co_return;
      }
    } catch (...) {
    }
    logError(QStringLiteral("Failed to fetch peer state: ") + errorText(failure));
    co_return;
  }
  // Checked again because a diff may have been applied while the request ran. If the reply holds
  // version 5 and a diff has brought 6 meanwhile, the reply is dropped.
  if (buffer->version <= self->lastAppliedVersion_) co_return;
  self->lastAppliedVersion_ = buffer->version;
  PeerSessionsState next = self->state();
  // Must be copied before the buffer is moved on the next line.
  next.streamingMessage = buffer->streamingText;
  next.stateBuffer = std::move(buffer);
  self->setState(std::move(next));
}

QCoro::Task<> PeerSessionsNotifier::connectPeerSse(PeerSession session, quint64 selection) {
  QPointer<PeerSessionsNotifier> self(this);
  const ClientFuture client = client_;
  std::shared_ptr<HttpClientWrapper> http;
  try {
    http = co_await client();
  } catch (...) {
    logError(QStringLiteral("Failed to connect peer SSE: ") + errorText(std::current_exception()));
  }
  if (!http || !self || self->disposed_ || self->selection_ != selection) co_return;
  self->peerSse_ = std::make_unique<GoAgentSseService>(http, self->timings_.peerStream);
  GoAgentSseService* stream = self->peerSse_.get();
  // Both signals are connected before connect() is called, so that statuses and events from the
  // start of the connection are received. The notifier is the context object, which ends the
  // connections with it.
  QObject::connect(stream, &GoAgentSseService::statusChanged, self, [self](SseConnectionStatus status) {
    if (!self || self->disposed_) return;
    PeerSessionsState next = self->state();
    next.peerConnectionStatus = status;
    self->setState(std::move(next));
  });
  QObject::connect(stream, &GoAgentSseService::eventReceived, self, [self](const GoAgentEvent& event) {
    if (self && !self->disposed_) self->handlePeerEvent(event);
  });
  const QString url = self->peerRest_->getStreamUrl(session.sessionId, true);
  // Becomes null once the stream object is destroyed, so a connection that fails because it was
  // replaced and deleted is not logged.
  QPointer<GoAgentSseService> guard(stream);
  try {
    co_await stream->connect(url);
  } catch (...) {
    // The client keeps trying on its own; the state shows its status.
    if (guard) logWarning(QStringLiteral("Failed to connect peer SSE: ") + errorText(std::current_exception()));
  }
}

void PeerSessionsNotifier::handlePeerEvent(const GoAgentEvent& event) {
  switch (event.type) {
    case GoAgentEventType::connected:
      spawn(fetchPeerState(event.stateVersion.value_or(0)));
      break;
    case GoAgentEventType::token:
      // Tokens are appended only until a versioned snapshot or diff has been applied. From then on
      // the streaming text comes from those, and appending tokens as well would repeat text.
      if (lastAppliedVersion_ == 0 && event.content && !event.content->isEmpty()) {
        PeerSessionsState next = state();
        next.streamingMessage += *event.content;
        setState(std::move(next));
      }
      break;
    case GoAgentEventType::clearChat: {
      PeerSessionsState next = state();
      next.stateBuffer.reset();
      next.streamingMessage.clear();
      // Back to 0, so tokens are collected again and the next snapshot or diff with a version of
      // at least 1 is accepted, even if its number is lower than before.
      lastAppliedVersion_ = 0;
      setState(std::move(next));
      break;
    }
    case GoAgentEventType::stateChanged:
      if (event.stateDiff) {
        applyPeerStateDiff(*event.stateDiff, event.stateVersion.value_or(0));
      } else {
        spawn(fetchPeerState(event.stateVersion.value_or(0)));
      }
      break;
    default:
      break;
  }
}

// Builds a complete buffer from a partial one. Messages, status, agent status, agent type and
// token usage fall back to the previous buffer when absent; the tool, question, error, subagent
// and streaming fields are cleared instead. So a diff with just a status of processing keeps the
// messages but ends a shown question.
void PeerSessionsNotifier::applyPeerStateDiff(const Json& diff, qint64 version) {
  if (version <= lastAppliedVersion_) return;
  lastAppliedVersion_ = version;
  const std::optional<SessionStateBuffer>& previous = state().stateBuffer;
  SessionStateBuffer buffer;
  buffer.version = version;
  if (const Json* messages = json::find(diff, "messages"); messages && messages->is_array()) {
    for (const Json& entry : *messages) {
      // A present array replaces the whole message list, and an empty one empties it. Entries that
      // are not objects are skipped.
      if (entry.is_object()) buffer.messages.push_back(ClientMessage::fromJson(entry));
    }
  } else if (previous) {
    buffer.messages = previous->messages;
  }
  buffer.status = textAt(diff, "status").value_or(previous ? previous->status : QStringLiteral("idle"));
  buffer.agentStatus = textAt(diff, "agent_status").value_or(previous ? previous->agentStatus : QStringLiteral("idle"));
  buffer.currentTool = textAt(diff, "current_tool");
  if (const Json* question = json::find(diff, "pending_question"); question && question->is_object()) {
    try {
      buffer.pendingQuestion = PendingQuestion::fromJson(*question);
    } catch (...) {
      // An unreadable question is treated as none, so the rest of the diff still applies.
      buffer.pendingQuestion.reset();
    }
  }
  buffer.agentType = textAt(diff, "agent_type").value_or(previous ? previous->agentType : QStringLiteral("build"));
  buffer.tokenUsage = agentjson::integerEntries(json::find(diff, "token_usage"));
  if (!buffer.tokenUsage && previous) buffer.tokenUsage = previous->tokenUsage;
  buffer.error = textAt(diff, "error");
  buffer.updatedAt = DateTime::now();
  const Json* subagent = json::find(diff, "subagent_active");
  buffer.subagentActive = subagent && subagent->is_boolean() && subagent->get<bool>();
  buffer.subagentTool = textAt(diff, "subagent_tool");
  buffer.subagentStatus = textAt(diff, "subagent_status");
  buffer.streamingText = textAt(diff, "streaming_text").value_or(QString());
  PeerSessionsState next = state();
  next.streamingMessage = buffer.streamingText;
  next.stateBuffer = std::move(buffer);
  setState(std::move(next));
}

void PeerSessionsNotifier::disconnectPeerSse() {
  if (peerSse_) {
    // The signals are cut first, so closing the stream does not write a status into the state.
    // Deletion is deferred because this can be reached from a handler of a signal the stream is
    // still emitting.
    QObject::disconnect(peerSse_.get(), nullptr, this, nullptr);
    peerSse_->disconnect();
    peerSse_.release()->deleteLater();
  }
  peerRest_.reset();
  // Versions belong to one session. Keeping the old peer's number, say 40, would reject the next
  // peer's snapshot at version 3.
  lastAppliedVersion_ = 0;
}

const StateControllerProviderFamily<PeerSessionsNotifier, QString> peerSessionsProvider(
    QStringLiteral("peerSessionsProvider"), [](Ref& ref, const QString& assessmentId) {
      // Other users' conversations: they go with the signed-in user.
      ref.markUserScoped();
      // Captured instead of the Ref, since the notifier asks for the client again on reconnects
      // and selections, long after this function has returned.
      ProviderContainer* container = &ref.container();
      return std::make_unique<PeerSessionsNotifier>(
          assessmentId, [container]() { return container->future(httpClientProvider); });
    });

}  // namespace brenk
