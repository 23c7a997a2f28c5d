/*
 * Fetches stored prompts and derives gateway settings from them, with one cache for each.
 * `getPrompt` turns failures into a logged empty result, whereas `buildServiceConfig` throws when
 * the prompt gives no model. Both `validatePromptForAI` and `buildServiceConfig` resolve the model
 * through `modelOf`, so they agree on what counts as missing.
 */
#include "brenk_common/ai/prompt_config_service.h"

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"

namespace brenk {

QString AIServiceConfig::toString() const {
  return QStringLiteral("AIServiceConfig(provider: %1, model: %2, temp: %3)")
      .arg(provider, model, QString::number(temperature));
}

PromptConfigService& PromptConfigService::shared() {
  static PromptConfigService service;
  return service;
}

QCoro::Task<std::optional<Prompt>> PromptConfigService::getPrompt(QString name,
                                                                  std::shared_ptr<AIServiceAccess> access) {
  // Looked up before `access` is checked, so a cached prompt is returned even with a null
  // `access`.
  if (auto it = cachedPrompts_.constFind(name); it != cachedPrompts_.constEnd()) {
    Prompt cached = *it;
    co_return std::decay_t<decltype(cached)>(cached);
  }
  std::optional<Prompt> prompt;
  try {
    // Thrown inside the try, so a null `access` is logged and gives none like a failed fetch.
    if (!access) throw StateError(QStringLiteral("No access to the signed-in user"));
    auto fetch = access->getPrompt(name);
    prompt = co_await std::move(fetch);
  } catch (...) {
    logError(QStringLiteral("Failed to fetch prompt ") + name + QStringLiteral(": ") +
             errorText(std::current_exception()));
    co_return std::nullopt;
  }
  if (!prompt) {
    logWarning(QStringLiteral("Prompt not found: ") + name);
    co_return std::nullopt;
  }
  // Reached only with a prompt in hand. Overlapping calls for one name may each fetch; the last to
  // finish replaces the entry.
  cachedPrompts_.insert(name, *prompt);
  co_return std::decay_t<decltype(prompt)>(prompt);
}

bool PromptConfigService::validatePromptForAI(const Prompt& prompt) {
  if (!prompt.modelSetting) {
    logError(QStringLiteral("Prompt validation failed: missing modelSetting"));
    return false;
  }
  if (modelOf(*prompt.modelSetting).isEmpty()) {
    logError(QStringLiteral("Prompt validation failed: missing logical model name"));
    return false;
  }
  return true;
}

QString PromptConfigService::modelOf(const ModelSetting& setting) {
  const QString name = setting.name.trimmed();
  // A name of "  " with the model name " m " gives "m"; two blanks give "", which callers treat as
  // missing.
  return name.isEmpty() ? setting.modelName.trimmed() : name;
}

AIServiceConfig PromptConfigService::buildServiceConfig(const Prompt& prompt) {
  const QString key = prompt.name + QLatin1Char('_') + prompt.id;
  // A hit returns before the model setting is read, so the first configuration built for a key
  // stays in use.
  if (auto it = cachedConfigs_.constFind(key); it != cachedConfigs_.constEnd()) return *it;
  if (!prompt.modelSetting) {
    throw ArgumentError(QStringLiteral("Prompt \"%1\" must have a modelSetting configured").arg(prompt.name));
  }
  const QString model = modelOf(*prompt.modelSetting);
  if (model.isEmpty()) {
    throw ArgumentError(QStringLiteral("Prompt \"%1\" modelSetting must have a logical model name").arg(prompt.name));
  }
  AIServiceConfig config;
  config.model = model;
  config.temperature = prompt.temperature.value_or(1.0);
  cachedConfigs_.insert(key, config);
  return config;
}

QString PromptConfigService::usageTaskTypeForPrompt(const QString& name) {
  const QString n = name.trimmed().toLower();
  // The order decides names that match twice: "image_measurement" also contains "image" but must
  // bill as IMAGE_MEASUREMENT, so "image" is tested last.
  if (n.contains(QLatin1String("measurement"))) return QStringLiteral("IMAGE_MEASUREMENT");
  if (n.contains(QLatin1String("rewrite"))) return QStringLiteral("TEXT_REWRITE");
  if (n.contains(QLatin1String("image"))) return QStringLiteral("IMAGE_PROCESS");
  return QStringLiteral("AGENT_CHAT");
}

}  // namespace brenk
