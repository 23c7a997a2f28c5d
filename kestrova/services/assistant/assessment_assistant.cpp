#include "kestrova/services/assistant/assessment_assistant.h"

#include "brenk_common/providers/chat/floating_chat_panel_controller.h"
#include "brenk_common/providers/chat/go_agent_session_providers.h"

namespace kestrova {

namespace {

// Messages go to the session holder of the assessment; the panel state is the floating panel
// holder's. Without a chat host there is no panel to publish.
class HolderAssessmentAssistant final : public AssessmentAssistant {
 public:
  explicit HolderAssessmentAssistant(brenk::ProviderContainer& container) : container_(container) {}

  QCoro::Task<> sendMessage(QString assessmentId, QString text) override {
    brenk::ProviderContainer& container = container_;
    auto hold = container.subscribe(brenk::goAgentSessionControllerProvider(assessmentId));
    co_await container.notifier(brenk::goAgentSessionControllerProvider(assessmentId)).sendMessage(std::move(text));
  }
  bool isPanelMinimized() const override { return container_.read(brenk::floatingChatPanelControllerProvider).isMinimized; }
  void restorePanel() override { container_.notifier(brenk::floatingChatPanelControllerProvider).setMinimized(false); }
  std::optional<int> publishPanel(QObject*, QString) override { return std::nullopt; }
  void releasePanel(int) override {}

 private:
  brenk::ProviderContainer& container_;
};

AssessmentAssistantFactory& assessmentAssistantFactory() {
  static AssessmentAssistantFactory factory;
  return factory;
}

}  // namespace

std::shared_ptr<AssessmentAssistant> assessmentAssistant(brenk::ProviderContainer& container) {
  if (const AssessmentAssistantFactory& factory = assessmentAssistantFactory()) return factory(container);
  return std::make_shared<HolderAssessmentAssistant>(container);
}

void setAssessmentAssistantFactory(AssessmentAssistantFactory factory) {
  assessmentAssistantFactory() = std::move(factory);
}

}  // namespace kestrova
