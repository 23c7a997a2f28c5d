/*
 * Turns a decoded chat-completions reply into a response object, going from the reply to its
 * usage, then to the first choice's message and its tool calls. A wrong type in a checked field
 * throws, while an absent part leaves the matching member at its default. Tool calls can be
 * written back to JSON in the shape they are read from.
 */
#include "brenk_common/ai/openai/openai_response.h"

#include "brenk_common/error/errors.h"

namespace brenk {

OpenAIUsage OpenAIUsage::fromJson(const Json& json) {
  json::requireObject(json, "usage");
  OpenAIUsage usage;
  usage.promptTokens = json::optionalInt(json, "prompt_tokens");
  usage.completionTokens = json::optionalInt(json, "completion_tokens");
  usage.totalTokens = json::optionalInt(json, "total_tokens");
  usage.cacheReadInputTokens = json::optionalInt(json, "cache_read_input_tokens");
  usage.cacheCreationInputTokens = json::optionalInt(json, "cache_creation_input_tokens");
  return usage;
}

OpenAIToolCall::OpenAIToolCall(QString id, QString name, Json arguments, QString type)
    : id_(std::move(id)), name_(std::move(name)), arguments_(std::move(arguments)), type_(std::move(type)) {}

Json OpenAIToolCall::toJson() const {
  // `dump()` makes the arguments a JSON string inside the JSON, which is the form `fromJson`
  // parses again.
  return Json{{"id", id_.toStdString()},
              {"type", type_.toStdString()},
              {"function", Json{{"name", name_.toStdString()}, {"arguments", arguments_.dump()}}}};
}

OpenAIToolCall OpenAIToolCall::fromJson(const Json& json) {
  json::requireObject(json, "tool call");
  const auto functionIt = json.find("function");
  if (functionIt == json.end() || !functionIt->is_object()) throw Error(QStringLiteral("OpenAI tool call must have function object"));
  const QString id = json::requireString(json, "id");
  const Json& function = *functionIt;
  const QString name = json::requireString(function, "name");
  const QString argumentsText = json::optionalString(function, "arguments").value_or(QStringLiteral("{}"));
  Json arguments;
  try {
    arguments = json::parse(argumentsText.toUtf8());
  } catch (const FormatError&) {
  }
  // After a failed parse `arguments` is still null, so bad JSON and valid non-objects both end
  // here: the text [1,2] becomes {"raw": "[1,2]"}.
  if (!arguments.is_object()) arguments = Json{{"raw", argumentsText.toStdString()}};
  return OpenAIToolCall(id, name, std::move(arguments),
                        json::optionalString(json, "type").value_or(QStringLiteral("function")));
}

std::shared_ptr<const OpenAIResponse> OpenAIResponse::fromJson(const Json& json) {
  json::requireObject(json, "chat completion");
  auto response = std::make_shared<OpenAIResponse>();
  for (const char* key : {"model", "id", "created"}) {
    if (auto it = json.find(key); it != json.end()) response->metadata_[key] = *it;
  }
  // Read before the choices are looked at, so a reply without a usable choice still reports its
  // token counts.
  if (const Json* usage = json::optionalObject(json, "usage")) response->usage_ = OpenAIUsage::fromJson(*usage);

  const Json* choices = json::optionalArray(json, "choices");
  // From here on a missing or malformed choice is no error: the caller gets empty content, no
  // finish reason and no tool calls.
  if (!choices || choices->empty()) return response;
  const Json& first = choices->front();
  if (!first.is_object()) return response;
  const auto messageIt = first.find("message");
  if (messageIt == first.end() || !messageIt->is_object()) return response;
  const Json* message = &*messageIt;

  response->content_ = json::optionalString(*message, "content").value_or(QString());
  response->finishReason_ = json::optionalString(first, "finish_reason");
  if (const Json* calls = json::optionalArray(*message, "tool_calls")) {
    for (const Json& call : *calls) {
      // One unreadable call throws and gives up the whole reply, so callers don't see a partial
      // list.
      response->toolCalls_.push_back(std::make_shared<OpenAIToolCall>(OpenAIToolCall::fromJson(call)));
    }
  }
  return response;
}

}  // namespace brenk
