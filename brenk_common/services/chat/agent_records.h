#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

// The records in which the agent service's JSON reaches the program. Every record is built once
// by its `fromJson` and not changed afterwards. Rules shared by every reader:
// - a key read as text, integer, flag, object or list must hold that kind when it is present and
//   not null; another kind raises TypeError (the caller then fails or drops what it was reading);
// - a missing key and a null give the stated default;
// - texts are compared exactly.

namespace brenk {

// ---- Enumerations with their wire texts. `fromString` falls back as each one states;
// `toString` gives "<Enumeration>.<value>".

enum class SessionStatus { idle, processing, waiting, completed, error, compacting, archived };
enum class ToolPartState { pending, running, completed, blocked, error };
enum class SkillType { basicAssessment, damageAssessment, generalAssessment, tenderAssessment, varnoke, marketing };
enum class AgentType { build, plan, orchestrator, explore, general };
enum class PartType { text, reasoning, tool, stepStart, stepFinish, error };
enum class AgentStatus {
  idle,
  thinking,
  sending,
  analyzing,
  continuing,
  reasoning,
  resuming,
  callingAi,
  streaming,
  toolCalling,
  tokenUsage,
  compacting,
  retrying,
  saving
};
enum class PendingQuestionSource { askUser, permission };

QString toWire(SessionStatus value);
QString toWire(ToolPartState value);
QString toWire(SkillType value);
QString toWire(AgentType value);
QString toWire(PartType value);
QString toWire(AgentStatus value);

QString toString(SessionStatus value);
QString toString(ToolPartState value);
QString toString(SkillType value);
QString toString(AgentType value);
QString toString(PartType value);
QString toString(AgentStatus value);

// None and unknown texts give the first value (`idle`, `pending`, `build`, `text`, `idle`).
SessionStatus sessionStatusFromString(const std::optional<QString>& text);
ToolPartState toolPartStateFromString(const std::optional<QString>& text);
AgentType agentTypeFromString(const std::optional<QString>& text);
PartType partTypeFromString(const std::optional<QString>& text);
AgentStatus agentStatusFromString(const std::optional<QString>& text);
// None and the empty text give no skill; an unknown text gives `damageAssessment`.
std::optional<SkillType> skillTypeFromString(const std::optional<QString>& text);

// ---- Shared readers.

namespace agentjson {
// An integer unchanged, another number truncated toward zero, a decimal text parsed (0 when it
// does not parse); anything else, null and a missing key give 0.
qint64 lenientInt(const Json& object, std::string_view key);
// The integer entries of an object, keys as texts; none unless `value` is an object.
std::optional<QMap<QString, qint64>> integerEntries(const Json* value);
// An ISO-8601 date and time; text that does not parse raises FormatError.
DateTime requireDate(const Json& object, std::string_view key);
std::optional<DateTime> optionalDate(const Json& object, std::string_view key);
// A JSON value as text: a text as it is, anything else its JSON form.
QString textForm(const Json& value);
}  // namespace agentjson

// ---- Records.

// An agent session as the service creates or fetches it.
struct AgentSession {
  QString sessionId;
  AgentType agentType = AgentType::build;
  std::optional<SkillType> skill;
  qint64 messageCount = 0;
  DateTime createdAt;
  DateTime updatedAt;
  DateTime expiresAt;
  bool workerConnected = false;
  std::optional<QString> dispatchPolicy;

  // Only a worker of the user's own may run the session.
  bool requiresOwnWorker() const { return dispatchPolicy == QStringLiteral("byo_required"); }
  // "session_id", "created_at" and "expires_at" are required.
  static AgentSession fromJson(const Json& json);
};

// One entry of a state snapshot's message history.
struct ClientMessage {
  QString role = QStringLiteral("assistant");
  QString content;
  static ClientMessage fromJson(const Json& json);
};

// One entry of the message history.
struct AgentMessage {
  QString role = QStringLiteral("assistant");
  QString content;
  static AgentMessage fromJson(const Json& json);
};

// A tool invocation, in the function-call shape ({"function": {"name", "arguments": "<json>"}})
// or the flat one ({"name", "arguments": {...} or "<json>"}).
struct ToolPartData {
  QString name;
  std::optional<Json> arguments;  // always an object when given
  static ToolPartData fromJson(const Json& json);
};

// One part of an assistant message.
struct Part {
  QString id;
  PartType type = PartType::text;
  std::optional<ToolPartData> tool;
  static Part fromJson(const Json& json);
};

// What a permission question stands for; made by the session controller.
struct PermissionMeta {
  QString permissionId;
  QString suggestedRule;
  bool operator==(const PermissionMeta& other) const = default;
};

// A question the agent waits on.
struct PendingQuestion {
  QString id;
  QString question;
  std::optional<QStringList> options;
  bool multiSelect = false;
  std::optional<QString> header;
  std::optional<QString> context;
  PendingQuestionSource source = PendingQuestionSource::askUser;
  std::optional<PermissionMeta> permission;
  // Always an ask-user question without permission data.
  static PendingQuestion fromJson(const Json& json);
  bool operator==(const PendingQuestion& other) const = default;
};

struct PermissionRequestPayload {
  QString id;
  QString kind;
  QString suggestedRule;
  Json data = Json::object();
  static PermissionRequestPayload fromJson(const Json& json);
};

struct PermissionResultPayload {
  QString id;
  QString decision;
  static PermissionResultPayload fromJson(const Json& json);
};

// A user message waiting in the session's queue.
struct QueuedMessageData {
  QString id;
  QString content;
  qint64 position = 0;
  static QueuedMessageData fromJson(const Json& json);
};

struct GoAgentPlanSummary {
  QString id;
  QString name;
  QString status;
  QString markdown;
  static GoAgentPlanSummary fromJson(const Json& json);
};

struct GoAgentGoalSummary {
  std::optional<QString> objective;
  std::optional<QString> status;
  qint64 completed = 0;
  qint64 total = 0;
  std::optional<QString> blocker;
  static GoAgentGoalSummary fromJson(const Json& json);
};

struct GoAgentTodoItem {
  QString id;
  QString content;
  QString status = QStringLiteral("pending");
  bool isInProgress() const { return status == QStringLiteral("in_progress"); }
  bool isCompleted() const { return status == QStringLiteral("completed"); }
  bool isCancelled() const { return status == QStringLiteral("cancelled"); }
  static GoAgentTodoItem fromJson(const Json& json);
};

// The state snapshot of a session.
struct SessionStateBuffer {
  qint64 version = 0;
  QList<ClientMessage> messages;
  QString status = QStringLiteral("idle");
  QString agentStatus = QStringLiteral("idle");
  std::optional<QString> currentTool;
  std::optional<PendingQuestion> pendingQuestion;
  QString agentType = QStringLiteral("build");
  std::optional<QMap<QString, qint64>> tokenUsage;
  qint64 llmInputTokens = 0;
  qint64 llmOutputTokens = 0;
  qint64 compactionThresholdTokens = 0;
  std::optional<QString> error;
  DateTime updatedAt;
  bool subagentActive = false;
  std::optional<QString> subagentTool;
  std::optional<QString> subagentStatus;
  QString streamingText;
  bool autoAnswer = false;
  std::optional<QList<GoAgentTodoItem>> todos;
  std::optional<GoAgentPlanSummary> plan;
  std::optional<GoAgentGoalSummary> goal;

  bool isProcessing() const;
  static SessionStateBuffer fromJson(const Json& json);
};

// One entry of the slash-command catalogue.
struct AgentSlashCommandSpec {
  QString name;
  QStringList aliases;
  QString description;
  QString argumentHint;
  bool hidden = false;
  static AgentSlashCommandSpec fromJson(const Json& json);
};

// The reply to a sent message: accepted at once or queued behind a running turn.
struct QueueMessageResult {
  QString status = QStringLiteral("accepted");
  std::optional<QString> queueId;
  qint64 position = 0;
  bool isQueued() const { return status == QStringLiteral("queued"); }
  static QueueMessageResult fromJson(const Json& json);
};

// The failure of an agent REST operation: the operation's prefix and the service's answer body,
// with the HTTP status.
class ApiException : public Error {
 public:
  ApiException(QString message, int status) : Error(std::move(message)), status_(status) {}
  int status() const { return status_; }
  // "ApiException: <message> (status: <status>)"
  QString toString() const override;

 private:
  int status_;
};

// The service refused the credentials of an event stream.
class SseAuthenticationException : public Error {
 public:
  using Error::Error;
  QString toString() const override { return QStringLiteral("SseAuthenticationException: ") + message(); }
};

}  // namespace brenk
