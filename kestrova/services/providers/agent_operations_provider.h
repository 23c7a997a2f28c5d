#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/services/chat/agent_service.h"

namespace kestrova {

// The last failed start of an assessment run, for the screens that start runs.
struct AgentOperationState {
  std::optional<QString> error;

  // A state with exactly the error given: leaving it out clears it.
  AgentOperationState copyWith(std::optional<QString> newError = std::nullopt) const;
};

// Starts AI runs on an assessment (damage detection, scope generation) in an agent chat session.
// No busy flag: the screens track their own progress.
class AgentOperationsController : public brenk::StateController<AgentOperationState> {
 public:
  explicit AgentOperationsController(brenk::ProviderContainer& container)
      : brenk::StateController<AgentOperationState>(AgentOperationState{}), container_(&container) {}

  // The new session's id. Every start clears the error; a failure (nobody signed in: "User not
  // authenticated", before any request; or the agent service's failure) is kept as the error's
  // text and raised unchanged. Overlapping starts are independent: the last to end sets the state.
  QCoro::Task<QString> runAssessmentInChat(QString assessmentId, std::optional<QString> category,
                                           std::optional<QString> customPrompt);

 private:
  QCoro::Task<std::shared_ptr<brenk::AgentService>> getAgentService() const;

  brenk::ProviderContainer* container_;
};

// The agent service around the shared client, made again whenever that client is.
extern const brenk::FutureProvider<std::shared_ptr<brenk::AgentService>> agentServiceProvider;
// One for the run; starts without an error.
extern const brenk::StateControllerProvider<AgentOperationsController> agentOperationsProvider;

}  // namespace kestrova
