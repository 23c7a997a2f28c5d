/*
 * Builds a gateway client from a stored prompt for the signed-in user and uses it to rewrite text
 * under a time limit. `buildClientForCurrentUser` turns the prompt's settings into client
 * settings, and `forCurrentUser` wraps the result in a service. `rewriteText` then sends the
 * prompt's content as the system prompt and the text as the user message. It works on copies of
 * the members, so a running call does not depend on the service object.
 */
#include "brenk_common/ai/rewrite_service.h"

#include "brenk_common/ai/ai_service_factory.h"
#include "brenk_common/ai/prompt_config_service.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/time_limit.h"

namespace brenk {

namespace {

const QString kRewritePrompt = QStringLiteral("rewrite_prompt");

// Takes the token by value so that the coroutine owns it, whatever becomes of the lambda that
// started it.
QCoro::Task<std::optional<QString>> yieldToken(QString token) { co_return std::decay_t<decltype(token)>(token); }

// Holds the client for as long as the call runs, even past the caller's time limit.
QCoro::Task<std::shared_ptr<const AIResponse>> chatHoldingClient(std::shared_ptr<AIServiceInterface> client,
                                                                 QString systemPrompt, QString text,
                                                                 std::shared_ptr<CancelSignal> cancel) {
  auto call = client->getChatResponse({}, systemPrompt, text, std::move(cancel));
  const std::shared_ptr<const AIResponse> response = co_await std::move(call);
  co_return std::shared_ptr<const AIResponse>(response);
}

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

}  // namespace

QCoro::Task<PromptedClient> buildClientForCurrentUser(std::shared_ptr<AIServiceAccess> access, QString promptName,
                                                      QString usageTaskType) {
  if (!access) throw StateError(QStringLiteral("No access to the signed-in user"));
  // The refresh comes first so that the prompt fetch and the token taken below use the renewed
  // session. Its result is ignored; the later take is the one that must yield a token.
  auto refresh = access->getAccessToken(true);
  co_await std::move(refresh);
  auto fetch = access->getPrompt(promptName);
  std::optional<Prompt> prompt = co_await std::move(fetch);
  if (!prompt) throw Error(QStringLiteral("Prompt %1 not found").arg(quoted(promptName)));
  auto take = access->getAccessToken(false);
  const std::optional<QString> token = co_await std::move(take);
  if (!token) throw Error(QStringLiteral("Failed to get access token for v1 LLM service"));
  if (!prompt->modelSetting) throw Error(QStringLiteral("Prompt %1 missing modelSetting").arg(quoted(promptName)));
  const QString model = PromptConfigService::modelOf(*prompt->modelSetting);
  if (model.isEmpty()) throw Error(QStringLiteral("Prompt %1 missing model name").arg(quoted(promptName)));

  OpenAIChatServiceSettings settings;
  settings.model = model;
  settings.temperature = prompt->temperature.value_or(1.0);
  // Without a stored limit 2048 is used. A stored 0 stays 0, which the client settings treat as no
  // limit to send.
  settings.maxCompletionTokens = static_cast<int>(prompt->maxTokens.value_or(2048));
  settings.thinkingBudget = prompt->thinkingBudget;
  settings.usageTaskType = usageTaskType;
  const QString fixedToken = *token;
  // The getter returns this same token on each request, so a client kept past the token's life
  // does not pick up a new one. The user id below is asked for anew instead.
  settings.accessTokenGetter = [fixedToken] { return yieldToken(fixedToken); };
  settings.userIdGetter = sessionUserIdGetter(access);
  settings.apiBaseUrl = access->apiBaseUrl();
  PromptedClient built{std::make_shared<OpenAIChatService>(std::move(settings)), std::move(*prompt)};
  co_return std::decay_t<decltype(built)>(built);
}

RewriteService::RewriteService(std::shared_ptr<AIServiceInterface> client, Prompt prompt,
                               std::shared_ptr<AIServiceAccess> access, std::chrono::milliseconds timeLimit)
    : client_(std::move(client)), prompt_(std::move(prompt)), access_(std::move(access)), timeLimit_(timeLimit) {}

QCoro::Task<RewriteService> RewriteService::forCurrentUser(std::shared_ptr<AIServiceAccess> access,
                                                           std::chrono::milliseconds timeLimit) {
  auto build = buildClientForCurrentUser(access, kRewritePrompt, task_type::textRewrite);
  PromptedClient built = co_await std::move(build);
  // `access` was copied into the build call, so it can be given away here, after the last use.
  co_return RewriteService(std::move(built.client), std::move(built.prompt), std::move(access), timeLimit);
}

QCoro::Task<QString> RewriteService::rewriteText(QString text, Progress progress) const {
  // Copies: the service object may go before the call ends.
  const auto client = client_;
  const auto access = access_;
  const auto timeLimit = timeLimit_;
  Prompt prompt = prompt_;
  // Capturing by reference is sound because `progress` is a by-value parameter and lives in the
  // coroutine frame across the waits.
  const auto report = [&progress](const QString& step) {
    if (progress) progress(step);
  };
  try {
    // Tests presence, not text: a stored but empty content is used as it is, without a fetch.
    if (prompt.content) {
      report(QStringLiteral("Using stored prompt..."));
    } else {
      report(QStringLiteral("Fetching rewrite_prompt..."));
      std::optional<Prompt> fetched;
      if (access) {
        auto fetch = access->getPrompt(kRewritePrompt);
        fetched = co_await std::move(fetch);
      }
      // A null `access` also ends here, as nothing was fetched.
      if (!fetched || !fetched->content) throw Error(QStringLiteral("Prompt \"rewrite_prompt\" not found"));
      // Replaces the local copy only. `prompt_` stays without content, so the next call fetches
      // again, and the client keeps the model and limits it was built with.
      prompt = std::move(*fetched);
    }
    if (!client) throw StateError(QStringLiteral("The rewrite has no gateway client"));
    report(QStringLiteral("Building rewrite request..."));
    report(QStringLiteral("Rewriting text with AI..."));
    const QString systemPrompt = *prompt.content;
    // Captures by value, since the request may outlast this call once the time limit has passed.
    // The limiter supplies the cancel signal, which is handed on to the gateway call.
    std::function<QCoro::Task<std::shared_ptr<const AIResponse>>(std::shared_ptr<CancelSignal>)> start =
        [client, systemPrompt, text](std::shared_ptr<CancelSignal> cancel) {
          return chatHoldingClient(client, systemPrompt, text, std::move(cancel));
        };
    auto limited = withTimeLimit<std::shared_ptr<const AIResponse>>(std::move(start), timeLimit,
                                                                     QStringLiteral("Text rewrite timed out"));
    const std::shared_ptr<const AIResponse> response = co_await std::move(limited);
    report(QStringLiteral("Rewrite completed"));
    co_return response->content();
  } catch (...) {
    // Failures of the prompt fetch, the gateway call and the progress callback all pass through
    // here; the bare `throw` keeps the exception's own type for the caller.
    logError(QStringLiteral("[AI] Text rewrite failed: ") + errorText(std::current_exception()));
    throw;
  }
}

}  // namespace brenk
