/*
 * Turns a stored prompt into a chat client for the gateway and keeps finished clients for reuse.
 * The factory looks its key up first and on a miss asks the builder, which checks the prompt, maps
 * its settings and hands the client two getters bound to the session. Building by name first
 * fetches the prompt and then takes the same path as building from a prompt. Both kinds of key
 * live in one hash, so one prompt requested both ways yields two clients.
 */
#include "brenk_common/ai/ai_service_factory.h"

#include "brenk_common/error/errors.h"

namespace brenk {

namespace {

QCoro::Task<std::optional<QString>> tokenOf(std::shared_ptr<AIServiceAccess> access) {
  auto fetch = access->getAccessToken(false);
  const std::optional<QString> token = co_await std::move(fetch);
  co_return std::optional<QString>(token);
}

QCoro::Task<std::optional<QString>> userIdOf(std::shared_ptr<AIServiceAccess> access) {
  const std::optional<QString> id = access->currentUserId();
  co_return std::optional<QString>(id);
}

}  // namespace

OptionalTextGetter sessionTokenGetter(std::shared_ptr<AIServiceAccess> access) {
  // The getter owns a share of the access, so a cached client can still ask for a token after the
  // caller has released its own pointer.
  return [access] { return tokenOf(access); };
}

OptionalTextGetter sessionUserIdGetter(std::shared_ptr<AIServiceAccess> access) {
  return [access] { return userIdOf(access); };
}

std::shared_ptr<AIServiceInterface> AIServiceConfigBuilder::buildFromPrompt(const Prompt& prompt,
                                                                            std::shared_ptr<AIServiceAccess> access) {
  if (!PromptConfigService::validatePromptForAI(prompt)) {
    throw ArgumentError(QStringLiteral("Invalid prompt configuration: ") + prompt.name);
  }
  if (!access) throw StateError(QStringLiteral("No access to the signed-in user"));
  const AIServiceConfig config = prompts_->buildServiceConfig(prompt);
  OpenAIChatServiceSettings settings;
  settings.model = config.model;
  settings.temperature = config.temperature;
  settings.maxCompletionTokens = static_cast<int>(prompt.maxTokens.value_or(2048));
  settings.thinkingBudget = prompt.thinkingBudget;
  settings.usageTaskType = PromptConfigService::usageTaskTypeForPrompt(prompt.name);
  settings.accessTokenGetter = sessionTokenGetter(access);
  settings.userIdGetter = sessionUserIdGetter(access);
  // Read once at build time, unlike the token and the user id, which are looked up on each call of
  // their getters.
  settings.apiBaseUrl = access->apiBaseUrl();
  return std::make_shared<OpenAIChatService>(std::move(settings));
}

QCoro::Task<std::shared_ptr<AIServiceInterface>> AIServiceConfigBuilder::buildFromPromptName(
    QString name, std::shared_ptr<AIServiceAccess> access) {
  // Taken into a local before the first suspension, so the rest of the coroutine does not touch
  // this builder; only the prompt service must still exist when it resumes.
  auto* prompts = prompts_;
  auto fetch = prompts->getPrompt(name, access);
  const std::optional<Prompt> prompt = co_await std::move(fetch);
  if (!prompt) throw ArgumentError(QStringLiteral("Prompt not found: ") + name);
  co_return AIServiceConfigBuilder(*prompts).buildFromPrompt(*prompt, access);
}

AIServiceFactory& AIServiceFactory::shared() {
  static AIServiceFactory factory;
  return factory;
}

std::shared_ptr<AIServiceInterface> AIServiceFactory::createFromPrompt(const Prompt& prompt,
                                                                       std::shared_ptr<AIServiceAccess> access) {
  // Name "summary" with id "7" gives "prompt_summary_7"; the other prefix keeps entries made by
  // name apart from these.
  const QString key = QStringLiteral("prompt_") + prompt.name + QLatin1Char('_') + prompt.id;
  if (auto it = cachedServices_.constFind(key); it != cachedServices_.constEnd()) return *it;
  auto service = builder_.buildFromPrompt(prompt, std::move(access));
  cachedServices_.insert(key, service);
  return service;
}

QCoro::Task<std::shared_ptr<AIServiceInterface>> AIServiceFactory::createFromPromptName(
    QString name, std::shared_ptr<AIServiceAccess> access) {
  const QString key = QStringLiteral("promptName_") + name;
  if (auto it = cachedServices_.constFind(key); it != cachedServices_.constEnd()) {
    auto cached = *it;
    co_return std::decay_t<decltype(cached)>(cached);
  }
  auto build = builder_.buildFromPromptName(name, std::move(access));
  const std::shared_ptr<AIServiceInterface> service = co_await std::move(build);
  cachedServices_.insert(key, service);
  co_return std::shared_ptr<AIServiceInterface>(service);
}

}  // namespace brenk
