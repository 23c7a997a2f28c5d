#pragma once

#include <QCoroTask>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "brenk_common/services/chat/go_agent_session_state.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace brenk {

class ChatPlanStrip;
class ChatQueuedBubbles;
class ChatSessionDotsRow;
class FloatingChatPanel;
class FlowLayout;

// The message field: one to five lines, at most 120 px high, growing with its text.
class ChatInputField : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit ChatInputField(QWidget* parent);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  int fittedHeight() const;
};

// The bottom area of the panel: over the input bar the plan and todo strip, or, while a
// colleague's session is shown, the session dots and the read-only banner. The bar holds the
// session dots, the host's context chips, the attachments, the queued messages, "Compact chat"
// and the controls: attach, speech toggle, the field (or the speech input) and Send, "Queue
// message" and Stop. Sending arms the panel's processing watchdog.
class ChatInputBar : public QWidget {
  Q_OBJECT

 public:
  ChatInputBar(FloatingChatPanel* panel, QWidget* parent);

  void refresh(const GoAgentSessionState& state);
  // Sends what the field and the attachments hold; nothing for an empty field without attachments.
  QCoro::Task<> sendMessage();
  QCoro::Task<> attach();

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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuildAttachmentChips();
  void rebuildContextChips();
  void rebuildInput();
  void updateControls();
  void handleSendError(const QString& text);
  void onTextChanged();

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
};

}  // namespace brenk
