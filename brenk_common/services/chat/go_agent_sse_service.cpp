/*
 * Holds one event stream open: `connect` runs an attempt, the attempt hands an opened response to
 * a spawned reader, and its lines go through the assembler to parsed events and the
 * `eventReceived` signal. Lost streams and failed attempts meet in `handleLoss`, which chooses
 * between giving up, an immediate retry and a timed one. A coroutine can outlive the stream or the
 * object it was started for, so after a wait it checks a `QPointer` and a generation number and
 * leaves quietly when either is stale.
 */
#include "brenk_common/services/chat/agent_log_properties.h"
#include "brenk_common/services/chat/go_agent_sse_service.h"

#include <QPointer>
#include <QUrl>
#include <algorithm>

#include "brenk_common/api/api_error.h"
#include "brenk_common/api/event_stream_line_reader.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/services/chat/agent_records.h"
#include "brenk_common/services/chat/error_message_formatter.h"
#include "brenk_common/utils/spawn.h"

namespace brenk {

namespace {

constexpr int kPreviewLength = 500;

// Rethrows, as an exception_ptr shows its type no other way. `attemptConnection` turns the
// client's AuthenticationError into the type caught here.
bool isAuthFailure(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const SseAuthenticationException&) {
    return true;
  } catch (...) {
    return false;
  }
}

// The session id of a stream address: the path segment after "sessions".
std::optional<QString> streamSessionIdOf(const QString& url) {
  // "/v1/sessions/abc/stream" gives "abc". A path that ends in "sessions" gives none, since the
  // loop stops one segment before the last.
  const QStringList segments = QUrl(url).path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
    if (segments[i] == QLatin1String("sessions")) return segments[i + 1];
  }
  return std::nullopt;
}

}  // namespace

GoAgentSseService::GoAgentSseService(std::shared_ptr<HttpClientWrapper> http, Timings timings,
                                     std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent), http_(std::move(http)), timings_(timings), clock_(std::move(clock)) {
  if (!http_) throw ArgumentError(QStringLiteral("The agent stream needs a client"));
  for (QTimer* timer : {&reconnectTimer_, &heartbeatTimer_, &incompleteEventTimer_}) timer->setSingleShot(true);
  QObject::connect(&heartbeatTimer_, &QTimer::timeout, this, [this] {
    logWarning(QStringLiteral("SSE heartbeat timeout"), agentLogProperties({{"sessionId", sessionLabel()}}));
    handleLoss(false);
  });
  QObject::connect(&incompleteEventTimer_, &QTimer::timeout, this, [this] {
    // Taken before the flush, so that the log describes the event as it stood while incomplete.
    const QString type = assembler_.eventType();
    const qsizetype length = assembler_.dataLength();
    if (std::optional<AssembledEvent> event = assembler_.flushIncomplete()) {
      logWarning(QStringLiteral("SSE incomplete event after 5s, flushing best-effort"),
                 agentLogProperties({{"eventType", type}, {"dataLength", QString::number(length)}, {"sessionId", sessionLabel()}}));
      processEvent(*event);
    }
  });
  QObject::connect(&reconnectTimer_, &QTimer::timeout, this, [this] {
    // A "close" event clears `shouldReconnect_` without stopping this timer, so the flag is read
    // again when it fires.
    if (shouldReconnect_ && url_) spawn(retryNow(false));
  });
}

GoAgentSseService::~GoAgentSseService() {
  ++attemptGeneration_;
  cancelSubscription();
}

std::chrono::milliseconds GoAgentSseService::reconnectDelay(int attempts) const {
  // The lower bound keeps the shift count valid, and the upper one keeps the default 2000 ms far
  // from overflow (2000 << 20 is about 2.1e9). With the defaults, 3 attempts give 16000 ms and 4
  // give 32000, cut to 30000. The jitter is added after the cap: 16000 ms at millisecond 500 of
  // the second becomes 18000, and a capped wait can reach 37492.
  const int n = std::clamp(attempts, 0, 20);
  const qint64 grown = static_cast<qint64>(timings_.reconnectBase.count()) << n;
  const qint64 base = std::clamp<qint64>(grown, timings_.reconnectBase.count(), timings_.reconnectMax.count());
  const Clock& clock = clock_ ? *clock_ : Clock::global();
  qint64 msOfSecond = clock.now().millisecondsSinceEpoch() % 1000;
  // The remainder takes the sign of the dividend, so a clock before 1970 would give a negative
  // jitter.
  if (msOfSecond < 0) msOfSecond += 1000;
  const auto jitter = static_cast<qint64>(static_cast<double>(base) * 0.25 * (static_cast<double>(msOfSecond) / 1000.0));
  return std::chrono::milliseconds(base + jitter);
}

QString GoAgentSseService::sessionLabel() const { return sessionId_.value_or(QStringLiteral("unknown")); }

void GoAgentSseService::publish(SseConnectionStatus status) {
  // Stored before the signal, so a slot that calls `status()` reads the new value.
  status_ = status;
  emit statusChanged(status);
}

QCoro::Task<> GoAgentSseService::connect(QString url) {
  if (isConnecting_) co_return;
  reconnectTimer_.stop();
  cancelSubscription();
  heartbeatTimer_.stop();
  isConnecting_ = true;
  shouldReconnect_ = true;
  url_ = url;
  const std::optional<QString> session = streamSessionIdOf(url);
  // Event ids count within one session. Reopening the same session keeps the last id and so
  // resumes after it; another session starts from 0, which sends no id at all.
  if (session != sessionId_) {
    lastEventId_ = 0;
    assembler_.reset();
  }
  sessionId_ = session;
  publish(SseConnectionStatus::connecting);
  logInfo(QStringLiteral("Connecting to SSE stream"), agentLogProperties({{"sessionId", sessionLabel()}, {"url", url}}));

  QPointer<GoAgentSseService> self(this);
  std::exception_ptr failure;
  try {
    co_await attemptConnection();
  } catch (...) {
    failure = std::current_exception();
  }
  // The object went away during the wait: from here no member may be touched, not even for
  // logging.
  if (!self) {
    if (failure) std::rethrow_exception(failure);
    co_return;
  }
  if (failure) {
    logError(QStringLiteral("SSE connection failed"), agentLogProperties({{"error", errorText(failure)}}));
    isConnecting_ = false;
    handleLoss(isAuthFailure(failure));
    std::rethrow_exception(failure);
  }
}

QCoro::Task<> GoAgentSseService::attemptConnection() {
  QPointer<GoAgentSseService> self(this);
  // `disconnect` cannot abort a request that is under way, so it raises the counter instead, and
  // this copy shows afterwards whether the attempt still counts.
  const quint64 generation = attemptGeneration_;
  StreamingRequest request;
  request.method = "GET";
  request.url = url_.value_or(QString());
  request.headers = {{"Accept", "text/event-stream"}, {"Cache-Control", "no-cache"}};
  if (lastEventId_ > 0) request.headers.append({"Last-Event-ID", QByteArray::number(lastEventId_)});
  // A reference of its own keeps the client alive while the coroutine is suspended, even if the
  // service is destroyed meanwhile.
  std::shared_ptr<HttpClientWrapper> http = http_;

  std::unique_ptr<StreamedResponse> response;
  std::exception_ptr failure;
  // The inner handlers give failures the types and texts that callers test and log. The outer one
  // only holds the failure back, so that the checks below can drop it when the object is gone or
  // the attempt was called off.
  try {
    try {
      response = co_await http->sendStreaming(request);
    } catch (const AuthenticationError&) {
      throw SseAuthenticationException(QStringLiteral("SSE auth failed"));
    } catch (const TimeoutFailure&) {
      throw TimeoutFailure(QStringLiteral("SSE connection timeout after 30 seconds"));
    }
    if (response->statusCode() != 200) {
      // Copied first, because releasing the response destroys it.
      const int status = response->statusCode();
      response.reset();
      throw Error(QStringLiteral("SSE connection failed with status %1").arg(status));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (generation != attemptGeneration_) {
    // `disconnect` came while the attempt waited: it no longer counts.
    co_return;
  }
  if (failure) {
    isConnecting_ = false;
    std::rethrow_exception(failure);
  }
  isConnected_ = true;
  isConnecting_ = false;
  // Only an opened stream sets the attempts back, so the next loss waits the base delay again. It
  // also gives a later refused token its immediate retry once more.
  reconnectAttempts_ = 0;
  lastErrorWasAuth_ = false;
  // Nothing of a partly received event of an earlier stream joins the lines of this one.
  assembler_.reset();
  incompleteEventTimer_.stop();
  publish(SseConnectionStatus::connected);
  if (!self) co_return;
  logInfo(QStringLiteral("SSE connected"), agentLogProperties({{"sessionId", sessionLabel()}}));
  restartWatchdog();
  subscription_ = std::shared_ptr<StreamedResponse>(std::move(response));
  // The reader shares ownership of the response, so `cancelSubscription` can drop `subscription_`
  // while the reader is still suspended on it. The generation ties the reader to this stream.
  spawn(readLines(subscription_, subscriptionGeneration_));
}

// Runs detached with no caller to catch a failure, so failures go back to `handleLoss`, which
// arranges the next try.
QCoro::Task<> GoAgentSseService::retryNow(bool immediate) {
  QPointer<GoAgentSseService> self(this);
  std::exception_ptr failure;
  try {
    if (immediate) {
      // The refused token is not sent again.
      std::shared_ptr<HttpClientWrapper> http = http_;
      co_await http->refreshAccessToken();
      // A `disconnect` during the refresh must be caught here: `attemptConnection` copies the
      // generation only when it starts and would take the new value for its own.
      if (!self || !self->shouldReconnect_) co_return;
    }
    co_await attemptConnection();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !failure) co_return;
  logWarning((immediate ? QStringLiteral("SSE: Immediate reconnect failed: ") : QStringLiteral("SSE: Reconnect failed: ")) +
             errorText(failure));
  handleLoss(isAuthFailure(failure));
}

QCoro::Task<> GoAgentSseService::readLines(std::shared_ptr<StreamedResponse> response, quint64 generation) {
  QPointer<GoAgentSseService> self(this);
  EventStreamLineReader reader;
  while (true) {
    std::optional<QByteArray> chunk;
    std::exception_ptr error;
    try {
      chunk = co_await response->nextChunk();
    } catch (...) {
      error = std::current_exception();
    }
    // Tested before the error is looked at: a stream closed on purpose may end its pending read
    // with an error, which must not count as a loss.
    if (!self || self->subscriptionGeneration_ != generation) co_return;
    std::vector<std::string> lines;
    if (!error) {
      try {
        // No chunk means the stream has ended, and `finish` gives what the reader still holds.
        // Those lines are handled below before the end is treated as a loss.
        lines = chunk ? reader.feed(std::string_view(chunk->constData(), static_cast<size_t>(chunk->size())))
                      : reader.finish();
      } catch (const MalformedUtf8Error& e) {
        error = std::make_exception_ptr(FormatError(QString::fromUtf8(e.what())));
      }
    }
    for (const auto& line : lines) {
      self->handleLine(QString::fromStdString(line));
      // A slot reached through the line may have disconnected, opened another stream or deleted
      // the service; the remaining lines then belong to nobody.
      if (!self || self->subscriptionGeneration_ != generation) co_return;
    }
    if (error) {
      self->handleStreamError(error);
      co_return;
    }
    if (!chunk) {
      logInfo(QStringLiteral("SSE stream closed"),
              agentLogProperties({{"sessionId", self->sessionLabel()},
                     {"shouldReconnect", self->shouldReconnect_ ? QStringLiteral("true") : QStringLiteral("false")}}));
      self->handleLoss(false);
      co_return;
    }
  }
}

void GoAgentSseService::handleStreamError(std::exception_ptr error) {
  const QString text = errorText(error);
  logError(QStringLiteral("SSE stream error"), agentLogProperties({{"error", text}, {"sessionId", sessionLabel()}}));
  // A broken read reaches listeners as an error event on the same signal as the server's own
  // events. It carries no id, so the resume point stays put.
  GoAgentEvent event;
  event.type = GoAgentEventType::error;
  event.error = ErrorMessageFormatter::format(text);
  QPointer<GoAgentSseService> self(this);
  emit eventReceived(event);
  if (self) handleLoss(false);
}

void GoAgentSseService::handleLine(const QString& line) {
  // Any line proves that the stream is alive, even one that completes no event.
  restartWatchdog();
  const GoAgentEventAssembler::Step step = assembler_.feedLine(line);
  // The assembler decides about the flush timer; with neither value the timer runs on as it was.
  if (step.timer == GoAgentEventAssembler::FlushTimer::restart) {
    incompleteEventTimer_.start(timings_.incompleteEventFlush);
  } else if (step.timer == GoAgentEventAssembler::FlushTimer::cancel) {
    incompleteEventTimer_.stop();
  }
  if (step.discarded) {
    logWarning(QStringLiteral("SSE buffer exceeded 1024KB, discarding"), agentLogProperties({{"sessionId", sessionLabel()}}));
  }
  if (step.event) processEvent(*step.event);
}

void GoAgentSseService::processEvent(const AssembledEvent& assembled) {
  GoAgentEvent event;
  try {
    event = parseAssembledEvent(assembled, sessionId_.value_or(QString()));
  } catch (...) {
    // An event that cannot be parsed is logged and dropped while the stream goes on, and its id is
    // not recorded.
    const QString data = assembled.data.size() > kPreviewLength
                             ? assembled.data.left(kPreviewLength) + QStringLiteral("...")
                             : assembled.data;
    logError(QStringLiteral("Failed to parse SSE event"),
             agentLogProperties({{"eventType", assembled.type}, {"data", data}, {"error", errorText(std::current_exception())}}));
    return;
  }
  // Set before the signal, so slots see the new id. Heartbeats and events without a positive id
  // leave the resume point at the last real event.
  if (assembled.id > 0 && assembled.type != QLatin1String("heartbeat")) lastEventId_ = assembled.id;
  QPointer<GoAgentSseService> self(this);
  emit eventReceived(event);
  if (!self) return;
  // Only the flag falls here. The stream stays open until it ends or goes silent, and `handleLoss`
  // then publishes disconnected instead of retrying.
  if (event.type == GoAgentEventType::close) shouldReconnect_ = false;
  if (event.type == GoAgentEventType::error) {
    logError(QStringLiteral("SSE error event received"),
             agentLogProperties({{"error", event.error.value_or(QStringLiteral("unknown"))}, {"sessionId", sessionLabel()}}));
  }
}

// Clears the old stream before publishing, so slots see a consistent state. Two refused tokens in
// a row show the choice: the first starts `retryNow(true)`, the second finds `lastErrorWasAuth_`
// set and waits for the timer. Further refusals stay on the timer until a stream opens or another
// kind of failure clears the flag.
void GoAgentSseService::handleLoss(bool isAuthError) {
  isConnected_ = false;
  heartbeatTimer_.stop();
  incompleteEventTimer_.stop();
  cancelSubscription();
  if (!shouldReconnect_) {
    publish(SseConnectionStatus::disconnected);
    return;
  }
  QPointer<GoAgentSseService> self(this);
  publish(SseConnectionStatus::reconnecting);
  if (!self) return;
  if (isAuthError && !lastErrorWasAuth_) {
    lastErrorWasAuth_ = true;
    logInfo(QStringLiteral("SSE auth error, refreshing token and retrying immediately"),
            agentLogProperties({{"sessionId", sessionLabel()}}));
    spawn(retryNow(true));
    return;
  }
  lastErrorWasAuth_ = isAuthError;
  scheduleReconnect();
}

void GoAgentSseService::scheduleReconnect() {
  // A wait already running stands: a second report of the loss neither prolongs it nor counts
  // another attempt.
  if (reconnectTimer_.isActive()) return;
  // Computed before the count rises, so the default waits run 2000, 4000, 8000 ms, plus jitter.
  const std::chrono::milliseconds delay = reconnectDelay(reconnectAttempts_);
  ++reconnectAttempts_;
  reconnectTimer_.start(delay);
  emit reconnectScheduled(delay);
}

void GoAgentSseService::restartWatchdog() {
  heartbeatTimer_.stop();
  if (isConnected_) heartbeatTimer_.start(timings_.heartbeatTimeout);
}

void GoAgentSseService::cancelSubscription() {
  // Raised before the close, so a reader woken by it already finds itself stale.
  ++subscriptionGeneration_;
  if (subscription_) {
    subscription_->close();
    subscription_.reset();
  }
}

void GoAgentSseService::disconnect() {
  logInfo(QStringLiteral("Disconnecting SSE"), agentLogProperties({{"sessionId", sessionLabel()}}));
  // The flag and the attempt counter change first, so nothing that wakes later can reconnect. The
  // session and last event id are kept, which lets a later `connect` to the same session resume.
  shouldReconnect_ = false;
  ++attemptGeneration_;
  heartbeatTimer_.stop();
  incompleteEventTimer_.stop();
  reconnectTimer_.stop();
  cancelSubscription();
  isConnected_ = false;
  isConnecting_ = false;
  assembler_.reset();
  publish(SseConnectionStatus::disconnected);
}

}  // namespace brenk
