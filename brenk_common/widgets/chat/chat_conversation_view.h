#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "brenk_common/services/chat/agent_records.h"
#include "brenk_common/services/chat/go_agent_session_state.h"
#include "brenk_common/services/chat/peer_session.h"
#include "brenk_common/widgets/chat/chat_conversation_host.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace brenk {

class ChatEmptyState;
class ChatMessageBubble;
class ChatStreamingMessage;
class ChatThinkingIndicator;
class ConnectionStatusBanner;


// The pending question: its header, context and text over buttons (one choice), chips with
// "Submit (n selected)" (several choices) or a free-text answer field.
class ChatQuestionCard : public QWidget {
  Q_OBJECT

 public:
  ChatQuestionCard(const PendingQuestion& question, QWidget* parent);
  const PendingQuestion& question() const { return question_; }

 private:
  PendingQuestion question_;
};

// The conversation area of the panel: the connection banner over the own conversation (the
// empty state, or the messages oldest first with the streaming reply, the thinking line and the
// question card at the bottom) or a colleague's session read-only.
class ChatConversationView : public QWidget {
  Q_OBJECT

 public:
  ChatConversationView(ChatConversationHost* panel, QWidget* parent);

  void refresh(const GoAgentSessionState& state);
  void clearSelections();

  ConnectionStatusBanner* banner() const { return banner_; }
  bool showsEmptyState() const;
  bool showsPeerConversation() const { return showingPeer_; }
  QScrollArea* scrollArea() const { return scroll_; }
  ChatStreamingMessage* streamingMessage() const { return streaming_; }
  // None while the assistant is not shown working.
  ChatThinkingIndicator* thinkingIndicator() const;
  ChatQuestionCard* questionCard() const { return questionCard_; }
  QLineEdit* answerField() const { return answerField_; }
  const QStringList& selectedOptions() const { return selectedOptions_; }
  // The bubbles of the own conversation, oldest first.
  QList<ChatMessageBubble*> bubbles() const { return bubbles_; }

 private:
  void refreshOwn(const GoAgentSessionState& state);
  void refreshPeer();
  void syncBubbles(const QList<ChatMessage>& messages, QList<ChatMessageBubble*>& bubbles, QVBoxLayout* layout,
                   const QString& keyPrefix);
  // Builds the bubbles near the shown part of the list and lets the far ones go back to empty
  // widgets of their height, so a long conversation holds the widgets of a few screens.
  void buildBubblesNearView();
  void syncQuestion(const std::optional<PendingQuestion>& question);
  void buildQuestionCard(const PendingQuestion& question);
  void answer(const QString& text);
  void scrollToBottomIfFollowing();

  ChatConversationHost* panel_;
  ConnectionStatusBanner* banner_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  ChatEmptyState* empty_ = nullptr;
  QWidget* peerNote_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* list_ = nullptr;
  QWidget* messagesHost_ = nullptr;  // the bubbles' own widget in the list
  QVBoxLayout* messagesLayout_ = nullptr;
  QVBoxLayout* tailLayout_ = nullptr;
  QList<ChatMessageBubble*> bubbles_;
  QList<ChatMessageBubble*> peerBubbles_;
  QList<ChatMessage> shownMessages_;
  ChatStreamingMessage* streaming_ = nullptr;
  QPointer<ChatThinkingIndicator> thinking_;
  QPointer<ChatQuestionCard> questionCard_;
  std::optional<PendingQuestion> shownQuestion_;
  QStringList shownSelection_;
  QLineEdit* answerField_ = nullptr;
  QStringList selectedOptions_;
  std::optional<QString> lastQuestionId_;
  bool showingPeer_ = false;
  bool following_ = true;
  bool bubblesPlaced_ = false;  // every bubble is where the column placed it
  bool buildingBubbles_ = false;
  QString peerSignature_;
};

// The plan and todo strip over the input bar: collapsed to one line, or expanded with the
// todo rows and the plan's text behind its title.
class ChatPlanStrip : public QWidget {
  Q_OBJECT

 public:
  explicit ChatPlanStrip(QWidget* parent);
  void refresh(const QList<GoAgentTodoItem>& todos, const std::optional<GoAgentPlanSummary>& plan);
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  QString titleText() const;
  QString countText() const;
  QString currentTaskText() const;
  void openPlan();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  static QCoro::Task<> showPlanDialog(QWidget* context, GoAgentPlanSummary plan);
  void rebuild();

  QList<GoAgentTodoItem> todos_;
  std::optional<GoAgentPlanSummary> plan_;
  bool expanded_ = false;
  bool built_ = false;
  bool themeRebuildScheduled_ = false;
  QColor builtSurface_;  // the colours of the last build
  QColor builtPrimary_;
  QLabel* title_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* current_ = nullptr;
};

// A colleague's session is shown: what it is, and "Back" to the own session.
class ChatReadonlyBanner : public QWidget {
  Q_OBJECT

 public:
  ChatReadonlyBanner(const PeerSession& peer, std::function<void()> onBack, QWidget* parent);
};

// The messages waiting in the session's queue, faded, each with its remove button.
class ChatQueuedBubbles : public QWidget {
  Q_OBJECT

 public:
  explicit ChatQueuedBubbles(QWidget* parent);
  void refresh(const QList<QueuedMessageData>& queue, std::function<void(const QString&)> onRemove);
  int count() const { return shown_.size(); }

 private:
  QList<QueuedMessageData> shown_;
};

}  // namespace brenk
