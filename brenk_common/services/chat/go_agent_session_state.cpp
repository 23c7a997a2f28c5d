/*
 * Provides the value side of an agent session: names for its phases and connection states, small
 * JSON conversions, the compaction hint and the update of the state itself. The central piece is
 * copyWith, which copies the current state, lays the given parts of a Change over the copy and
 * returns it, leaving the original untouched. Two helper overloads decide whether a field's old
 * value stays, is replaced or is emptied.
 */
#include "brenk_common/services/chat/go_agent_session_state.h"

#include <cmath>

namespace brenk {

QString toString(GoAgentSessionPhase phase) {
  // The enum value is the index, so the order here must follow the enumerators. A new phase needs
  // its name in the matching place, or the lookup picks a wrong name or reads past the table.
  // Value 5 gives "GoAgentSessionPhase.ready".
  static const char* const names[] = {"idle",         "creatingSession", "sessionCreated",
                                      "connectingStream", "streamConnected", "ready",
                                      "reconnecting", "disconnected",    "workerOffline"};
  return QStringLiteral("GoAgentSessionPhase.") + QLatin1String(names[static_cast<int>(phase)]);
}

QString toString(SseConnectionStatus status) {
  static const char* const names[] = {"disconnected", "connecting", "connected", "reconnecting"};
  return QStringLiteral("SseConnectionStatus.") + QLatin1String(names[static_cast<int>(status)]);
}

Json ChatAttachment::toJson() const {
  return Json{{"uid", uid.toStdString()}, {"name", name.toStdString()}, {"isImage", isImage}};
}

GoAgentCompactionMetrics GoAgentCompactionMetrics::from(qint64 compactionThresholdTokens, qint64 llmInputTokens) {
  GoAgentCompactionMetrics metrics;
  // A threshold of zero or less turns the offer off. With a threshold of 100000, 50000 input
  // tokens give false and 50001 give true, as exactly half is not enough.
  metrics.shouldOfferCompaction = compactionThresholdTokens > 0 &&
                                  static_cast<double>(llmInputTokens) > static_cast<double>(compactionThresholdTokens) / 2.0;
  return metrics;
}

std::optional<qint64> intFromJson(const Json& value) {
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    // Cuts toward zero: 7.9 becomes 7 and -7.9 becomes -7.
    return static_cast<qint64>(std::trunc(number));
  }
  return std::nullopt;
}

namespace {
template <typename T>
void takeGoAgentStateField(T& field, const std::optional<T>& value) {
  if (value) field = *value;
}
template <typename T>
void takeGoAgentStateField(std::optional<T>& field, const std::optional<T>& value, bool clear) {
  // An empty value means no change, so emptying an optional field needs its own flag. When both
  // are given, the flag wins and the value is ignored.
  if (clear) {
    field.reset();
  } else if (value) {
    field = value;
  }
}
}  // namespace

GoAgentSessionState GoAgentSessionState::copyWith(const Change& c) const {
  GoAgentSessionState next = *this;
  // No clear flag is consulted for session, tokenUsage and lastSseEventTime, so a copy can replace
  // them but not empty them.
  if (c.session) next.session = c.session;
  takeGoAgentStateField(next.messages, c.messages);
  takeGoAgentStateField(next.isConnected, c.isConnected);
  takeGoAgentStateField(next.workerConnected, c.workerConnected);
  takeGoAgentStateField(next.phase, c.phase);
  takeGoAgentStateField(next.isProcessing, c.isProcessing);
  takeGoAgentStateField(next.streamingMessage, c.streamingMessage);
  takeGoAgentStateField(next.isStreaming, c.isStreaming);
  takeGoAgentStateField(next.streamingParts, c.streamingParts);
  takeGoAgentStateField(next.pendingQuestion, c.pendingQuestion, c.clearPendingQuestion);
  takeGoAgentStateField(next.agentStatus, c.agentStatus);
  takeGoAgentStateField(next.currentTool, c.currentTool, c.clearCurrentTool);
  takeGoAgentStateField(next.currentToolContext, c.currentToolContext, c.clearCurrentToolContext);
  takeGoAgentStateField(next.error, c.error, c.clearError);
  takeGoAgentStateField(next.connectionStatus, c.connectionStatus);
  takeGoAgentStateField(next.currentAgentType, c.currentAgentType);
  if (c.tokenUsage) next.tokenUsage = c.tokenUsage;
  takeGoAgentStateField(next.llmInputTokens, c.llmInputTokens);
  takeGoAgentStateField(next.llmOutputTokens, c.llmOutputTokens);
  takeGoAgentStateField(next.compactionThresholdTokens, c.compactionThresholdTokens);
  takeGoAgentStateField(next.stateMetadata, c.stateMetadata, c.clearStateMetadata);
  takeGoAgentStateField(next.isSubagentActive, c.isSubagentActive);
  takeGoAgentStateField(next.subagentTool, c.subagentTool, c.clearSubagentTool);
  takeGoAgentStateField(next.subagentStatus, c.subagentStatus, c.clearSubagentStatus);
  if (c.lastSseEventTime) next.lastSseEventTime = c.lastSseEventTime;
  takeGoAgentStateField(next.autoAnswer, c.autoAnswer);
  takeGoAgentStateField(next.stateVersion, c.stateVersion);
  takeGoAgentStateField(next.stateLoaded, c.stateLoaded);
  takeGoAgentStateField(next.suggestions, c.suggestions);
  takeGoAgentStateField(next.queuedMessages, c.queuedMessages);
  takeGoAgentStateField(next.todos, c.todos);
  takeGoAgentStateField(next.plan, c.plan, c.clearPlan);
  takeGoAgentStateField(next.goal, c.goal, c.clearGoal);
  return next;
}

}  // namespace brenk
