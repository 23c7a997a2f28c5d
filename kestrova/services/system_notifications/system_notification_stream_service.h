#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/periodic_ticker.h"
#include "kestrova/services/system_notifications/system_notification_service.h"

namespace kestrova {

enum class SystemNotificationStreamConnectionStatus { disconnected, connecting, connected, reconnecting };

// The stream's waits; tests scale them down.
struct SystemNotificationStreamTimings {
  std::chrono::milliseconds heartbeat{60000};
  std::chrono::milliseconds firstReconnectDelay{2000};
  std::chrono::milliseconds maxReconnectDelay{30000};
  const brenk::Clock* clock = nullptr;  // decides both waits; none: the system clock
};

// Keeps the service's server-sent-event stream of notification changes open while wanted:
// reconnects on growing delays, drops a connection that stays silent past the heartbeat, and
// runs the change callback for every "system_notifications_changed" event. A stream refused for
// its token is retried once with a freshly fetched token; when that is refused too (or the fetch
// gives the same token) it goes on retrying on its delays without forcing further fetches, and
// `notifyTokenRefreshed` (the session's token changed) reconnects at once.
class SystemNotificationStreamService : public QObject {
  Q_OBJECT

 public:
  using Status = SystemNotificationStreamConnectionStatus;
  using ChangeCallback = std::function<QCoro::Task<>()>;
  using Timings = SystemNotificationStreamTimings;

  // `tokenSource` (optional) gives a fresh token after the stream was refused for its token.
  SystemNotificationStreamService(HttpClientFuture client, QString url, ChangeCallback onChange,
                                  std::shared_ptr<brenk::TokenSource> tokenSource = {}, Timings timings = {});
  ~SystemNotificationStreamService() override;

  // Opens the stream unless disposed, connecting or connected; completes when the attempt ends.
  QCoro::Task<> connect();
  // Stops wanting the stream: timers stopped, the connection closed, `disconnected` emitted.
  void disconnect();
  // Disconnects without a further status; the service is unusable afterwards.
  void dispose();
  // A new access token is available: a stream waiting for one reconnects now, with `token`
  // handed to the client when given (the client keeps its token until it expires).
  void notifyTokenRefreshed(std::optional<QString> token = std::nullopt);

  Status status() const { return status_; }
  bool isWaitingForToken() const { return waitingForToken_; }
  int reconnectAttempt() const { return attempt_; }
  // The wait before the reconnection after `attempt` earlier failures.
  std::chrono::milliseconds reconnectDelay(int attempt) const;
  // The silence that drops the connection and the wait before the next attempt, each one-shot
  // on the timings' clock (tests move a fake clock and call `runIfDue()`).
  brenk::PeriodicTicker& heartbeatTicker() { return heartbeat_; }
  brenk::PeriodicTicker& reconnectTicker() { return reconnect_; }

 signals:
  void statusChanged(kestrova::SystemNotificationStreamConnectionStatus status);
  // A reconnection was scheduled after `delay`.
  void reconnectScheduled(std::chrono::milliseconds delay);

 private:
  QCoro::Task<> establishConnection();
  QCoro::Task<> readLines(std::shared_ptr<brenk::StreamedResponse> response, quint64 listener);
  QCoro::Task<> recoverFromRefusedToken(std::shared_ptr<brenk::HttpClientWrapper> client, std::optional<QString> refused);
  QCoro::Task<> reconnectWithToken(std::optional<QString> token);
  void handleLine(const QString& line);
  void processEvent(const QString& name);
  void handleDisconnect();
  void scheduleReconnect();
  void startHeartbeat();
  void cancelListener();
  void emitStatus(Status status);

  HttpClientFuture client_;
  QString url_;
  ChangeCallback onChange_;
  std::shared_ptr<brenk::TokenSource> tokenSource_;
  Timings timings_;
  brenk::PeriodicTicker heartbeat_;
  brenk::PeriodicTicker reconnect_;
  std::shared_ptr<brenk::StreamedResponse> listener_;
  quint64 listenerGeneration_ = 0;
  quint64 attemptGeneration_ = 0;
  bool connecting_ = false;
  bool connected_ = false;
  bool wanted_ = false;
  bool disposed_ = false;
  bool waitingForToken_ = false;
  bool tokenRetried_ = false;  // a fresh token was already tried since the last good connection
  // The session's token changed while an attempt was on its way (with the token, when given).
  bool refreshedDuringAttempt_ = false;
  std::optional<QString> tokenDuringAttempt_;
  int attempt_ = 0;
  QString eventName_;
  QString dataBuffer_;
  Status status_ = Status::disconnected;
};

}  // namespace kestrova
