/*
 * Converts one named stream event and its JSON object into a GoAgentEvent. fromSseData first
 * checks what applies to every event, the object itself, its session id and its timestamp, and
 * then lets the name pick the branch that sets the type and fills the matching fields. Fields the
 * branch does not touch keep their defaults. Some values are read and dropped; those reads remain
 * as checks, because a value of the wrong kind raises. A caller must therefore be ready for an
 * exception from a malformed event, while an unknown name merely yields a stateUpdate.
 */
#include "brenk_common/services/chat/go_agent_event.h"

#include <cmath>

#include "brenk_common/logging/logging.h"

namespace brenk {

namespace {

// Indexed by the enumerator's value in toString, so the names must stay in the order of
// GoAgentEventType, with one entry for each enumerator.
const char* const kTypeNames[] = {"connected",        "token",           "part",
                                  "thinking",         "toolCall",        "toolResult",
                                  "stateUpdate",      "userMessage",     "clearChat",
                                  "stateChanged",     "statusChanged",   "suggestions",
                                  "question",         "questionAnswered", "questionTimeout",
                                  "permissionRequest", "permissionResult", "messageQueued",
                                  "messageDispatched", "messageDequeued", "complete",
                                  "error",            "heartbeat",       "close"};

// The largest distance from the epoch a date may have, in seconds (100,000,000 days).
constexpr double kMaxEpochSeconds = 8.64e12;

// Checks without storing anything: the event has no timestamp field.
void checkTimestamp(const Json& data) {
  const Json* timestamp = json::find(data, "timestamp");
  if (!timestamp || !timestamp->is_number()) return;  // a text or anything else: the time of receipt
  const double seconds = timestamp->get<double>();
  // The isfinite test is needed for NaN, which would pass the range comparison since each
  // comparison with it is false. The limit itself is still accepted.
  if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxEpochSeconds) {
    throw ArgumentError(QStringLiteral("timestamp is out of the range of dates"));
  }
}

std::optional<qint64> decimal(const QString& text) {
  bool ok = false;
  const qint64 value = text.toLongLong(&ok, 10);
  // The whole text must be a number that fits 64 bits: "12" gives 12, while "", "12a" and an
  // overflowing value give none.
  if (!ok) return std::nullopt;
  return value;
}

// The first present text of `keys` looked up in `first`, then in `second`.
std::optional<QString> firstText(const Json& first, const Json& second, std::initializer_list<const char*> keys) {
  // Both spellings are tried in the first object before the second is looked at, so a nested
  // "new_status" beats an outer "newStatus".
  for (const Json* source : {&first, &second}) {
    for (const char* key : keys) {
      if (auto text = json::optionalString(*source, key)) return text;
    }
  }
  return std::nullopt;
}

// The content is a text that itself holds a JSON array, such as ["Yes","No"], hence the second
// parse. Unsuitable content gives none instead of raising, while an empty array gives an empty
// list.
std::optional<QStringList> suggestionsOf(const Json& data) {
  const Json* content = json::find(data, "content");
  if (!content || !content->is_string()) return std::nullopt;
  Json decoded;
  try {
    decoded = json::parse(std::string_view(content->get_ref<const std::string&>()));
  } catch (const FormatError&) {
    return std::nullopt;
  }
  if (!decoded.is_array()) return std::nullopt;
  QStringList out;
  for (const Json& entry : decoded) {
    // One entry that is not a text discards the whole list, so no partial set of suggestions gets
    // through.
    if (!entry.is_string()) return std::nullopt;
    out.push_back(QString::fromStdString(entry.get<std::string>()));
  }
  return out;
}

template <typename Record>
std::optional<Record> recordAt(const Json& data, const char* key) {
  // An absent key gives none, but a failure inside the record's fromJson passes on to the caller
  // of fromSseData.
  if (const Json* object = json::optionalObject(data, key)) return Record::fromJson(*object);
  return std::nullopt;
}

void readConnected(const Json& data, GoAgentEvent& event) {
  // Must be filled before the token counts below, whose lambda falls back on it.
  event.tokenUsage = agentjson::integerEntries(json::find(data, "token_usage"));
  // The status is not stored; reading it still raises for a value of the wrong kind.
  sessionStatusFromString(json::optionalString(data, "status"));
  (void)json::optionalInt(data, "message_count");
  event.agentType = agentTypeFromString(json::optionalString(data, "agent_type"));
  const auto tokens = [&](const char* key, const char* usageKey) -> std::optional<qint64> {
    const qint64 value = agentjson::lenientInt(data, key);
    // Zero counts as not given: "llm_input_tokens" 0 with "last_input_tokens" 1200 in the usage
    // map gives 1200. With no usage entry either, the field stays none.
    if (value != 0) return value;
    if (event.tokenUsage && event.tokenUsage->contains(QString::fromLatin1(usageKey))) {
      return event.tokenUsage->value(QString::fromLatin1(usageKey));
    }
    return std::nullopt;
  };
  event.llmInputTokens = tokens("llm_input_tokens", "last_input_tokens");
  event.llmOutputTokens = tokens("llm_output_tokens", "last_output_tokens");
  // Unlike the two counts above, this is set on each connected event, even to 0.
  event.compactionThresholdTokens = agentjson::lenientInt(data, "compaction_threshold_tokens");
  if (const Json* version = json::find(data, "state_version")) {
    if (!version->is_number()) {
      throw TypeError(QStringLiteral("state_version: expected a number, got %1").arg(json::kindName(*version)));
    }
    // Integers are taken directly; a number stored as a fraction goes through lenientInt.
    event.stateVersion = version->is_number_integer() ? version->get<qint64>()
                                                      : agentjson::lenientInt(data, "state_version");
  }
  event.workerConnected = json::optionalBool(data, "worker_connected");
  for (const char* key : {"worker_kind", "worker_id", "worker_network_id"}) (void)json::optionalString(data, key);
  (void)json::optionalArray(data, "worker_capabilities");
}

}  // namespace

QString toString(GoAgentEventType type) {
  return QStringLiteral("GoAgentEventType.") + QString::fromLatin1(kTypeNames[static_cast<int>(type)]);
}

GoAgentEvent GoAgentEvent::fromSseData(const QString& eventType, const Json& data, qint64 eventId) {
  using T = GoAgentEventType;
  json::requireObject(data, "event data");
  (void)json::optionalString(data, "session_id");
  checkTimestamp(data);

  GoAgentEvent event;
  // Zero or a negative id becomes 0, the field's default, so consumers have one value for "no id".
  event.eventId = eventId > 0 ? eventId : 0;
  const auto is = [&eventType](const char* name) { return eventType == QLatin1String(name); };
  const auto content = [&data] { return json::optionalString(data, "content"); };

  if (is("connected")) {
    event.type = T::connected;
    readConnected(data, event);
  } else if (is("token")) {
    event.type = T::token;
    event.content = content();
  } else if (is("part") || is("part.created") || is("part.updated") || is("part.completed")) {
    // The plain name and the created, updated and completed variants share one type, so the event
    // does not keep which of them arrived.
    event.type = T::part;
    event.part = recordAt<Part>(data, "part");
  } else if (is("thinking")) {
    event.type = T::thinking;
    event.content = content();
  } else if (is("tool_call")) {
    event.type = T::toolCall;
    event.toolCall = recordAt<ToolPartData>(data, "tool_call");
  } else if (is("tool_result")) {
    event.type = T::toolResult;
    if (const Json* result = json::optionalObject(data, "tool_result")) event.toolResult = *result;
  } else if (is("state_update")) {
    event.type = T::stateUpdate;
  } else if (is("user_message")) {
    event.type = T::userMessage;
    event.content = content();
  } else if (is("clear_chat")) {
    event.type = T::clearChat;
  } else if (is("state_changed")) {
    event.type = T::stateChanged;
    // The version arrives as text in "content"; missing or non-numeric content leaves it none,
    // unlike the number that "connected" carries.
    event.stateVersion = decimal(content().value_or(QString()));
    if (const Json* diff = json::optionalObject(data, "state_diff")) event.stateDiff = *diff;
  } else if (is("status_changed")) {
    event.type = T::statusChanged;
    const Json* nested = json::find(data, "status_changed");
    // The change may sit in a nested object or directly in the data; with no nested object, both
    // lookups read the same data.
    const Json& source = nested && nested->is_object() ? *nested : data;
    event.newStatus = firstText(source, data, {"newStatus", "new_status"});
    (void)firstText(source, data, {"oldStatus", "old_status"});
  } else if (is("suggestions")) {
    event.type = T::suggestions;
    event.suggestions = suggestionsOf(data);
  } else if (is("question") || is("question_timeout")) {
    // The question is parsed for validation and then dropped, so the event carries its type alone,
    // but a malformed question still raises.
    event.type = is("question") ? T::question : T::questionTimeout;
    (void)recordAt<PendingQuestion>(data, "question");
  } else if (is("question_answered")) {
    event.type = T::questionAnswered;
    (void)json::optionalString(data, "answer");
  } else if (is("complete")) {
    event.type = T::complete;
    event.finishReason = json::optionalString(data, "finish_reason");
  } else if (is("error")) {
    event.type = T::error;
    event.error = json::optionalString(data, "error");
  } else if (is("heartbeat")) {
    event.type = T::heartbeat;
  } else if (is("close")) {
    event.type = T::close;
  } else if (is("message_queued") || is("message_dispatched") || is("message_dequeued")) {
    event.type = is("message_queued") ? T::messageQueued : is("message_dispatched") ? T::messageDispatched
                                                                                  : T::messageDequeued;
    // The three queue events carry their record under the same key, whatever their name.
    event.queued = recordAt<QueuedMessageData>(data, "queued");
  } else if (is("permission_request")) {
    event.type = T::permissionRequest;
    event.permission = recordAt<PermissionRequestPayload>(data, "permission");
  } else if (is("permission_result")) {
    event.type = T::permissionResult;
    event.permissionResult = recordAt<PermissionResultPayload>(data, "permission_result");
  } else {
    // An unfamiliar name is logged and passed on without a payload instead of raising, so new
    // event kinds don't break the reading of a stream.
    event.type = T::stateUpdate;
    logWarning(QStringLiteral("Unknown SSE event type: ") + eventType);
  }
  return event;
}

}  // namespace brenk
