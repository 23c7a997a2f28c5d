#pragma once

#include <QCoroTask>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/services/chat/chat_domain_adapter.h"
#include "brenk_common/services/chat/chat_message.h"
#include "brenk_common/services/chat/chat_panel_mode.h"
#include "brenk_common/services/chat/go_agent_session_state.h"
#include "brenk_common/utils/json.h"

namespace brenk {

class ProviderContainer;

// What the host gives the chat panel: the session, the adapter, the host's area and how the
// panel is shown.
struct ChatPanelOptions {
  QString sessionKey;
  std::shared_ptr<ChatDomainAdapter> adapter;
  QSize availableSize;  // the host's area
  ChatPanelMode mode = ChatPanelMode::primary;
  bool embedded = false;
  bool hidden = false;
};

// The panel's own copy of the session values its views show, refreshed after the session changes.
struct ChatPanelMirror {
  bool isConnected = false;
  bool workerConnected = false;
  GoAgentSessionPhase phase = GoAgentSessionPhase::idle;
  bool isProcessing = false;
  std::optional<QString> statusText;
  std::optional<QString> currentTool;
  std::optional<QString> currentToolContext;
  std::optional<Json> stateMetadata;
  bool isSubagentActive = false;
  std::optional<QString> subagentTool;
  std::optional<QString> subagentStatus;
  AgentStatus agentStatus = AgentStatus::idle;
};

// What the conversation view reads from and asks of the panel it sits in.
class ChatConversationHost {
 public:
  virtual const ChatPanelOptions& options() const = 0;
  virtual ProviderContainer& container() const = 0;
  virtual const ChatPanelMirror& mirror() const = 0;
  // The assistant's avatar, a new widget for each message that shows it.
  virtual QWidget* makePersona() const = 0;
  virtual std::shared_ptr<ChatPeerSessionsSource> peerSource() const = 0;
  virtual void notify(ChatNotifyLevel level, const QString& message) = 0;
  virtual QCoro::Task<> reconnect() = 0;
  virtual QCoro::Task<> answerQuestion(QString answer) = 0;

 protected:
  ~ChatConversationHost() = default;
};

}  // namespace brenk
