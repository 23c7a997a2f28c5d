/*
 * Gives the behaviour of an adapter that overrides nothing, and holds the two process-wide hooks
 * behind it, the view factories and the notifier. The view builders and the notification path read
 * their hook at each call, so a newly installed one replaces the old from the next call on. No
 * lock guards the hooks, so installing must not overlap with use in another thread.
 */
#include "brenk_common/services/chat/chat_domain_adapter.h"

#include "brenk_common/logging/logging.h"

namespace brenk {

namespace {
// The static is built on first use, so installing works even during start-up of other static
// objects; the reference lets the setter overwrite it.
ChatAdapterViewFactories& installedChatViewFactories() {
  static ChatAdapterViewFactories factories;
  return factories;
}
ChatNotifier& installedChatNotifier() {
  static ChatNotifier notifier;
  return notifier;
}
}  // namespace

void setChatAdapterViewFactories(ChatAdapterViewFactories factories) {
  installedChatViewFactories() = std::move(factories);
}

void setChatNotifier(ChatNotifier notifier) { installedChatNotifier() = std::move(notifier); }

void ChatDomainAdapter::onFingerprintChanged(ProviderContainer&) {}

Json ChatDomainAdapter::buildMessageMetadata(ProviderContainer&, const ChatMessageDraft& draft) {
  Json metadata = Json::object();
  if (!draft.attachmentUids.isEmpty()) {
    Json uids = Json::array();
    for (const QString& uid : draft.attachmentUids) uids.push_back(uid.toStdString());
    metadata["attachment_uids"] = std::move(uids);
  }
  return metadata;
}

QList<QWidget*> ChatDomainAdapter::buildContextChips(QWidget*, ProviderContainer&) { return {}; }

void ChatDomainAdapter::onToolCompleted(ProviderContainer&, const QString&) {}

void ChatDomainAdapter::handleCitationLink(ProviderContainer&, QWidget*, const QString&, const QString&) {}

std::shared_ptr<ChatPeerSessionsSource> ChatDomainAdapter::peerSessions(ProviderContainer&) { return nullptr; }

QWidget* ChatDomainAdapter::buildSpeechInput(bool enabled, ChatSpeechResult onResult) {
  // Each factory may be left empty on its own; calling an empty std::function would throw, hence
  // the test before the call.
  const auto& make = installedChatViewFactories().speechInput;
  return make ? make(enabled, std::move(onResult)) : nullptr;
}

QWidget* ChatDomainAdapter::buildEmptyStateMascot() {
  const auto& make = installedChatViewFactories().emptyStateMascot;
  return make ? make() : nullptr;
}

// An override changes only messages sent through this adapter; direct calls of
// showChatNotification go past it.
void ChatDomainAdapter::notify(QWidget* context, ChatNotifyLevel level, const QString& message) {
  showChatNotification(context, level, message);
}

void showChatNotification(QWidget* context, ChatNotifyLevel level, const QString& message) {
  const ChatNotifier& notifier = installedChatNotifier();
  if (notifier) {
    notifier(context, level, message);
  } else {
    logInfo(QStringLiteral("Chat notification (%1): %2").arg(toString(level), message));
  }
}

}  // namespace brenk
