#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/ai/interfaces/ai_service_access.h"
#include "brenk_common/models/prompt.h"

namespace brenk {

// What a prompt's model settings make of a gateway client.
struct AIServiceConfig {
  QString provider = QStringLiteral("v1");
  QString model;
  double temperature = 1.0;

  // "AIServiceConfig(provider: v1, model: m, temp: 0.7)"
  QString toString() const;
};

// Stored prompts by name and the gateway settings they give. The process-wide instance
// (`shared()`) keeps every prompt and configuration it fetched for the whole run; a failure is
// never kept, so the next call fetches again.
class PromptConfigService {
 public:
  static PromptConfigService& shared();

  // The cached prompt of that name, else the fetched one. A missing prompt or any failure is
  // logged and gives none.
  QCoro::Task<std::optional<Prompt>> getPrompt(QString name, std::shared_ptr<AIServiceAccess> access);

  // False (logged) without a model setting, or when its name and model name are both blank.
  static bool validatePromptForAI(const Prompt& prompt);
  // Cached under name + "_" + id. ArgumentError without a model setting or a model name.
  AIServiceConfig buildServiceConfig(const Prompt& prompt);
  // The task type a prompt's name bills its calls to.
  static QString usageTaskTypeForPrompt(const QString& name);
  // The model a prompt runs with: the setting's name when not blank, else its model name, trimmed.
  static QString modelOf(const ModelSetting& setting);

 private:
  QHash<QString, Prompt> cachedPrompts_;
  QHash<QString, AIServiceConfig> cachedConfigs_;
};

}  // namespace brenk
