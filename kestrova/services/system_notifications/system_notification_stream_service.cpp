/*
 * Keeps one server-sent-event connection going through coroutines, two one-shot timers and the
 * session's token changes. connect() leads to establishConnection(), which hands a 200 response to
 * readLines(); its lines pass through handleLine() to processEvent(), which starts the change
 * callback. Failures end in scheduleReconnect(), by way of handleDisconnect() or
 * recoverFromRefusedToken(), except a refusal that overlapped a token change, which reconnects at
 * once. Suspended coroutines are not cancelled: each attempt and each read loop holds a generation
 * number and gives up after a wait if that number has moved on.
 */
#include "kestrova/services/system_notifications/system_notification_stream_service.h"

#include <algorithm>
#include <utility>

#include "brenk_common/api/api_error.h"
#include "brenk_common/api/event_stream_line_reader.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/spawn.h"

namespace kestrova {

using StreamStatus = SystemNotificationStreamConnectionStatus;

SystemNotificationStreamService::SystemNotificationStreamService(HttpClientFuture client, QString url,
                                                                 ChangeCallback onChange,
                                                                 std::shared_ptr<brenk::TokenSource> tokenSource,
                                                                 Timings timings)
    : client_(std::move(client)),
      url_(std::move(url)),
      onChange_(std::move(onChange)),
      tokenSource_(std::move(tokenSource)),
      timings_(timings),
      heartbeat_(timings.heartbeat,
                 [this] {
                   // The ticker is periodic by nature; stopping it first makes the timeout fire
                   // once per silence.
                   heartbeat_.stop();
                   brenk::logWarning(QStringLiteral("System notification stream heartbeat timeout"));
                   handleDisconnect();
                 },
                 timings.clock ? timings.clock : &brenk::Clock::system()),
      reconnect_(timings.maxReconnectDelay,
                 [this] {
                   reconnect_.stop();
                   // Checked again at firing time, since the stream may have been given up while
                   // the delay ran.
                   if (wanted_ && !disposed_) brenk::spawn(establishConnection());
                 },
                 timings.clock ? timings.clock : &brenk::Clock::system()) {}

SystemNotificationStreamService::~SystemNotificationStreamService() {
  if (!disposed_) dispose();
}

// Doubles the first delay per earlier failure, up to the maximum. With the default timings,
// attempts 0 to 4 give 2, 4, 8, 16 and 30 seconds (32 capped). Clamping the exponent to 4 keeps
// the shift small however long the failures go on.
std::chrono::milliseconds SystemNotificationStreamService::reconnectDelay(int attempt) const {
  const int n = std::clamp(attempt, 0, 4);
  const auto delay = timings_.firstReconnectDelay * (1 << n);
  return std::clamp(delay, timings_.firstReconnectDelay, timings_.maxReconnectDelay);
}

QCoro::Task<> SystemNotificationStreamService::connect() {
  if (disposed_ || connecting_ || connected_) co_return;
  wanted_ = true;
  waitingForToken_ = false;
  // An explicit connect replaces a pending delayed attempt; left running, the timer would start a
  // second one.
  reconnect_.stop();
  co_await establishConnection();
}

QCoro::Task<> SystemNotificationStreamService::establishConnection() {
  if (disposed_ || !wanted_) co_return;
  connecting_ = true;
  emitStatus(attempt_ == 0 ? StreamStatus::connecting : StreamStatus::reconnecting);
  cancelListener();
  heartbeat_.stop();
  // Taking a new number makes any earlier attempt still suspended stale, so only the latest one
  // may change the connection's state.
  const quint64 generation = ++attemptGeneration_;
  QPointer<SystemNotificationStreamService> self(this);
  // Tested after the waits below, with self first: the service may have been deleted meanwhile,
  // and then no member may be touched. A stale attempt leaves connecting_ alone, because the flag
  // may already belong to a newer attempt.
  auto stale = [&] { return !self || self->disposed_ || !self->wanted_ || generation != self->attemptGeneration_; };

  brenk::StreamingRequest request;
  request.method = "GET";
  request.url = url_;
  request.headers = {{"Accept", "text/event-stream"}, {"Cache-Control", "no-cache"}};

  const HttpClientFuture clientFuture = client_;
  std::shared_ptr<brenk::HttpClientWrapper> client;
  std::optional<QString> sentToken;
  std::unique_ptr<brenk::StreamedResponse> response;
  std::exception_ptr failure;
  QString failureText;  // a status other than 200
  bool tokenRefused = false;
  try {
    client = co_await clientFuture();
    if (stale()) co_return;
    if (!client) throw brenk::StateError(QStringLiteral("No authenticated client is available"));
    sentToken = client->currentToken();
    response = co_await client->sendStreaming(request);
    if (stale()) co_return;
    if (response->statusCode() != 200) {
      failureText = QStringLiteral("System notification stream failed with status %1").arg(response->statusCode());
      response.reset();
    }
  } catch (const brenk::AuthenticationError&) {
    failure = std::current_exception();
    tokenRefused = true;
  } catch (...) {
    failure = std::current_exception();
  }
  if (stale()) co_return;
  connecting_ = false;
  // Both values are taken and cleared whether the attempt succeeded or not, so a token change
  // noted during this attempt cannot affect a later one.
  const bool refreshed = std::exchange(refreshedDuringAttempt_, false);
  const std::optional<QString> refreshedToken = std::exchange(tokenDuringAttempt_, std::nullopt);
  if (refreshed && refreshedToken && !refreshedToken->isEmpty() && client) client->setCurrentToken(refreshedToken);
  if (failure || !failureText.isEmpty()) {
    if (failure) failureText = brenk::errorText(failure);
    brenk::logWarning(QStringLiteral("System notification stream connection failed: ") + failureText);
    if (tokenRefused && refreshed) {
      // The session's token changed while this attempt was refused: try the new one at once.
      cancelListener();
      emitStatus(StreamStatus::reconnecting);
      waitingForToken_ = false;
      reconnect_.stop();
      // No token is passed on: a non-empty one was already given to the client above.
      brenk::spawn(reconnectWithToken(std::nullopt));
    } else if (tokenRefused) {
      // The token that was sent is the one the client held after fetching it for the request.
      co_await recoverFromRefusedToken(client, client ? client->currentToken() : sentToken);
    } else {
      handleDisconnect();
    }
    co_return;
  }
  connected_ = true;
  // Only a 200 response resets the backoff and allows another forced token fetch; a failed attempt
  // leaves both as they are.
  attempt_ = 0;
  tokenRetried_ = false;
  waitingForToken_ = false;
  emitStatus(StreamStatus::connected);
  brenk::logInfo(QStringLiteral("System notification stream connected"));
  // Started before any line arrives, so a connection that opens but never sends is dropped too.
  startHeartbeat();
  listener_ = std::shared_ptr<brenk::StreamedResponse>(std::move(response));
  brenk::spawn(readLines(listener_, listenerGeneration_));
}

// Forces at most one token fetch until a connection succeeds or the session reports a new token. A
// usable new token still goes through the reconnect delay rather than connecting straight away.
QCoro::Task<> SystemNotificationStreamService::recoverFromRefusedToken(std::shared_ptr<brenk::HttpClientWrapper> client,
                                                                      std::optional<QString> refused) {
  QPointer<SystemNotificationStreamService> self(this);
  connected_ = false;
  heartbeat_.stop();
  cancelListener();
  emitStatus(StreamStatus::reconnecting);
  if (tokenSource_ && client && !tokenRetried_) {
    // Set before the wait, so a second refusal cannot force another fetch even if this one fails.
    tokenRetried_ = true;
    const auto source = tokenSource_;
    std::optional<QString> fresh;
    try {
      fresh = co_await source->getAccessToken(true);
    } catch (...) {
      brenk::logWarning(QStringLiteral("System notification stream could not refresh its token: ") +
                        brenk::errorText(std::current_exception()));
    }
    if (!self || self->disposed_ || !self->wanted_) co_return;
    // An unchanged token would only be refused again, so it counts as no token.
    if (fresh && !fresh->isEmpty() && fresh != refused) {
      client->setCurrentToken(fresh);
      self->scheduleReconnect();
      co_return;
    }
  }
  // No better token yet: the stream goes on retrying on its delays, and a new token of the
  // session brings it back at once.
  if (!waitingForToken_) {
    brenk::logInfo(QStringLiteral("System notification stream waits for a new access token"));
  }
  // Stays set through the delayed retries, which keeps the log line above to one per waiting
  // period and lets notifyTokenRefreshed() cut a delay short.
  waitingForToken_ = true;
  scheduleReconnect();
}

void SystemNotificationStreamService::notifyTokenRefreshed(std::optional<QString> token) {
  tokenRetried_ = false;
  if (disposed_ || !wanted_) return;
  if (connecting_) {
    // The attempt on its way may carry the old token: it hands the new one on when it ends.
    tokenDuringAttempt_ = std::move(token);
    refreshedDuringAttempt_ = true;
    return;
  }
  // A connected stream, or one retrying for some other reason, is left undisturbed.
  if (!waitingForToken_) return;
  waitingForToken_ = false;
  reconnect_.stop();
  brenk::spawn(reconnectWithToken(std::move(token)));
}

QCoro::Task<> SystemNotificationStreamService::reconnectWithToken(std::optional<QString> token) {
  QPointer<SystemNotificationStreamService> self(this);
  if (token && !token->isEmpty()) {
    const HttpClientFuture clientFuture = client_;
    std::shared_ptr<brenk::HttpClientWrapper> client;
    try {
      client = co_await clientFuture();
    } catch (...) {
      // The attempt below meets the same failure and reports it.
    }
    if (!self) co_return;
    if (client) client->setCurrentToken(token);
  }
  if (!self || self->disposed_ || !self->wanted_) co_return;
  co_await self->establishConnection();
}

// Reads until the stream ends, fails or is replaced. The line reader is local, so half a line from
// a broken connection never runs into the next one.
QCoro::Task<> SystemNotificationStreamService::readLines(std::shared_ptr<brenk::StreamedResponse> response,
                                                         quint64 listener) {
  QPointer<SystemNotificationStreamService> self(this);
  brenk::EventStreamLineReader reader;
  while (true) {
    std::optional<QByteArray> chunk;
    std::exception_ptr error;
    try {
      chunk = co_await response->nextChunk();
    } catch (...) {
      error = std::current_exception();
    }
    if (!self || self->listenerGeneration_ != listener) co_return;
    std::vector<std::string> lines;
    if (!error) {
      try {
        // No chunk means the end of the stream; finish() then gives up what the reader still holds
        // before the disconnect below.
        lines = chunk ? reader.feed(std::string_view(chunk->constData(), static_cast<size_t>(chunk->size())))
                      : reader.finish();
      } catch (const brenk::EventStreamError& e) {
        error = std::make_exception_ptr(brenk::FormatError(QString::fromUtf8(e.what())));
      }
    }
    for (const auto& line : lines) {
      self->handleLine(QString::fromStdString(line));
      // Handling a line can start the change callback, which may close the stream or delete the
      // service, so the remaining lines need the check again.
      if (!self || self->listenerGeneration_ != listener) co_return;
    }
    if (error) {
      brenk::logWarning(QStringLiteral("System notification stream error: ") + brenk::errorText(error));
      self->handleDisconnect();
      co_return;
    }
    if (!chunk) {
      brenk::logInfo(QStringLiteral("System notification stream closed"));
      self->handleDisconnect();
      co_return;
    }
  }
}

void SystemNotificationStreamService::handleLine(const QString& line) {
  // Any line counts as a sign of life, comments and blank lines included, not just events.
  if (connected_) startHeartbeat();
  // A blank line ends an event: "event: system_notifications_changed" followed by an empty line
  // triggers the callback. The fields are cleared first so the next event starts empty; data
  // without an event name triggers nothing.
  if (line.isEmpty()) {
    const QString name = eventName_;
    eventName_.clear();
    dataBuffer_.clear();
    if (!name.isEmpty()) processEvent(name);
    return;
  }
  if (line.startsWith(QLatin1String("event:"))) {
    eventName_ = line.mid(6).trimmed();
  } else if (line.startsWith(QLatin1String("data:"))) {
    if (!dataBuffer_.isEmpty()) dataBuffer_ += QLatin1Char('\n');
    dataBuffer_ += line.mid(5).trimmed();
  }
  // Comments, ids and retry fields carry nothing for this stream.
}

void SystemNotificationStreamService::processEvent(const QString& name) {
  if (name != QLatin1String("system_notifications_changed") || !onChange_) return;
  const ChangeCallback callback = onChange_;
  brenk::spawn(callback());
}

void SystemNotificationStreamService::handleDisconnect() {
  if (disposed_) return;
  connected_ = false;
  connecting_ = false;
  heartbeat_.stop();
  cancelListener();
  if (wanted_) {
    emitStatus(StreamStatus::reconnecting);
    scheduleReconnect();
  } else {
    emitStatus(StreamStatus::disconnected);
  }
}

void SystemNotificationStreamService::scheduleReconnect() {
  // A wait already running is kept, so two reports of the same drop neither postpone the retry nor
  // raise the backoff twice.
  if (reconnect_.isActive()) return;
  const auto delay = reconnectDelay(attempt_);
  ++attempt_;
  reconnect_.startIn(delay);
  emit reconnectScheduled(delay);
}

void SystemNotificationStreamService::startHeartbeat() {
  heartbeat_.stop();
  heartbeat_.start();
}

void SystemNotificationStreamService::cancelListener() {
  // Raised before closing, so a read loop woken by the close finds itself outdated and does not
  // report a disconnect.
  ++listenerGeneration_;
  if (listener_) {
    listener_->close();
    listener_.reset();
  }
  eventName_.clear();
  dataBuffer_.clear();
}

void SystemNotificationStreamService::disconnect() {
  wanted_ = false;
  waitingForToken_ = false;
  refreshedDuringAttempt_ = false;
  tokenDuringAttempt_.reset();
  // Makes an attempt still waiting for its client or response stop at its next check instead of
  // connecting after all.
  ++attemptGeneration_;
  reconnect_.stop();
  heartbeat_.stop();
  cancelListener();
  connected_ = false;
  connecting_ = false;
  emitStatus(StreamStatus::disconnected);
}

void SystemNotificationStreamService::dispose() {
  // Set before disconnect() so that emitStatus() stays silent and status() keeps its last value.
  disposed_ = true;
  disconnect();
  QObject::disconnect(this, &SystemNotificationStreamService::statusChanged, nullptr, nullptr);
}

void SystemNotificationStreamService::emitStatus(StreamStatus status) {
  if (disposed_) return;
  status_ = status;
  emit statusChanged(status);
}

}  // namespace kestrova
