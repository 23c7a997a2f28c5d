#include "brenk_common/services/chat/agent_records.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace brenk {

namespace {

// One enum's words: wire holds the text used in JSON, names the text after the dot in toString. An
// enumerator's number is the index into both arrays, so the enumerators must count up from 0 in
// exactly the order listed in the tables. Too many words fail to compile, but too few do compile
// and leave null pointers at the end, so a new enumerator needs N and both lists changed together.
template <typename E, size_t N>
struct EnumWords {
  const char* enumName;
  const char* wire[N];
  const char* names[N];

  // The value must be a declared enumerator, as its number is used directly as the index.
  QString wireOf(E value) const { return QString::fromLatin1(wire[static_cast<size_t>(value)]); }
  QString nameOf(E value) const {
    return QString::fromLatin1(enumName) + QLatin1Char('.') + QString::fromLatin1(names[static_cast<size_t>(value)]);
  }
  // Compares exactly, letter case included, and turns the index found back into the enumerator.
  // For PartType, "step_start" matches at index 3, whose name is "stepStart"; "Step_Start" gives
  // none. The caller picks the fallback.
  std::optional<E> find(const std::optional<QString>& text) const {
    if (!text) return std::nullopt;
    for (size_t i = 0; i < N; ++i) {
      if (*text == QLatin1String(wire[i])) return static_cast<E>(i);
    }
    return std::nullopt;
  }
};

const EnumWords<SessionStatus, 7> kSessionStatus{
    "SessionStatus",
    {"idle", "processing", "waiting", "completed", "error", "compacting", "archived"},
    {"idle", "processing", "waiting", "completed", "error", "compacting", "archived"}};
const EnumWords<ToolPartState, 5> kToolPartState{"ToolPartState",
                                                 {"pending", "running", "completed", "blocked", "error"},
                                                 {"pending", "running", "completed", "blocked", "error"}};
// Wire words use hyphens here and underscores in the tables for PartType and AgentStatus, so one
// cannot be derived from another by a common rule.
const EnumWords<SkillType, 6> kSkillType{
    "SkillType",
    {"basic-assessment", "damage-assessment", "general-assessment", "tender-assessment", "varnoke", "marketing"},
    {"basicAssessment", "damageAssessment", "generalAssessment", "tenderAssessment", "varnoke", "marketing"}};
const EnumWords<AgentType, 5> kAgentType{"AgentType",
                                         {"build", "plan", "orchestrator", "explore", "general"},
                                         {"build", "plan", "orchestrator", "explore", "general"}};
const EnumWords<PartType, 6> kPartType{"PartType",
                                       {"text", "reasoning", "tool", "step_start", "step_finish", "error"},
                                       {"text", "reasoning", "tool", "stepStart", "stepFinish", "error"}};
const EnumWords<AgentStatus, 14> kAgentStatus{
    "AgentStatus",
    {"idle", "thinking", "sending", "analyzing", "continuing", "reasoning", "resuming", "calling_ai", "streaming",
     "tool_calling", "token_usage", "compacting", "retrying", "saving"},
    {"idle", "thinking", "sending", "analyzing", "continuing", "reasoning", "resuming", "callingAi", "streaming",
     "toolCalling", "tokenUsage", "compacting", "retrying", "saving"}};

// The fallback replaces a missing text, not an empty one: an empty string that is present is kept.
QString stringOr(const Json& json, std::string_view key, const QString& fallback = {}) {
  return json::optionalString(json, key).value_or(fallback);
}

// A read-only text key: checked, not kept.
void checkString(const Json& json, std::string_view key) { (void)json::optionalString(json, key); }

// Decodes a text holding JSON; none when it does not decode (malformed, or nested too deep for
// the reader) or is not an object.
std::optional<Json> decodedObject(const QString& text) {
  Json decoded;
  try {
    // FormatError alone is turned into none; other exceptions pass through to the caller.
    decoded = json::parse(text.toUtf8());
  } catch (const FormatError&) {
    return std::nullopt;
  }
  if (!decoded.is_object()) return std::nullopt;
  return decoded;
}

}  // namespace

// Gives the JSON word, such as "basic-assessment" for SkillType::basicAssessment; toString gives
// "SkillType.basicAssessment" for the same value and is not meant to be read back by the
// FromString functions.
QString toWire(SessionStatus value) { return kSessionStatus.wireOf(value); }
QString toWire(ToolPartState value) { return kToolPartState.wireOf(value); }
QString toWire(SkillType value) { return kSkillType.wireOf(value); }
QString toWire(AgentType value) { return kAgentType.wireOf(value); }
QString toWire(PartType value) { return kPartType.wireOf(value); }
QString toWire(AgentStatus value) { return kAgentStatus.wireOf(value); }

QString toString(SessionStatus value) { return kSessionStatus.nameOf(value); }
QString toString(ToolPartState value) { return kToolPartState.nameOf(value); }
QString toString(SkillType value) { return kSkillType.nameOf(value); }
QString toString(AgentType value) { return kAgentType.nameOf(value); }
QString toString(PartType value) { return kPartType.nameOf(value); }
QString toString(AgentStatus value) { return kAgentStatus.nameOf(value); }

// Missing and unknown words both become the fallback, so a status word this table does not know is
// read as idle instead of failing the record.
SessionStatus sessionStatusFromString(const std::optional<QString>& text) {
  return kSessionStatus.find(text).value_or(SessionStatus::idle);
}
ToolPartState toolPartStateFromString(const std::optional<QString>& text) {
  return kToolPartState.find(text).value_or(ToolPartState::pending);
}
AgentType agentTypeFromString(const std::optional<QString>& text) {
  return kAgentType.find(text).value_or(AgentType::build);
}
PartType partTypeFromString(const std::optional<QString>& text) { return kPartType.find(text).value_or(PartType::text); }
AgentStatus agentStatusFromString(const std::optional<QString>& text) {
  return kAgentStatus.find(text).value_or(AgentStatus::idle);
}
// Separates no skill from an unknown skill: missing or empty text gives none, while a word outside
// the table gives damageAssessment.
std::optional<SkillType> skillTypeFromString(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  return kSkillType.find(text).value_or(SkillType::damageAssessment);
}

namespace agentjson {

qint64 lenientInt(const Json& object, std::string_view key) {
  const Json* value = json::find(object, key);
  if (!value) return 0;
  if (value->is_number_integer()) return value->get<qint64>();
  if (value->is_number()) {
    const double d = value->get<double>();
    // Casting a double outside the qint64 range is undefined in C++. The limit lies just under the
    // largest qint64, about 9.22e18, and NaN and infinity are stopped first.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return 0;
    return static_cast<qint64>(std::trunc(d));
  }
  if (value->is_string()) {
    bool ok = false;
    const qint64 parsed = QString::fromStdString(value->get<std::string>()).toLongLong(&ok, 10);
    return ok ? parsed : 0;
  }
  return 0;
}

// Keeps integer entries and skips the rest: {"a": 5, "b": "x", "c": 1.5} gives a map with just a =
// 5. A value that is no object gives none, while an object without integers gives an empty map.
std::optional<QMap<QString, qint64>> integerEntries(const Json* value) {
  if (!value || !value->is_object()) return std::nullopt;
  QMap<QString, qint64> out;
  for (auto it = value->begin(); it != value->end(); ++it) {
    if (it->is_number_integer()) out.insert(QString::fromStdString(it.key()), it->get<qint64>());
  }
  return out;
}

DateTime requireDate(const Json& object, std::string_view key) {
  return DateTime::parse(json::requireString(object, key));
}

// A missing key gives none, but a text that is present goes to DateTime::parse whatever it holds,
// the empty text included.
std::optional<DateTime> optionalDate(const Json& object, std::string_view key) {
  const std::optional<QString> text = json::optionalString(object, key);
  if (!text) return std::nullopt;
  return DateTime::parse(*text);
}

// A string is given without quotes, and other values as compact JSON: "abc" gives abc, and an
// array of 1 and 2 gives [1,2].
QString textForm(const Json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

}  // namespace agentjson

// The session id, created_at and expires_at are required; the other kept fields have fallbacks or
// stay empty.
AgentSession AgentSession::fromJson(const Json& json) {
  json::requireObject(json, "agent session");
  AgentSession session;
  session.sessionId = json::requireString(json, "session_id");
  session.agentType = agentTypeFromString(json::optionalString(json, "agent_type"));
  checkString(json, "agent_name");
  session.skill = skillTypeFromString(json::optionalString(json, "skill"));
  // The session's status and error are checked here but not stored in the record.
  checkString(json, "status");
  checkString(json, "error");
  session.messageCount = json::optionalInt(json, "message_count").value_or(0);
  session.createdAt = agentjson::requireDate(json, "created_at");
  // Needs createdAt to be set already: a session without updated_at counts as last changed when it
  // was created.
  session.updatedAt = agentjson::optionalDate(json, "updated_at").value_or(session.createdAt);
  session.expiresAt = agentjson::requireDate(json, "expires_at");
  session.workerConnected = json::optionalBool(json, "worker_connected").value_or(false);
  for (const char* key : {"worker_kind", "worker_id", "worker_network_id"}) checkString(json, key);
  (void)json::optionalArray(json, "worker_capabilities");
  session.dispatchPolicy = json::optionalString(json, "dispatch_policy");
  return session;
}

// Does not check that the JSON is an object; SessionStateBuffer::fromJson does so before calling.
ClientMessage ClientMessage::fromJson(const Json& json) {
  ClientMessage message;
  message.role = stringOr(json, "role", QStringLiteral("assistant"));
  message.content = stringOr(json, "content");
  return message;
}

AgentMessage AgentMessage::fromJson(const Json& json) {
  json::requireObject(json, "agent message");
  AgentMessage message;
  message.role = stringOr(json, "role", QStringLiteral("assistant"));
  message.content = stringOr(json, "content");
  if (const Json* parts = json::optionalArray(json, "parts")) {
    // The decoded parts are dropped. Decoding them still matters, because a part that throws makes
    // the whole message fail.
    for (const Json& part : *parts) Part::fromJson(json::requireObject(part, "parts"));
  }
  (void)json::optionalObject(json, "metadata");
  return message;
}

// Accepts two shapes. In the nested one, name and arguments sit under "function" and the arguments
// are JSON held in a text; in the flat one, they sit at the top level and the arguments may be an
// object or such a text. A text like "{\"page\": 2}" becomes an object with page = 2, while "[2]"
// or broken JSON leaves the arguments unset without failing the tool.
ToolPartData ToolPartData::fromJson(const Json& json) {
  json::requireObject(json, "tool");
  ToolPartData tool;
  // The presence of the key picks the shape. Once it is there, the flat name and arguments are not
  // consulted, even if the function gives no name.
  if (json.contains("function")) {
    const Json* function = json::optionalObject(json, "function");
    if (function) {
      tool.name = stringOr(*function, "name");
      const std::optional<QString> arguments = json::optionalString(*function, "arguments");
      if (arguments && !arguments->isEmpty()) tool.arguments = decodedObject(*arguments);
    }
    checkString(json, "id");
    return tool;
  }
  if (const Json* arguments = json::find(json, "arguments")) {
    if (arguments->is_object()) {
      // An object is taken as it is; an empty text is skipped and leaves the arguments unset.
      tool.arguments = *arguments;
    } else if (arguments->is_string() && !arguments->get_ref<const std::string&>().empty()) {
      tool.arguments = decodedObject(QString::fromStdString(arguments->get<std::string>()));
    }
  }
  tool.name = stringOr(json, "name");
  for (const char* key : {"tool_call_id", "input", "output", "error"}) checkString(json, key);
  return tool;
}

// Keeps id, type and tool. An unknown or missing type is read as text, and the status, text and
// step are read without being stored.
Part Part::fromJson(const Json& json) {
  json::requireObject(json, "part");
  Part part;
  part.id = stringOr(json, "id");
  checkString(json, "message_id");
  part.type = partTypeFromString(json::optionalString(json, "type"));
  toolPartStateFromString(json::optionalString(json, "status"));
  checkString(json, "text");
  // The tool is decoded whenever it is present, whatever the part's type says.
  if (const Json* tool = json::optionalObject(json, "tool")) part.tool = ToolPartData::fromJson(*tool);
  checkString(json, "step");
  (void)json::optionalObject(json, "metadata");
  return part;
}

PendingQuestion PendingQuestion::fromJson(const Json& json) {
  json::requireObject(json, "question");
  PendingQuestion question;
  question.id = stringOr(json, "id");
  question.question = stringOr(json, "question");
  // The array is looked for first, so a question without options keeps the field's default.
  if (json::optionalArray(json, "options")) question.options = json::optionalStringList(json, "options");
  question.multiSelect = json::optionalBool(json, "multi_select").value_or(false);
  question.header = json::optionalString(json, "header");
  question.context = json::optionalString(json, "context");
  return question;
}

PermissionRequestPayload PermissionRequestPayload::fromJson(const Json& json) {
  json::requireObject(json, "permission");
  PermissionRequestPayload payload;
  payload.id = stringOr(json, "id");
  payload.kind = stringOr(json, "kind");
  payload.suggestedRule = stringOr(json, "suggested_rule");
  // Without a data object the field keeps its default.
  if (const Json* data = json::optionalObject(json, "data")) payload.data = *data;
  return payload;
}

PermissionResultPayload PermissionResultPayload::fromJson(const Json& json) {
  json::requireObject(json, "permission_result");
  PermissionResultPayload payload;
  payload.id = stringOr(json, "id");
  payload.decision = stringOr(json, "decision");
  checkString(json, "rule");
  return payload;
}

QueuedMessageData QueuedMessageData::fromJson(const Json& json) {
  json::requireObject(json, "queued");
  QueuedMessageData queued;
  queued.id = stringOr(json, "id");
  queued.content = stringOr(json, "content");
  // A missing position is read as 0, the same as a position of 0 that was sent.
  queued.position = json::optionalInt(json, "position").value_or(0);
  return queued;
}

// Expects an object; SessionStateBuffer::fromJson passes a plan on only after checking that.
GoAgentPlanSummary GoAgentPlanSummary::fromJson(const Json& json) {
  GoAgentPlanSummary plan;
  plan.id = stringOr(json, "id");
  plan.name = stringOr(json, "name");
  plan.status = stringOr(json, "status");
  plan.markdown = stringOr(json, "markdown");
  checkString(json, "objective");
  return plan;
}

GoAgentGoalSummary GoAgentGoalSummary::fromJson(const Json& json) {
  GoAgentGoalSummary goal;
  goal.objective = json::optionalString(json, "objective");
  goal.status = json::optionalString(json, "status");
  // The counters are read leniently, so "3" and 3.0 both count as 3 and a bad value gives 0
  // instead of losing the goal.
  goal.completed = agentjson::lenientInt(json, "completed");
  goal.total = agentjson::lenientInt(json, "total");
  goal.blocker = json::optionalString(json, "blocker");
  return goal;
}

GoAgentTodoItem GoAgentTodoItem::fromJson(const Json& json) {
  GoAgentTodoItem item;
  item.id = stringOr(json, "id");
  item.content = stringOr(json, "content");
  // An item without a status counts as pending; a status that is present is kept as raw text,
  // known word or not.
  item.status = stringOr(json, "status", QStringLiteral("pending"));
  checkString(json, "priority");
  return item;
}

// Works on the raw status text, not on SessionStatus, so a word not listed here counts as not
// processing. The words must stay equal to those in the kSessionStatus table.
bool SessionStateBuffer::isProcessing() const {
  return status == QStringLiteral("processing") || status == QStringLiteral("waiting") ||
         status == QStringLiteral("compacting");
}

SessionStateBuffer SessionStateBuffer::fromJson(const Json& json) {
  json::requireObject(json, "state");
  SessionStateBuffer state;
  if (const Json* version = json::find(json, "version")) {
    if (!version->is_number()) {
      throw TypeError(QStringLiteral("version: expected a number, got %1").arg(json::kindName(*version)));
    }
    // A fractional version is cut toward zero, so 4.0 and 4.7 both give 4; the text "4" has
    // already been refused above.
    state.version = version->is_number_integer() ? version->get<qint64>() : agentjson::lenientInt(json, "version");
  }
  if (const Json* messages = json::optionalArray(json, "messages")) {
    for (const Json& message : *messages) {
      state.messages.push_back(ClientMessage::fromJson(json::requireObject(message, "messages")));
    }
  }
  state.status = stringOr(json, "status", QStringLiteral("idle"));
  state.agentStatus = stringOr(json, "agent_status", QStringLiteral("idle"));
  state.currentTool = json::optionalString(json, "current_tool");
  if (const Json* question = json::optionalObject(json, "pending_question")) {
    state.pendingQuestion = PendingQuestion::fromJson(*question);
  }
  state.agentType = stringOr(json, "agent_type", QStringLiteral("build"));
  // Read before the token counts below, which fall back on this map.
  state.tokenUsage = agentjson::integerEntries(json::find(json, "token_usage"));
  const auto usage = [&state](const char* key) -> qint64 {
    return state.tokenUsage ? state.tokenUsage->value(QString::fromLatin1(key), 0) : 0;
  };
  state.llmInputTokens = agentjson::lenientInt(json, "llm_input_tokens");
  // Zero stands for not reported. With no llm_input_tokens and a token_usage of
  // {"last_input_tokens": 1200}, the count becomes 1200; a nonzero count sent directly wins. The
  // output count follows the same rule with last_output_tokens.
  if (state.llmInputTokens == 0) state.llmInputTokens = usage("last_input_tokens");
  state.llmOutputTokens = agentjson::lenientInt(json, "llm_output_tokens");
  if (state.llmOutputTokens == 0) state.llmOutputTokens = usage("last_output_tokens");
  state.compactionThresholdTokens = agentjson::lenientInt(json, "compaction_threshold_tokens");
  state.error = json::optionalString(json, "error");
  // Without a time in the JSON the moment of decoding is used, so decoding the same text twice can
  // give different values.
  state.updatedAt = agentjson::optionalDate(json, "updated_at").value_or(DateTime::now());
  state.subagentActive = json::optionalBool(json, "subagent_active").value_or(false);
  state.subagentTool = json::optionalString(json, "subagent_tool");
  state.subagentStatus = json::optionalString(json, "subagent_status");
  state.streamingText = stringOr(json, "streaming_text");
  state.autoAnswer = json::optionalBool(json, "auto_answer").value_or(false);
  // An array replaces the field even when it is empty or holds no objects; a missing or other
  // value leaves the default. Entries that are not objects are skipped one by one.
  if (const Json* todos = json::find(json, "todos"); todos && todos->is_array()) {
    QList<GoAgentTodoItem> items;
    for (const Json& entry : *todos) {
      if (entry.is_object()) items.push_back(GoAgentTodoItem::fromJson(entry));
    }
    state.todos = std::move(items);
  }
  if (const Json* plan = json::find(json, "plan"); plan && plan->is_object()) {
    state.plan = GoAgentPlanSummary::fromJson(*plan);
  }
  if (const Json* goal = json::find(json, "goal"); goal && goal->is_object()) {
    state.goal = GoAgentGoalSummary::fromJson(*goal);
  }
  return state;
}

AgentSlashCommandSpec AgentSlashCommandSpec::fromJson(const Json& json) {
  AgentSlashCommandSpec command;
  command.name = stringOr(json, "name");
  if (const Json* aliases = json::optionalArray(json, "aliases")) {
    for (const Json& alias : *aliases) {
      // Aliases that are not strings are skipped, and the others keep their order.
      if (alias.is_string()) command.aliases.push_back(QString::fromStdString(alias.get<std::string>()));
    }
  }
  command.description = stringOr(json, "description");
  command.argumentHint = stringOr(json, "argument_hint");
  const Json* hidden = json::find(json, "hidden");
  // Just a JSON true hides the command; 1, "true" and a missing key leave it visible.
  command.hidden = hidden && hidden->is_boolean() && hidden->get<bool>();
  checkString(json, "scope");
  return command;
}

QueueMessageResult QueueMessageResult::fromJson(const Json& json) {
  QueueMessageResult result;
  // A reply without a status is read as accepted, with position 0 and no queue id unless they are
  // given.
  result.status = stringOr(json, "status", QStringLiteral("accepted"));
  result.queueId = json::optionalString(json, "queue_id");
  result.position = json::optionalInt(json, "position").value_or(0);
  return result;
}

QString ApiException::toString() const {
  // The number is filled into the last literal alone, before the pieces are joined, so a "%1"
  // inside the message stays as it is. A message "Not found" with status 404 gives "ApiException:
  // Not found (status: 404)".
  return QStringLiteral("ApiException: ") + message() + QStringLiteral(" (status: %1)").arg(status_);
}

}  // namespace brenk
