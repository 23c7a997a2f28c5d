#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "brenk_common/services/chat/agent_records.h"

namespace brenk {

enum class GoAgentEventType {
  connected,
  token,
  part,
  thinking,
  toolCall,
  toolResult,
  stateUpdate,
  userMessage,
  clearChat,
  stateChanged,
  statusChanged,
  suggestions,
  question,
  questionAnswered,
  questionTimeout,
  permissionRequest,
  permissionResult,
  messageQueued,
  messageDispatched,
  messageDequeued,
  complete,
  error,
  heartbeat,
  close
};

// "GoAgentEventType.<value>"
QString toString(GoAgentEventType type);

// One event of a session's stream in its typed form. Fields an event type does not carry are
// none.
struct GoAgentEvent {
  GoAgentEventType type = GoAgentEventType::stateUpdate;
  qint64 eventId = 0;
  std::optional<QString> content;
  std::optional<Part> part;
  std::optional<ToolPartData> toolCall;
  std::optional<Json> toolResult;
  std::optional<QString> error;
  std::optional<QString> finishReason;
  std::optional<AgentType> agentType;
  std::optional<QMap<QString, qint64>> tokenUsage;
  std::optional<qint64> llmInputTokens;
  std::optional<qint64> llmOutputTokens;
  std::optional<qint64> compactionThresholdTokens;
  std::optional<qint64> stateVersion;
  std::optional<Json> stateDiff;
  std::optional<QString> newStatus;
  std::optional<QStringList> suggestions;
  std::optional<QueuedMessageData> queued;
  std::optional<PermissionRequestPayload> permission;
  std::optional<PermissionResultPayload> permissionResult;
  std::optional<bool> workerConnected;

  // The event named `eventType` (exactly as received) with the decoded `data` object. A value of
  // the wrong kind, a nested record that fails or a numeric "timestamp" out of range raises; a
  // missing key never does. An unknown name gives a plain `stateUpdate` and a warning record.
  static GoAgentEvent fromSseData(const QString& eventType, const Json& data, qint64 eventId);
};

}  // namespace brenk
