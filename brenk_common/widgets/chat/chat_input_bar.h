#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "brenk_common/providers/provider_element.h"
#include "brenk_common/services/chat/agent_records.h"
#include "brenk_common/services/chat/go_agent_session_state.h"
#include "brenk_common/widgets/chat/chat_input_field.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace brenk {

class ChatInlineCompletion;
class ChatPlanStrip;
class ChatQueuedBubbles;
class ChatSessionDotsRow;
class ChatSlashCommandList;
class FloatingChatPanel;
class FlowLayout;

// The bottom area of the panel: over the input bar the plan and todo strip, or, while a
// colleague's session is shown, the session dots and the read-only banner. The bar holds the
// session dots, the host's context chips, the attachments, the queued messages, "Compact chat"
// and the controls: attach, speech toggle, the field (or the speech input) and Send, "Queue
// message" and Stop. Sending arms the panel's processing watchdog. While a command word is typed
// the catalogue's matching commands are listed above the controls; a line starting with "/" is
// run as a command and its reply written into the conversation. The field completes typed text
// with ghost text and shows the session's first suggestion as its hint.
class ChatInputBar : public QWidget {
  Q_OBJECT

 public:
  ChatInputBar(FloatingChatPanel* panel, QWidget* parent);

  void refresh(const GoAgentSessionState& state);
  // Sends what the field and the attachments hold; nothing for an empty field without attachments.
  QCoro::Task<> sendMessage();
  QCoro::Task<> attach();
  // Runs a command line (the input already emptied) and adds its reply to the conversation.
  QCoro::Task<> executeSlashCommand(QString line);
  // The input becomes "/" + the command's name, with the cursor at its end.
  void acceptSlashCommand(const AgentSlashCommandSpec& command);
  // The input becomes the suggestion; nothing is sent.
  void acceptInlineSuggestion(const QString& suggestion);

  ChatInputField* field() const { return field_; }
  QToolButton* attachButton() const { return attach_; }
  QToolButton* speechToggle() const { return speechToggle_; }
  QToolButton* sendButton() const { return send_; }
  QToolButton* queueButton() const { return queue_; }
  QToolButton* stopButton() const { return stop_; }
  QToolButton* compactButton() const { return compact_; }
  ChatPlanStrip* planStrip() const { return planStrip_; }
  ChatQueuedBubbles* queuedBubbles() const { return queued_; }
  QWidget* bar() const { return bar_; }
  const QList<ChatAttachment>& pendingAttachments() const { return pendingAttachments_; }
  bool isSpeechMode() const { return speechMode_; }
  bool isUploadingAttachments() const { return uploading_; }
  bool peerBusy() const { return peerBusy_; }
  QString hintText() const;
  ChatSlashCommandList* slashCommandList() const { return slashList_; }
  // The commands matching the input when the field was last built.
  const QList<AgentSlashCommandSpec>& slashMatches() const { return slashMatches_; }
  int slashSelectedIndex() const { return slashSelectedIndex_; }
  ChatInlineCompletion* inlineCompletion() const { return completion_; }
  // The suggestion shown as the hint, when the field shows one.
  const std::optional<QString>& inlineSuggestion() const { return suggestion_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void rebuildAttachmentChips();
  void rebuildContextChips();
  void rebuildInput();
  void updateControls();
  void handleSendError(const QString& text);
  void onTextChanged();
  // The text field's part of a rebuild: command matches and list, suggestion and hint.
  void rebuildTextField();
  std::optional<QString> currentInlineSuggestion() const;
  void moveSlashSelection(int step);
  void subscribeSuggestions();

  FloatingChatPanel* panel_;
  QWidget* ownArea_ = nullptr;
  QWidget* peerArea_ = nullptr;
  QVBoxLayout* peerLayout_ = nullptr;
  QString peerBannerFor_;
  ChatSessionDotsRow* peerDots_ = nullptr;
  ChatPlanStrip* planStrip_ = nullptr;
  QWidget* bar_ = nullptr;
  ChatSessionDotsRow* dots_ = nullptr;
  QWidget* contextChips_ = nullptr;
  FlowLayout* contextLayout_ = nullptr;
  const void* contextChipsAdapter_ = nullptr;
  QWidget* attachmentChips_ = nullptr;
  FlowLayout* attachmentLayout_ = nullptr;
  ChatQueuedBubbles* queued_ = nullptr;
  QToolButton* compact_ = nullptr;
  QHBoxLayout* controls_ = nullptr;
  QToolButton* attach_ = nullptr;
  QWidget* attachSpinner_ = nullptr;
  QToolButton* speechToggle_ = nullptr;
  ChatInputField* field_ = nullptr;
  QPointer<QWidget> speechInput_;
  ChatSlashCommandList* slashList_ = nullptr;
  ChatInlineCompletion* completion_ = nullptr;
  QToolButton* send_ = nullptr;
  QToolButton* queue_ = nullptr;
  QToolButton* stop_ = nullptr;

  QList<ChatAttachment> pendingAttachments_;
  bool hasText_ = false;
  bool uploading_ = false;
  bool speechMode_ = false;
  bool speechModeInitialized_ = false;
  bool questionPending_ = false;
  bool peerBusy_ = false;
  bool builtSpeechMode_ = false;
  int slashSelectedIndex_ = 0;
  bool slashAutocompleteVisible_ = false;
  QList<AgentSlashCommandSpec> slashMatches_;
  std::optional<QString> suggestion_;
  ProviderSubscription catalogueSubscription_;
  ProviderSubscription suggestionsSubscription_;
  QString suggestionsKey_;
};

}  // namespace brenk
