/*
 * Connects the workspace's assistant hooks to the chat session, the floating panel and the global
 * chat context. The install function overwrites entries of the shared neighbour table, so that
 * calls through the table end up here. A WorkspaceChatAdapter arriving for publication or
 * embedding is first reduced to a key; when that differs from the stored key,
 * makeWorkspaceChatAdapter builds a new chat adapter, otherwise the current one stays. Sessions
 * take a separate path: they subscribe to the provider of their key and turn its failures into
 * AssistantSessionError.
 */
#include "kestrova/screens/assessments/workspace_assistant.h"

#include <QPointer>
#include <QVBoxLayout>

#include "brenk_common/providers/chat/floating_chat_panel_controller.h"
#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/providers/chat/go_agent_session_providers.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"

namespace kestrova {

namespace {

// What makes two adapters of the workspace the same: the getters always read the same canvas.
struct WorkspaceChatAdapterKey {
  // The getters take no part in the comparison: an adapter with an equal key but other getters is
  // dropped in favour of the one in use. Moving from photo "a" to photo "b" gives a new key; a
  // repeat of "a" does not.
  QString sessionKey;
  brenk::ChatPanelMode mode;
  std::optional<QString> selectedImageId;
  friend bool operator==(const WorkspaceChatAdapterKey&, const WorkspaceChatAdapterKey&) = default;
};

WorkspaceChatAdapterKey workspaceChatKeyOf(const WorkspaceChatAdapter& adapter) {
  return {adapter.sessionKey, adapter.mode, adapter.selectedImageId};
}

// A failure of the session as the workspace reports it: the session's own text.
AssistantSessionError workspaceSessionFailure(std::exception_ptr failure) {
  // failure must not be null, since rethrowing a null exception_ptr is undefined; both callers
  // test it first.
  try {
    std::rethrow_exception(failure);
  } catch (const brenk::Error& error) {
    return AssistantSessionError(error.message());
  } catch (const std::exception& error) {
    return AssistantSessionError(QString::fromUtf8(error.what()));
  } catch (...) {
    return AssistantSessionError(brenk::errorText(failure));
  }
}

// The agent session holder of one key; the holder stays alive while this object or a call
// waiting on it lives.
class HolderAssistantSession : public AssistantSession {
 public:
  // Member order matters: the parameter key is moved into key_, and hold_ then subscribes with
  // key_, so key_ has to stay declared before hold_.
  HolderAssistantSession(brenk::ProviderContainer& container, QString key)
      : container_(&container),
        key_(std::move(key)),
        hold_(container.subscribe(brenk::goAgentSessionControllerProvider(key_))) {}

  bool isProcessing() const override {
    return container_ && container_->read(brenk::goAgentSessionControllerProvider(key_)).isProcessing;
  }
  QCoro::Task<> sendMessage(QString text) override {
    // Held as locals of the coroutine, the pointer and the subscription outlast this object if it
    // is destroyed during the wait; after the co_await no member is touched. A container that is
    // already gone ends the call without an error.
    QPointer<brenk::ProviderContainer> container = container_;
    if (!container) co_return;
    auto hold = container->subscribe(brenk::goAgentSessionControllerProvider(key_));
    std::exception_ptr failure;
    try {
      co_await container->notifier(brenk::goAgentSessionControllerProvider(key_)).sendMessage(std::move(text));
    } catch (...) {
      failure = std::current_exception();
    }
    // Whatever type sendMessage threw, the caller receives an AssistantSessionError and can show
    // its message as it is.
    if (failure) throw workspaceSessionFailure(failure);
  }
  QCoro::Task<> clearSession() override {
    QPointer<brenk::ProviderContainer> container = container_;
    if (!container) co_return;
    auto hold = container->subscribe(brenk::goAgentSessionControllerProvider(key_));
    std::exception_ptr failure;
    try {
      co_await container->notifier(brenk::goAgentSessionControllerProvider(key_)).clearSession();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) throw workspaceSessionFailure(failure);
  }

 private:
  QPointer<brenk::ProviderContainer> container_;
  QString key_;
  brenk::ProviderSubscription hold_;
};

// One host's publication in the global chat context: the adapter is kept while what it
// describes stays, and the host's end releases the publication on a later turn, so a screen
// that replaces the host publishes first.
class WorkspaceChatPublication : public QObject {
 public:
  static constexpr const char* kName = "workspaceChatPublication";

  WorkspaceChatPublication(brenk::ProviderContainer& container, QObject* host)
      : QObject(host), host_(container, brenk::ChatPanelMode::primary) {
    setObjectName(QString::fromLatin1(kName));
  }
  ~WorkspaceChatPublication() override { host_.deactivate(); }

  // Hiding releases the publication but leaves adapter_ and key_ in place, so showing the same
  // photo again publishes the same adapter object.
  void sync(const std::optional<WorkspaceChatAdapter>& adapter, bool hidden) {
    if (!adapter || hidden) {
      host_.sync(nullptr, true);
      return;
    }
    const WorkspaceChatAdapterKey key = workspaceChatKeyOf(*adapter);
    if (!adapter_ || key_ != key) {
      adapter_ = makeWorkspaceChatAdapter(*adapter);
      key_ = key;
    }
    host_.setMode(adapter->mode);
    host_.sync(adapter_, false);
  }

 private:
  brenk::GlobalChatHost host_;
  std::shared_ptr<AssessmentChatAdapter> adapter_;
  std::optional<WorkspaceChatAdapterKey> key_;
};

// The Chat tab's panel, embedded in the page; a new adapter only when what it describes changed.
class WorkspaceEmbeddedChat : public EmbeddedChatView {
 public:
  WorkspaceEmbeddedChat(brenk::ProviderContainer& container, const WorkspaceChatAdapter& adapter, QWidget* parent)
      : EmbeddedChatView(parent), key_(workspaceChatKeyOf(adapter)) {
    setObjectName(QStringLiteral("workspaceEmbeddedChat"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    brenk::FloatingChatPanel::Options options;
    options.sessionKey = adapter.sessionKey;
    options.adapter = makeWorkspaceChatAdapter(adapter);
    // Nothing has been laid out yet, so the parent's size is used here; setAdapter later passes
    // this widget's own size.
    options.availableSize = parent ? parent->size() : QSize();
    options.mode = adapter.mode;
    options.embedded = true;
    panel_ = new brenk::FloatingChatPanel(container, std::move(options), this);
    column->addWidget(panel_);
  }

  void setAdapter(WorkspaceChatAdapter adapter) override {
    const WorkspaceChatAdapterKey key = workspaceChatKeyOf(adapter);
    if (key == key_) return;
    key_ = key;
    // Starting from the panel's current options keeps embedded set, which is not assigned again
    // here.
    brenk::FloatingChatPanel::Options options = panel_->options();
    options.sessionKey = adapter.sessionKey;
    options.adapter = makeWorkspaceChatAdapter(adapter);
    options.mode = adapter.mode;
    options.availableSize = size();
    panel_->setOptions(std::move(options));
  }

 private:
  WorkspaceChatAdapterKey key_;
  brenk::FloatingChatPanel* panel_;
};

}  // namespace

std::shared_ptr<AssistantSession> holderAssistantSession(brenk::ProviderContainer& container, const QString& key) {
  return std::make_shared<HolderAssistantSession>(container, key);
}

std::shared_ptr<AssessmentChatAdapter> makeWorkspaceChatAdapter(const WorkspaceChatAdapter& adapter) {
  AssessmentChatAdapterOptions options;
  options.assessmentId = adapter.sessionKey;
  options.mode = adapter.mode;
  options.assessmentImageId = adapter.selectedImageId;
  options.drawablesGetter = adapter.currentDrawables;
  options.annotationsGetter = adapter.annotationsForChat;
  return std::make_shared<AssessmentChatAdapter>(std::move(options));
}

void installWorkspaceAssistantNeighbours() {
  WorkspaceNeighbours& n = workspaceNeighbours();
  // The new hooks take effect for calls made from here on; a panel or session created earlier
  // stays what it is.
  n.assistantSession = &holderAssistantSession;
  n.isChatPanelMinimized = [](brenk::ProviderContainer& container) {
    return container.read(brenk::floatingChatPanelControllerProvider).isMinimized;
  };
  n.setChatPanelMinimized = [](brenk::ProviderContainer& container, bool minimized) {
    container.notifier(brenk::floatingChatPanelControllerProvider).setMinimized(minimized);
  };
  n.syncGlobalChat = [](brenk::ProviderContainer& container, QObject* host, std::optional<WorkspaceChatAdapter> adapter,
                        bool hidden) {
    if (!host) return;
    // The class has no Q_OBJECT and so no type of its own for findChild; it is found by name among
    // the host's direct children and then checked by dynamic_cast. An existing publication goes on
    // using the container it was created with.
    auto* publication = dynamic_cast<WorkspaceChatPublication*>(
        host->findChild<QObject*>(QString::fromLatin1(WorkspaceChatPublication::kName), Qt::FindDirectChildrenOnly));
    if (!publication) {
      if (!adapter || hidden) return;  // nothing published, nothing to release
      publication = new WorkspaceChatPublication(container, host);
    }
    publication->sync(adapter, hidden);
  };
  n.embeddedChatPanel = [](brenk::ProviderContainer& container, WorkspaceChatAdapter adapter,
                           QWidget* parent) -> EmbeddedChatView* {
    return new WorkspaceEmbeddedChat(container, adapter, parent);
  };
}

}  // namespace kestrova
