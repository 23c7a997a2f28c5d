#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <memory>

#include "brenk_common/ai/interfaces/ai_service_access.h"
#include "brenk_common/ai/interfaces/ai_service_interface.h"
#include "brenk_common/ai/openai/openai_chat_service.h"
#include "brenk_common/ai/prompt_config_service.h"

namespace brenk {

// The gateway-client getters of a signed-in session: the access token (valid at the time of
// each request, so a long-lived client stays usable) and the current user's id.
OptionalTextGetter sessionTokenGetter(std::shared_ptr<AIServiceAccess> access);
OptionalTextGetter sessionUserIdGetter(std::shared_ptr<AIServiceAccess> access);

// Builds gateway clients from stored prompts.
class AIServiceConfigBuilder {
 public:
  explicit AIServiceConfigBuilder(PromptConfigService& prompts = PromptConfigService::shared()) : prompts_(&prompts) {}

  // ArgumentError "Invalid prompt configuration: <name>" for a prompt that cannot drive the
  // gateway; the configuration's failures pass on.
  std::shared_ptr<AIServiceInterface> buildFromPrompt(const Prompt& prompt, std::shared_ptr<AIServiceAccess> access);
  // ArgumentError "Prompt not found: <name>" when the prompt cannot be had.
  QCoro::Task<std::shared_ptr<AIServiceInterface>> buildFromPromptName(QString name,
                                                                      std::shared_ptr<AIServiceAccess> access);

 private:
  PromptConfigService* prompts_;
};

// The gateway clients built from prompts, kept for the whole run (`shared()`): "prompt_" + name +
// "_" + id for a prompt, "promptName_" + name for a name. Failures are not kept.
class AIServiceFactory {
 public:
  explicit AIServiceFactory(PromptConfigService& prompts = PromptConfigService::shared()) : builder_(prompts) {}
  static AIServiceFactory& shared();

  std::shared_ptr<AIServiceInterface> createFromPrompt(const Prompt& prompt, std::shared_ptr<AIServiceAccess> access);
  QCoro::Task<std::shared_ptr<AIServiceInterface>> createFromPromptName(QString name,
                                                                       std::shared_ptr<AIServiceAccess> access);

 private:
  AIServiceConfigBuilder builder_;
  QHash<QString, std::shared_ptr<AIServiceInterface>> cachedServices_;
};

}  // namespace brenk
