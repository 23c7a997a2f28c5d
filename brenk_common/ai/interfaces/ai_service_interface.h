#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/utils/json.h"

namespace brenk {

class CancelSignal;

// One earlier turn of a conversation, sent between the system message and the user message.
class AIMessage {
 public:
  virtual ~AIMessage() = default;
  // The chat message object, e.g. {"role": "assistant", "content": "..."}.
  virtual Json toChatMessage() const = 0;
};
using AIMessageList = QList<std::shared_ptr<const AIMessage>>;

// A function call the model asks for.
class AIToolCall {
 public:
  virtual ~AIToolCall() = default;
  virtual QString id() const = 0;
  virtual QString name() const = 0;
  virtual Json arguments() const = 0;
  virtual QString type() const = 0;
  virtual Json toJson() const = 0;
};

// Token counts of one reply.
struct AIUsage {
  std::optional<qint64> promptTokens;
  std::optional<qint64> completionTokens;
  std::optional<qint64> totalTokens;
  std::optional<qint64> cacheReadInputTokens;
  std::optional<qint64> cacheCreationInputTokens;
};

// A model's reply as callers see it.
class AIResponse {
 public:
  virtual ~AIResponse() = default;
  // The reply's text; "" when it has none.
  virtual QString content() const = 0;
  // "model", "id" and "created" of the reply, each when present.
  virtual Json metadata() const = 0;
  virtual std::optional<QString> finishReason() const = 0;
  virtual std::optional<AIUsage> usage() const = 0;
  virtual QList<std::shared_ptr<const AIToolCall>> toolCalls() const = 0;
};

struct AIServiceInfo {
  QString providerName;
};

// The language-model gateway as its users see it. A call given a cancel signal stops its request
// when the signal is cancelled (the caller's own time limit).
class AIServiceInterface {
 public:
  virtual ~AIServiceInterface() = default;

  virtual QCoro::Task<std::shared_ptr<const AIResponse>> getChatResponse(
      AIMessageList history, QString systemPrompt, QString userMessage,
      std::shared_ptr<CancelSignal> cancel = nullptr) = 0;

  // One image inline; `imageFormat` is "png", "jpeg", "webp" or "gif".
  virtual QCoro::Task<std::shared_ptr<const AIResponse>> getChatResponseWithImages(
      AIMessageList history, QByteArray imageBytes, QString imageFormat, QString systemPrompt, QString userMessage,
      std::shared_ptr<CancelSignal> cancel = nullptr) = 0;

  virtual AIServiceInfo getServiceInfo() const = 0;
};

}  // namespace brenk
