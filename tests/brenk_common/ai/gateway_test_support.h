#pragma once

#include <QCoroTask>
#include <optional>

#include "brenk_common/ai/openai/openai_chat_service.h"

namespace gatewaytest {

inline QCoro::Task<std::optional<QString>> yieldText(std::optional<QString> value) { co_return value; }

// A getter that always yields `value`.
inline brenk::OptionalTextGetter fixedText(std::optional<QString> value) {
  return [value] { return yieldText(value); };
}

// Settings of a client that talks to `baseUrl` for the user "user-7" with `token`.
inline brenk::OpenAIChatServiceSettings settingsFor(const QString& baseUrl, const QString& token) {
  brenk::OpenAIChatServiceSettings s;
  s.model = QStringLiteral("gpt-test");
  s.temperature = 0.4;
  s.maxCompletionTokens = 512;
  s.usageTaskType = brenk::task_type::textRewrite;
  s.accessTokenGetter = fixedText(token);
  s.userIdGetter = fixedText(QStringLiteral("user-7"));
  s.apiBaseUrl = baseUrl;
  return s;
}

}  // namespace gatewaytest
