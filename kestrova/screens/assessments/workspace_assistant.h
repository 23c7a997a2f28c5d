#pragma once

#include <memory>

#include "kestrova/screens/assessments/workspace_neighbours.h"
#include "kestrova/services/chat/assessment_chat_adapter.h"

namespace kestrova {

// The assessment adapter the photo workspace publishes and embeds: session key and assessment
// id the assessment's, the selected photo and the measurement canvas's getters.
std::shared_ptr<AssessmentChatAdapter> makeWorkspaceChatAdapter(const WorkspaceChatAdapter& adapter);

// The assistant session of a key over the agent session holder of the container (kept alive
// while a call waits); a refusal is an AssistantSessionError with the session's own text. Both
// workspaces use it.
std::shared_ptr<AssistantSession> holderAssistantSession(brenk::ProviderContainer& container, const QString& key);

// Puts the photo workspace's assistant into `workspaceNeighbours()`: sessions over the agent
// session holder of their key (failures carry the session's own text), the minimised flag over
// the floating panel's holder, one global-chat publication per host (a destroyed host releases
// it on a later turn) and the embedded panel of the mobile Chat tab.
void installWorkspaceAssistantNeighbours();

}  // namespace kestrova
