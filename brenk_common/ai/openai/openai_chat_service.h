#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/ai/interfaces/ai_service_interface.h"
#include "brenk_common/ai/openai/openai_response.h"
#include "brenk_common/ai/openai/openai_service_error.h"

namespace brenk {

// Yields a text or none, asked anew on every request (a token, a user id).
using OptionalTextGetter = std::function<QCoro::Task<std::optional<QString>>()>;

// The gateway's usage task types.
namespace task_type {
inline const QString textRewrite = QStringLiteral("TEXT_REWRITE");
inline const QString imageProcess = QStringLiteral("IMAGE_PROCESS");
inline const QString imageMeasurement = QStringLiteral("IMAGE_MEASUREMENT");
inline const QString agentChat = QStringLiteral("AGENT_CHAT");
}  // namespace task_type

struct OpenAIChatServiceSettings {
  QString model;
  double temperature = 1.0;
  int maxCompletionTokens = 0;  // sent only when above 0
  std::optional<qint64> thinkingBudget;
  QString usageTaskType;
  OptionalTextGetter accessTokenGetter;
  OptionalTextGetter userIdGetter;
  std::optional<QString> apiBaseUrl;  // the configured API base address when unset
  std::chrono::milliseconds visionTimeout{std::chrono::minutes(10)};
};

// The client of the service's OpenAI-compatible gateway ("/v1/chat/completions"). A plain POST
// with its own headers: no retries, no shared time-out; every call is billed to the signed-in
// user ("X-Kestrova-User-UID") and to a task type ("X-Kestrova-Task-Type"). Configured once;
// calls may overlap. Every failure is an OpenAIServiceError.
class OpenAIChatService : public AIServiceInterface {
 public:
  explicit OpenAIChatService(OpenAIChatServiceSettings settings);

  // No time limit of its own: callers bound it (and cancel it through `cancel`).
  QCoro::Task<std::shared_ptr<const AIResponse>> getChatResponse(
      AIMessageList history, QString systemPrompt, QString userMessage,
      std::shared_ptr<CancelSignal> cancel = nullptr) override;
  // Waits at most the vision time-out (10 minutes) for the whole reply.
  QCoro::Task<std::shared_ptr<const AIResponse>> getChatResponseWithImages(
      AIMessageList history, QByteArray imageBytes, QString imageFormat, QString systemPrompt, QString userMessage,
      std::shared_ptr<CancelSignal> cancel = nullptr) override;
  AIServiceInfo getServiceInfo() const override { return {QStringLiteral("OpenAI")}; }

  const OpenAIChatServiceSettings& settings() const { return settings_; }
  // "<API base>/v1"
  QString v1BaseUrl() const;

  // "low" (1-99), "medium" (100-1000), "high" (above 1000); none for no budget or 0 and less.
  static std::optional<QString> reasoningEffortFor(std::optional<qint64> thinkingBudget);
  // The data-URL type of an image format: image/png, image/webp, image/gif, else image/jpeg.
  static QString mimeTypeForFormat(const QString& imageFormat);

  Json buildTextMessages(const AIMessageList& history, const QString& systemPrompt, const QString& userMessage) const;
  Json buildVisionMessages(const AIMessageList& history, const QByteArray& imageBytes, const QString& imageFormat,
                           const QString& systemPrompt, const QString& userMessage) const;
  Json buildBody(Json messages) const;

 private:
  struct Header {
    QByteArray name;
    QByteArray value;
  };
  QCoro::Task<QList<Header>> buildHeaders() const;
  QCoro::Task<std::shared_ptr<const AIResponse>> send(Json body, std::optional<std::chrono::milliseconds> timeout,
                                                      std::shared_ptr<CancelSignal> cancel, bool vision) const;

  OpenAIChatServiceSettings settings_;
};

}  // namespace brenk
