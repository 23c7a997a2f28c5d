#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "brenk_common/services/chat/agent_records.h"
#include "brenk_common/services/chat/chat_message.h"
#include "brenk_common/services/chat/sse_connection_status.h"
#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// Lifecycle of a session as its controller drives it.
enum class GoAgentSessionPhase {
  idle,
  creatingSession,
  sessionCreated,
  connectingStream,
  streamConnected,
  ready,
  reconnecting,
  disconnected,
  workerOffline
};
// "GoAgentSessionPhase.<value>"
QString toString(GoAgentSessionPhase phase);
// "SseConnectionStatus.<value>"
QString toString(SseConnectionStatus status);

// What an adapter asks a new session to be created with.
struct ChatSessionParams {
  AgentType agentType = AgentType::build;
  std::optional<QString> assessmentUid;
  std::optional<QString> country;  // not sent
  std::optional<QString> assessmentCategory;
  std::optional<QString> recordFileUid;
  std::optional<QString> rateScope;
};

// A file already uploaded by the adapter and attached to a message.
struct ChatAttachment {
  QString uid;
  QString name;
  bool isImage = false;
  Json toJson() const;
};

// What an adapter builds a message's metadata from.
struct ChatMessageDraft {
  QStringList attachmentUids;
};

// Whether the panel offers to compact the conversation. Every state change gives a new value.
struct GoAgentCompactionMetrics {
  bool shouldOfferCompaction = false;
  // Offered when a threshold is known and the input tokens are above half of it.
  static GoAgentCompactionMetrics from(qint64 compactionThresholdTokens, qint64 llmInputTokens);
};

struct GoAgentCompactionResult {
  bool success = false;
  QString message;
};

// An integer unchanged, another number truncated toward zero, anything else none.
std::optional<qint64> intFromJson(const Json& value);

// One agent session as the panel shows it. Immutable: changes go through copyWith.
struct GoAgentSessionState {
  std::optional<AgentSession> session;
  QList<ChatMessage> messages;
  bool isConnected = false;
  bool workerConnected = false;
  GoAgentSessionPhase phase = GoAgentSessionPhase::idle;
  bool isProcessing = false;
  QString streamingMessage;
  bool isStreaming = false;
  QList<Part> streamingParts;
  std::optional<PendingQuestion> pendingQuestion;
  AgentStatus agentStatus = AgentStatus::idle;
  std::optional<QString> currentTool;
  std::optional<QString> currentToolContext;
  std::optional<QString> error;
  SseConnectionStatus connectionStatus = SseConnectionStatus::disconnected;
  QString currentAgentType = QStringLiteral("build");
  std::optional<QMap<QString, qint64>> tokenUsage;
  qint64 llmInputTokens = 0;
  qint64 llmOutputTokens = 0;
  qint64 compactionThresholdTokens = 0;
  std::optional<Json> stateMetadata;
  bool isSubagentActive = false;
  std::optional<QString> subagentTool;
  std::optional<QString> subagentStatus;
  std::optional<DateTime> lastSseEventTime;
  bool autoAnswer = false;
  qint64 stateVersion = 0;
  bool stateLoaded = false;
  QStringList suggestions;
  QList<QueuedMessageData> queuedMessages;
  QList<GoAgentTodoItem> todos;
  std::optional<GoAgentPlanSummary> plan;
  std::optional<GoAgentGoalSummary> goal;

  // The fields a copy takes anew; a set clear flag empties its field even when a value is given.
  struct Change {
    std::optional<AgentSession> session;
    std::optional<QList<ChatMessage>> messages;
    std::optional<bool> isConnected;
    std::optional<bool> workerConnected;
    std::optional<GoAgentSessionPhase> phase;
    std::optional<bool> isProcessing;
    std::optional<QString> streamingMessage;
    std::optional<bool> isStreaming;
    std::optional<QList<Part>> streamingParts;
    std::optional<PendingQuestion> pendingQuestion;
    std::optional<AgentStatus> agentStatus;
    std::optional<QString> currentTool;
    std::optional<QString> currentToolContext;
    std::optional<QString> error;
    std::optional<SseConnectionStatus> connectionStatus;
    std::optional<QString> currentAgentType;
    std::optional<QMap<QString, qint64>> tokenUsage;
    std::optional<qint64> llmInputTokens;
    std::optional<qint64> llmOutputTokens;
    std::optional<qint64> compactionThresholdTokens;
    std::optional<Json> stateMetadata;
    std::optional<bool> isSubagentActive;
    std::optional<QString> subagentTool;
    std::optional<QString> subagentStatus;
    std::optional<DateTime> lastSseEventTime;
    std::optional<bool> autoAnswer;
    std::optional<qint64> stateVersion;
    std::optional<bool> stateLoaded;
    std::optional<QStringList> suggestions;
    std::optional<QList<QueuedMessageData>> queuedMessages;
    std::optional<QList<GoAgentTodoItem>> todos;
    std::optional<GoAgentPlanSummary> plan;
    std::optional<GoAgentGoalSummary> goal;
    bool clearCurrentTool = false;
    bool clearCurrentToolContext = false;
    bool clearError = false;
    bool clearGoal = false;
    bool clearPendingQuestion = false;
    bool clearPlan = false;
    bool clearStateMetadata = false;
    bool clearSubagentStatus = false;
    bool clearSubagentTool = false;
  };

  GoAgentSessionState copyWith(const Change& change) const;
  GoAgentCompactionMetrics compactionMetrics() const {
    return GoAgentCompactionMetrics::from(compactionThresholdTokens, llmInputTokens);
  }
};

}  // namespace brenk
