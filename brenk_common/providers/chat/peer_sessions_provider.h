#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/services/chat/go_agent_event_assembler.h"
#include "brenk_common/services/chat/go_agent_rest_service.h"
#include "brenk_common/services/chat/go_agent_sse_service.h"
#include "brenk_common/services/chat/peer_session.h"
#include "brenk_common/services/chat/sse_connection_status.h"

namespace brenk {

// The agent sessions of every user on one assessment and, when one is selected, that session's
// conversation read-only.
struct PeerSessionsState {
  QList<PeerSession> sessions;
  std::optional<PeerSession> selectedPeer;
  SseConnectionStatus peerConnectionStatus = SseConnectionStatus::disconnected;
  bool isLoading = false;  // the selected session's state is being fetched
  std::optional<SessionStateBuffer> stateBuffer;
  QString streamingMessage;

  // The selected session's agent is at work.
  bool isProcessing() const;
};

// The waits of the holder; tests scale them down.
struct PeerSessionsTimings {
  std::chrono::milliseconds assessmentWatchdog{60000};
  std::chrono::milliseconds assessmentReconnect{3000};
  std::chrono::milliseconds refreshDebounce{500};
  GoAgentSseTimings peerStream;
};

// Keeps the list of sessions on an assessment with their live status: lists them, then follows
// the assessment's status stream (60 s watchdog, reconnect 3 s after a loss); status events of
// sessions not listed yet ask for one new listing 500 ms later. Selecting a session fetches its
// state read-only and, when it was active, follows its own stream read-only, applying its
// versioned state diffs (an older or equal version never overwrites a newer one). Destroying the
// holder closes both streams.
class PeerSessionsNotifier : public StateController<PeerSessionsState> {
 public:
  using ClientFuture = std::function<QCoro::Task<std::shared_ptr<HttpClientWrapper>>()>;

  // `baseUrl` defaults to the configured API base address.
  PeerSessionsNotifier(QString assessmentId, ClientFuture client, PeerSessionsTimings timings = {},
                       std::optional<QString> baseUrl = std::nullopt);
  ~PeerSessionsNotifier() override;

  // Lists the sessions anew; a failure is logged and changes nothing.
  QCoro::Task<> fetchPeerSessions();
  // Looks into `session` read-only, or stops looking (none).
  QCoro::Task<> selectPeer(std::optional<PeerSession> session);
  // Timers stopped, both streams closed; nothing happens afterwards.
  void dispose();

  const QString& assessmentId() const { return assessmentId_; }
  bool isAssessmentStreamConnected() const { return assessmentConnected_; }

 private:
  QCoro::Task<> init();
  QCoro::Task<> connectAssessmentStream();
  QCoro::Task<> readAssessmentLines(std::shared_ptr<StreamedResponse> response, quint64 generation);
  void handleAssessmentLine(const QString& line);
  void processAssessmentEvent(const QString& name, const QString& data);
  void handleAssessmentDisconnect();
  void cancelAssessmentSubscription();
  void scheduleRefresh();
  QCoro::Task<> fetchPeerState(std::optional<qint64> serverVersion);
  QCoro::Task<> connectPeerSse(PeerSession session, quint64 selection);
  void handlePeerEvent(const GoAgentEvent& event);
  void applyPeerStateDiff(const Json& diff, qint64 version);
  void disconnectPeerSse();
  GoAgentRestService restService(std::shared_ptr<HttpClientWrapper> client) const;

  QString assessmentId_;
  ClientFuture client_;
  PeerSessionsTimings timings_;
  std::optional<QString> baseUrl_;
  bool disposed_ = false;

  std::shared_ptr<StreamedResponse> assessmentSubscription_;
  quint64 assessmentGeneration_ = 0;
  bool assessmentConnected_ = false;
  bool assessmentConnecting_ = false;
  GoAgentEventAssembler assessmentAssembler_;
  QTimer assessmentWatchdog_;
  QTimer assessmentReconnect_;
  QTimer refreshTimer_;

  std::unique_ptr<GoAgentSseService> peerSse_;
  std::shared_ptr<GoAgentRestService> peerRest_;
  qint64 lastAppliedVersion_ = 0;
  quint64 selection_ = 0;  // raised by every selection, so late answers of an earlier one are dropped
};

// One holder per assessment id, dropped when nothing watches it. It belongs to the signed-in
// user: a sign-out drops it and closes its streams.
extern const StateControllerProviderFamily<PeerSessionsNotifier, QString> peerSessionsProvider;

}  // namespace brenk
