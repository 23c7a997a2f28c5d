/*
 * Ties a build-agent chat to one rate scope and reloads what the agent's tools have changed. The
 * scope text given at construction goes into the session parameters and decides which memories are
 * reloaded. Tool names other than the three tested here change nothing.
 */
#include "kestrova/services/chat/calibration_chat_adapter.h"

#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/memories_provider.h"
#include "kestrova/services/providers/user_files_providers.h"

namespace kestrova {

CalibrationChatAdapter::CalibrationChatAdapter(QString rateScope) : rateScope_(std::move(rateScope)) {}

brenk::ChatSessionParams CalibrationChatAdapter::sessionParams() const {
  brenk::ChatSessionParams params;
  params.agentType = brenk::AgentType::build;
  params.assessmentCategory = QStringLiteral("rate-extraction");
  params.rateScope = rateScope_;
  return params;
}

void CalibrationChatAdapter::onToolCompleted(brenk::ProviderContainer& container, const QString& toolName) {
  if (toolName == QLatin1String("create_user_rates")) {
    raiseChangeCounter(container, userProductsVersionProvider);
  } else if (toolName == QLatin1String("add_or_update_memory") || toolName == QLatin1String("delete_memory")) {
    // Only the exact text "company" selects the company's memories; every other scope text falls
    // back to the user's.
    const MemoryScope scope = rateScope_ == QLatin1String("company") ? MemoryScope::company : MemoryScope::user;
    container.invalidate(memoriesProvider(MemoriesKey{std::nullopt, scope}));
  }
}

QWidget* CalibrationChatAdapter::buildSpeechInput(bool, brenk::ChatSpeechResult) { return nullptr; }

}  // namespace kestrova
