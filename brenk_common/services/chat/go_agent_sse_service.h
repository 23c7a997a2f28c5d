#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QCoroTask>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/services/chat/go_agent_event.h"
#include "brenk_common/services/chat/go_agent_event_assembler.h"
#include "brenk_common/services/chat/sse_connection_status.h"
#include "brenk_common/utils/clock.h"

namespace brenk {

// The waits of an agent stream; tests scale them down.
struct GoAgentSseTimings {
  std::chrono::milliseconds heartbeatTimeout{60000};  // silence before the stream counts as lost
  std::chrono::milliseconds incompleteEventFlush{5000};
  std::chrono::milliseconds reconnectBase{2000};  // doubled per failed attempt
  std::chrono::milliseconds reconnectMax{30000};
};

// Keeps one agent session's event stream open: opens it with the user's token, assembles and
// parses its events and publishes them, drops a stream that stays silent, and reconnects with a
// growing delay (plus a jitter of up to a quarter, read from the clock's millisecond) and the id
// of the last event seen, until `disconnect` or a "close" event. A refused token gets one
// immediate retry (the client fetches a token anew for every attempt). Every new stream starts
// with nothing of a partly received event of the previous one.
class GoAgentSseService : public QObject {
  Q_OBJECT

 public:
  using Timings = GoAgentSseTimings;

  // `clock` (default: the global one) gives the jitter.
  explicit GoAgentSseService(std::shared_ptr<HttpClientWrapper> http, Timings timings = {},
                             std::shared_ptr<const Clock> clock = {}, QObject* parent = nullptr);
  ~GoAgentSseService() override;

  // Opens the stream at `url`; completes when it is open. A failure of the first attempt is
  // raised after the reconnection has been arranged. A second call while one is connecting
  // returns at once.
  QCoro::Task<> connect(QString url);
  // Closes the stream and stops reconnecting; `connect` may be called again.
  void disconnect();

  SseConnectionStatus status() const { return status_; }
  bool isConnected() const { return isConnected_; }
  qint64 lastEventId() const { return lastEventId_; }
  const std::optional<QString>& sessionId() const { return sessionId_; }
  int reconnectAttempts() const { return reconnectAttempts_; }
  // The wait before the next attempt after `attempts` failed ones in a row.
  std::chrono::milliseconds reconnectDelay(int attempts) const;

 signals:
  void eventReceived(const brenk::GoAgentEvent& event);
  void statusChanged(brenk::SseConnectionStatus status);
  void reconnectScheduled(std::chrono::milliseconds delay);

 private:
  QCoro::Task<> attemptConnection();
  QCoro::Task<> retryNow(bool immediate);
  QCoro::Task<> readLines(std::shared_ptr<StreamedResponse> response, quint64 generation);
  void handleLine(const QString& line);
  void processEvent(const AssembledEvent& assembled);
  void handleStreamError(std::exception_ptr error);
  void handleLoss(bool isAuthError);
  void scheduleReconnect();
  void cancelSubscription();
  void restartWatchdog();
  void publish(SseConnectionStatus status);
  QString sessionLabel() const;

  std::shared_ptr<HttpClientWrapper> http_;
  Timings timings_;
  std::shared_ptr<const Clock> clock_;
  QTimer reconnectTimer_;
  QTimer heartbeatTimer_;
  QTimer incompleteEventTimer_;
  std::shared_ptr<StreamedResponse> subscription_;
  quint64 subscriptionGeneration_ = 0;
  quint64 attemptGeneration_ = 0;
  std::optional<QString> sessionId_;
  std::optional<QString> url_;
  qint64 lastEventId_ = 0;
  bool isConnected_ = false;
  bool isConnecting_ = false;
  bool shouldReconnect_ = true;
  int reconnectAttempts_ = 0;
  bool lastErrorWasAuth_ = false;
  GoAgentEventAssembler assembler_;
  SseConnectionStatus status_ = SseConnectionStatus::disconnected;
};

}  // namespace brenk
