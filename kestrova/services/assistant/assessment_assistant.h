#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/services/chat/chat_domain_adapter.h"

namespace kestrova {

// The assistant of an assessment as the report views use it: a message to the agent session
// keyed by the assessment's id, the floating panel's minimised state, and the panel shown beside
// a page (published for a host, released by the token it gave).
class AssessmentAssistant {
 public:
  virtual ~AssessmentAssistant() = default;
  // Sends one user message to the assessment's session; raises when the session refuses it
  // (for example before it is ready).
  virtual QCoro::Task<> sendMessage(QString assessmentId, QString text) = 0;
  virtual bool isPanelMinimized() const = 0;
  virtual void restorePanel() = 0;
  // Shows the assistant panel of the assessment for the host; the token to release it, or none
  // when no panel can be shown.
  virtual std::optional<int> publishPanel(QObject* host, QString assessmentId) = 0;
  virtual void releasePanel(int token) = 0;
};

// The assistant of the run: the agent session and floating panel holders of the container. It
// shows no panel until a chat host is installed with `setAssessmentAssistantFactory`.
std::shared_ptr<AssessmentAssistant> assessmentAssistant(brenk::ProviderContainer& container);
// Replaces how the assistant is made (the chat overlay installs its own; tests install fakes).
// An empty function restores the default.
using AssessmentAssistantFactory = std::function<std::shared_ptr<AssessmentAssistant>(brenk::ProviderContainer&)>;
void setAssessmentAssistantFactory(AssessmentAssistantFactory factory);

// The adapter the panel of an assessment shows, or none when there is none to show.
using AssessmentChatAdapterMaker =
    std::function<std::shared_ptr<brenk::ChatDomainAdapter>(brenk::ProviderContainer&, const QString& assessmentId)>;
// The adapter registered under the assessment's id (by the workspace that has it open).
std::shared_ptr<brenk::ChatDomainAdapter> registeredAssessmentChatAdapter(brenk::ProviderContainer& container,
                                                                          const QString& assessmentId);
// The assistant of the window's chat overlay: a panel is the assessment's adapter published to
// the overlay (not shell-hosted, primary mode); a release happens in a later turn, so a screen
// that replaces the host in the same turn publishes first and the stale token is ignored.
void installGlobalChatAssessmentAssistant(AssessmentChatAdapterMaker makeAdapter = registeredAssessmentChatAdapter);

}  // namespace kestrova
