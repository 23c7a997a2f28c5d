#pragma once

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/services/chat/chat_domain_adapter.h"
#include "brenk_common/services/chat/chat_message.h"
#include "brenk_common/services/chat/go_agent_event.h"
#include "brenk_common/services/chat/go_agent_rest_service.h"
#include "brenk_common/services/chat/go_agent_session_state.h"
#include "brenk_common/services/chat/go_agent_sse_service.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/periodic_ticker.h"

namespace brenk {

// The waits of a session controller; tests scale them down.
struct GoAgentSessionTimings {
  std::chrono::milliseconds workerStatusPoll{3000};
  std::chrono::milliseconds fingerprintPoll{20000};
  std::chrono::milliseconds reconnectSettle{2000};  // before a send after reconnecting the stream
  GoAgentSseTimings stream;
  const Clock* clock = nullptr;  // drives both polls; none: the global clock
};

// One agent session of one session key: creates it with the parameters of the adapter
// registered under the key (or re-joins the one it holds), follows its event stream with the
// phase machine, the worker poll and the fingerprint poll, applies events, diffs and snapshots
// to its state, and offers the user's operations. The adapter is looked up afresh each time it
// is needed. Destroying the controller stops its polls and closes its stream; nothing is sent.
class GoAgentSessionController : public StateController<GoAgentSessionState>, public ChatMessageMixin {
  Q_OBJECT

 public:
  using ClientFuture = std::function<QCoro::Task<std::shared_ptr<HttpClientWrapper>>()>;

  // `container` holds the adapter registry and is what adapters are handed; `client` gives
  // the signed-in user's REST client. `baseUrl` defaults to the configured API base address.
  GoAgentSessionController(ProviderContainer& container, QString sessionKey, ClientFuture client,
                           GoAgentSessionTimings timings = {}, std::optional<QString> baseUrl = std::nullopt);
  ~GoAgentSessionController() override;

  const QString& sessionKey() const { return sessionKey_; }

  // ---- Lifecycle.
  // Creates the key's session, or re-joins the one held. Fails with StateError when no adapter
  // is registered for the key, and with the creation or connection failure otherwise. Calls
  // made while a creation runs wait for it and then re-join.
  QCoro::Task<> initSession();
  // StateError "No session to reconnect to." without a session.
  QCoro::Task<> reconnect();

  // ---- Operations.
  QCoro::Task<> sendMessage(QString content, QList<ChatAttachment> attachments = {},
                            std::optional<Json> metadata = std::nullopt);
  QCoro::Task<> removeQueuedMessage(QString queueId);
  QCoro::Task<> answerQuestion(QString answer);
  // `choice` is the option text the user picked ("Approve", "Deny", "Always allow").
  QCoro::Task<> resolvePermission(QString choice, QString permissionId, std::optional<QString> suggestedRule);
  // The service's reply as it came.
  QCoro::Task<Json> executeSlashCommand(QString line);
  QCoro::Task<GoAgentCompactionResult> compactSession();
  QCoro::Task<> cancelAgent();
  // Empties the local conversation also when the service refuses the command.
  QCoro::Task<> clearSession();
  QCoro::Task<> toggleAutoAnswer();
  // Whether the service is still busy; applies its snapshot when that is newer.
  QCoro::Task<bool> reconcileProcessingState();

  // The polls (tests move a fake clock and run them).
  PeriodicTicker& fingerprintTicker() { return fingerprintTicker_; }
  PeriodicTicker& workerStatusTicker() { return workerStatusTicker_; }

 signals:
  void sessionCreationEnded();

 protected:
  QList<ChatMessage> currentMessages() const override { return state().messages; }
  void updateMessages(QList<ChatMessage> messages) override;

 private:
  void update(const GoAgentSessionState::Change& change) { setState(state().copyWith(change)); }
  std::shared_ptr<ChatDomainAdapter> adapter() const;
  bool streamConnected() const;
  AgentSessionOptions sessionOptions(const std::optional<ChatSessionParams>& params,
                                     std::optional<SkillType> skill = std::nullopt) const;

  // Connection.
  QCoro::Task<> connectSse();
  void handleConnectionStatus(SseConnectionStatus status);
  std::optional<GoAgentSessionPhase> phaseForCurrentTransport(bool workerConnected);
  void startWorkerStatusPoll();
  void stopWorkerStatusPoll();
  QCoro::Task<> refreshWorkerStatus();
  void startFingerprintPoll();
  void stopFingerprintPoll();
  QCoro::Task<> pollFingerprint();
  void cleanup();
  void cancelSubscriptions();

  // Event application.
  void handleEvent(const GoAgentEvent& event);
  void applyConnected(const GoAgentEvent& event);
  void handlePart(const std::optional<Part>& part);
  void handleToolCall(const std::optional<ToolPartData>& call);
  void handleToolResult(const std::optional<Json>& result);
  void handleStatusChanged(const std::optional<QString>& status);
  void handleMessageQueued(const std::optional<QueuedMessageData>& message);
  void handleMessageRemoved(const std::optional<QString>& queueId);
  void handleComplete(const std::optional<QString>& finishReason);
  void handleError(const std::optional<QString>& error);
  void handlePermissionRequest(const std::optional<PermissionRequestPayload>& request);
  void handlePermissionResult(const std::optional<PermissionResultPayload>& result);
  void applyStateDiff(const Json& diff, qint64 version);
  QCoro::Task<> fetchAndApplyState(bool force = false, std::optional<qint64> serverVersion = std::nullopt);
  void resetConversation();

  ProviderContainer& container_;
  QString sessionKey_;
  ClientFuture client_;
  GoAgentSessionTimings timings_;
  std::optional<QString> baseUrl_;

  std::shared_ptr<GoAgentRestService> restService_;
  std::unique_ptr<GoAgentSseService> sseService_;
  QMetaObject::Connection eventSubscription_;
  QMetaObject::Connection statusSubscription_;
  qint64 lastEventId_ = 0;
  PeriodicTicker fingerprintTicker_;
  std::optional<ChatFingerprint> lastFingerprint_;
  PeriodicTicker workerStatusTicker_;
  int workerStatusFailures_ = 0;
  bool creatingSession_ = false;
};

// The short text of what a running tool works on, from its name and arguments; none for tools
// without one.
std::optional<QString> extractToolContext(const QString& toolName, const std::optional<Json>& arguments);
// The question a permission request puts to the user.
PendingQuestion buildPermissionQuestion(const PermissionRequestPayload& request);

}  // namespace brenk
