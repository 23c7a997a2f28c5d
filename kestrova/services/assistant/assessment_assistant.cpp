/*
 * Connects report views to an assessment's chat session and panel through providers in a
 * container. assessmentAssistant asks the installed factory, or falls back to an assistant that
 * can send messages and restore the panel but publishes none. Installing the overlay variant swaps
 * in a factory whose assistants also publish an adapter and return a token, which the caller later
 * passes to releasePanel.
 */
#include "kestrova/services/assistant/assessment_assistant.h"

#include <QPointer>
#include <QTimer>

#include "brenk_common/providers/chat/chat_adapter_registry_provider.h"
#include "brenk_common/providers/chat/floating_chat_panel_controller.h"
#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/providers/chat/go_agent_session_providers.h"

namespace kestrova {

namespace {

// Messages go to the session holder of the assessment; the panel state is the floating panel
// holder's. Without a chat host there is no panel to publish.
class HolderAssessmentAssistant : public AssessmentAssistant {
 public:
  // Only a reference is stored, so the container must outlive the assistant.
  explicit HolderAssessmentAssistant(brenk::ProviderContainer& container) : container_(container) {}

  QCoro::Task<> sendMessage(QString assessmentId, QString text) override {
    brenk::ProviderContainer& container = container_;
    // The subscription lives in the coroutine until the send finishes, so the session provider has
    // a listener throughout. Nothing past the local `container` reads a member.
    auto hold = container.subscribe(brenk::goAgentSessionControllerProvider(assessmentId));
    co_await container.notifier(brenk::goAgentSessionControllerProvider(assessmentId)).sendMessage(std::move(text));
  }
  bool isPanelMinimized() const override { return container_.read(brenk::floatingChatPanelControllerProvider).isMinimized; }
  void restorePanel() override { container_.notifier(brenk::floatingChatPanelControllerProvider).setMinimized(false); }
  std::optional<int> publishPanel(QObject*, QString) override { return std::nullopt; }
  void releasePanel(int) override {}

 protected:
  brenk::ProviderContainer& container_;
};

// The same with the panel published to the window's chat overlay.
class GlobalChatAssessmentAssistant final : public HolderAssessmentAssistant {
 public:
  GlobalChatAssessmentAssistant(brenk::ProviderContainer& container, AssessmentChatAdapterMaker makeAdapter)
      : HolderAssessmentAssistant(container), makeAdapter_(std::move(makeAdapter)) {}

  // The host is not used. An empty id, an empty maker or a null adapter each give no token, and
  // then there is nothing to release.
  std::optional<int> publishPanel(QObject*, QString assessmentId) override {
    if (assessmentId.isEmpty() || !makeAdapter_) return std::nullopt;
    std::shared_ptr<brenk::ChatDomainAdapter> adapter = makeAdapter_(container_, assessmentId);
    if (!adapter) return std::nullopt;
    // Taken before the call below because argument evaluation order is unspecified: `adapter`
    // could already be moved from when its key is read.
    const QString key = adapter->sessionKey();
    return container_.notifier(brenk::globalChatContextProvider)
        .show(std::move(adapter), key, brenk::ChatPanelMode::primary, /*shellHosted=*/false);
  }
  void releasePanel(int token) override {
    QPointer<brenk::GlobalChatContext> context(&container_.notifier(brenk::globalChatContextProvider));
    // A zero timer runs on a later pass of the event loop. If a page holding token 1 closes while
    // its successor publishes token 2, release(1) arrives second and leaves the new panel alone.
    // The context is also the timer's receiver, so its destruction cancels the callback.
    QTimer::singleShot(0, context.data(), [context, token] {
      if (context) context->release(token);
    });
  }

 private:
  AssessmentChatAdapterMaker makeAdapter_;
};

// One factory for the whole process, shared by all containers and empty until set.
AssessmentAssistantFactory& assessmentAssistantFactory() {
  static AssessmentAssistantFactory factory;
  return factory;
}

}  // namespace

std::shared_ptr<AssessmentAssistant> assessmentAssistant(brenk::ProviderContainer& container) {
  // Looked up on each call, so a new factory affects assistants made afterwards; existing ones
  // keep their behaviour.
  if (const AssessmentAssistantFactory& factory = assessmentAssistantFactory()) return factory(container);
  return std::make_shared<HolderAssessmentAssistant>(container);
}

void setAssessmentAssistantFactory(AssessmentAssistantFactory factory) {
  assessmentAssistantFactory() = std::move(factory);
}

std::shared_ptr<brenk::ChatDomainAdapter> registeredAssessmentChatAdapter(brenk::ProviderContainer& container,
                                                                          const QString& assessmentId) {
  return container.read(brenk::chatAdapterRegistryProvider)->lookup(assessmentId);
}

void installGlobalChatAssessmentAssistant(AssessmentChatAdapterMaker makeAdapter) {
  setAssessmentAssistantFactory([makeAdapter = std::move(makeAdapter)](brenk::ProviderContainer& container) {
    // Each assistant gets its own copy of the maker, as the factory may run many times.
    return std::make_shared<GlobalChatAssessmentAssistant>(container, makeAdapter);
  });
}

}  // namespace kestrova
