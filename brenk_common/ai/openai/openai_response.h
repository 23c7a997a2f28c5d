#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/ai/interfaces/ai_service_interface.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// The "usage" object of a chat-completions reply.
struct OpenAIUsage : AIUsage {
  // Each of the five counts must be an integer when present (TypeError otherwise).
  static OpenAIUsage fromJson(const Json& json);
};

class OpenAIToolCall : public AIToolCall {
 public:
  OpenAIToolCall(QString id, QString name, Json arguments, QString type = QStringLiteral("function"));

  QString id() const override { return id_; }
  QString name() const override { return name_; }
  Json arguments() const override { return arguments_; }
  QString type() const override { return type_; }
  // {"id", "type", "function": {"name", "arguments"}} with the arguments as JSON text.
  Json toJson() const override;

  // "function" must be an object and its "arguments" a text ("{}" when absent); arguments that
  // are not a JSON object become {"raw": text}.
  static OpenAIToolCall fromJson(const Json& json);

 private:
  QString id_;
  QString name_;
  Json arguments_;
  QString type_;
};

class OpenAIResponse : public AIResponse {
 public:
  QString content() const override { return content_; }
  Json metadata() const override { return metadata_; }
  std::optional<QString> finishReason() const override { return finishReason_; }
  std::optional<AIUsage> usage() const override { return usage_; }
  QList<std::shared_ptr<const AIToolCall>> toolCalls() const override { return toolCalls_; }

  // A chat-completions reply object; raises TypeError / Error when it is not readable.
  static std::shared_ptr<const OpenAIResponse> fromJson(const Json& json);

 private:
  QString content_;
  Json metadata_ = Json::object();
  std::optional<QString> finishReason_;
  std::optional<AIUsage> usage_;
  QList<std::shared_ptr<const AIToolCall>> toolCalls_;
};

}  // namespace brenk
