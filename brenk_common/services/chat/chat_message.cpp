/*
 * Gives chat messages a JSON form and lets ChatMessageMixin put system messages of its own into a
 * chat. addSystemMessage takes the current list, appends a message with a fresh id and hands the
 * whole list to updateMessages.
 */
#include "brenk_common/services/chat/chat_message.h"

#include "brenk_common/utils/clock.h"

namespace brenk {

Json ChatMessage::toJson() const {
  return Json{{"id", id.toStdString()},
              {"role", role.toStdString()},
              {"content", content.toStdString()},
              {"timestamp", timestamp.toIso8601().toStdString()}};
}

QString toString(ChatNotifyLevel level) {
  switch (level) {
    case ChatNotifyLevel::info:
      return QStringLiteral("ChatNotifyLevel.info");
    case ChatNotifyLevel::success:
      return QStringLiteral("ChatNotifyLevel.success");
    case ChatNotifyLevel::warning:
      return QStringLiteral("ChatNotifyLevel.warning");
    case ChatNotifyLevel::error:
      return QStringLiteral("ChatNotifyLevel.error");
  }
  return {};
}

QString ChatMessageMixin::generateMessageId() {
  // One generator for the run, deliberately not seeded from the time: ids only need to differ
  // within a session's list.
  static std::mt19937 chatMessageIdRandom;
  static std::uniform_int_distribution<int> chatMessageIdDigits(0, 999998);
  // Microseconds become milliseconds, so 1700000000123456 with a draw of 42 gives
  // "1700000000123_42"; ids made within the same millisecond differ by the drawn number alone.
  const qint64 millis = Clock::global().now().microsecondsSinceEpoch() / 1000;
  return QString::number(millis) + QLatin1Char('_') + QString::number(chatMessageIdDigits(chatMessageIdRandom));
}

void ChatMessageMixin::addSystemMessage(const QString& text) {
  // The append changes this local list; the chat gets the new message through updateMessages.
  QList<ChatMessage> messages = currentMessages();
  messages.append(ChatMessage{generateMessageId(), QStringLiteral("system"), text, Clock::global().now().toLocal()});
  updateMessages(std::move(messages));
}

}  // namespace brenk
