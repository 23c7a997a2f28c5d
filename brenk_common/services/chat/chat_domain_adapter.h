#pragma once

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/services/chat/chat_message.h"
#include "brenk_common/services/chat/go_agent_session_state.h"
#include "brenk_common/services/chat/peer_session.h"
#include "brenk_common/utils/json.h"

class QWidget;

namespace brenk {

class ProviderContainer;

// A comparable value of any kind with a text form for the logs: what an adapter's fingerprint
// gives, so the session controller can tell whether the host's data changed.
class ChatFingerprint {
 public:
  template <typename T>
  static ChatFingerprint of(T value, QString text) {
    ChatFingerprint out;
    auto held = std::make_shared<const T>(std::move(value));
    out.value_ = held;
    out.text_ = std::move(text);
    out.equals_ = [held](const ChatFingerprint& other) {
      if (other.kind_ != &kindTag<T>) return false;
      return *held == *std::static_pointer_cast<const T>(other.value_);
    };
    out.kind_ = &kindTag<T>;
    return out;
  }
  const QString& text() const { return text_; }
  bool operator==(const ChatFingerprint& other) const { return equals_ ? equals_(other) : !other.equals_; }
  bool operator!=(const ChatFingerprint& other) const { return !(*this == other); }

 private:
  template <typename T>
  static inline const char kindTag = 0;
  std::shared_ptr<const void> value_;
  QString text_;
  std::function<bool(const ChatFingerprint&)> equals_;
  const void* kind_ = nullptr;
};

using ChatFingerprintFunction = std::function<QCoro::Task<ChatFingerprint>(ProviderContainer&)>;
using ChatAttachmentPicker = std::function<QCoro::Task<QList<ChatAttachment>>(QWidget*, ProviderContainer&)>;
using ChatSpeechResult = std::function<void(const QString&)>;

// Other users' sessions on the same subject, which the panel can look into read-only.
class ChatPeerSessionsSource {
 public:
  virtual ~ChatPeerSessionsSource() = default;
  virtual QList<PeerSession> sessions() const = 0;
  virtual std::optional<PeerSession> selectedPeer() const = 0;
  virtual bool isProcessing() const = 0;
  virtual bool isLoading() const = 0;
  virtual std::optional<SessionStateBuffer> stateBuffer() const = 0;
  virtual QString streamingMessage() const = 0;
  // None returns to the user's own session.
  virtual void selectPeer(std::optional<PeerSession> session) = 0;
  // Calls `callback` in `context`'s thread whenever the values above change, until `context`
  // goes. A source without changes of its own connects nothing.
  virtual QMetaObject::Connection onChanged(QObject* context, std::function<void()> callback) {
    Q_UNUSED(context);
    Q_UNUSED(callback);
    return {};
  }
};

// Everything domain-specific the assistant's sessions and panel reach: what a session is
// created with, what a message carries, how the host's data is kept fresh while the agent
// works, and the host's own views and notifications. Every workspace that offers the assistant
// gives one, registered by session key in the run's ChatAdapterRegistry.
//
// Views handed out are new widgets without a parent; the caller takes them over.
class ChatDomainAdapter {
 public:
  virtual ~ChatDomainAdapter() = default;

  virtual QString sessionKey() const = 0;
  virtual ChatSessionParams sessionParams() const = 0;

  // Two published contexts whose signatures are equal count as the same context.
  virtual std::optional<QString> contextSignature() const { return std::nullopt; }
  // Polled while the agent works; none means no poll.
  virtual std::optional<ChatFingerprintFunction> fingerprint() const { return std::nullopt; }
  virtual void onFingerprintChanged(ProviderContainer& container);
  // The metadata object of an outgoing message: {"attachment_uids": [...]} when there are
  // attachments, otherwise empty.
  virtual Json buildMessageMetadata(ProviderContainer& container, const ChatMessageDraft& draft);
  // Chips shown above the input field; none by default.
  virtual QList<QWidget*> buildContextChips(QWidget* context, ProviderContainer& container);
  // None: no attach button.
  virtual std::optional<ChatAttachmentPicker> pickAndUploadAttachments() const { return std::nullopt; }
  virtual void onToolCompleted(ProviderContainer& container, const QString& toolName);
  virtual void handleCitationLink(ProviderContainer& container, QWidget* context, const QString& address,
                                  const QString& text);
  // None: no peer sessions.
  virtual std::shared_ptr<ChatPeerSessionsSource> peerSessions(ProviderContainer& container);
  // The hold-to-talk button by default; none shows the text field instead.
  virtual QWidget* buildSpeechInput(bool enabled, ChatSpeechResult onResult);
  // The persona's daily avatar by default.
  virtual QWidget* buildEmptyStateMascot();
  // A toast of the matching kind by default.
  virtual void notify(QWidget* context, ChatNotifyLevel level, const QString& message);
  virtual bool supportsSpeechInput() const { return true; }
  virtual bool startsInSpeechMode() const { return false; }
};

// The default views and the notifier live where widgets are allowed; the widget library and
// the program install them at start-up. Until then the view defaults give none and
// notifications are only logged.
struct ChatAdapterViewFactories {
  std::function<QWidget*(bool enabled, ChatSpeechResult onResult)> speechInput;
  std::function<QWidget*()> emptyStateMascot;
};
using ChatNotifier = std::function<void(QWidget* context, ChatNotifyLevel level, const QString& message)>;
void setChatAdapterViewFactories(ChatAdapterViewFactories factories);
void setChatNotifier(ChatNotifier notifier);
// Through the installed notifier (a toast in the program); only logged while none is installed.
void showChatNotification(QWidget* context, ChatNotifyLevel level, const QString& message);

}  // namespace brenk
