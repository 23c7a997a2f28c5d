#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <random>

#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// One message of a conversation as the chat panel shows it.
struct ChatMessage {
  QString id;
  QString role;  // "user", "assistant" or "system"; anything else shows as the assistant's
  QString content;  // Markdown for assistant messages
  DateTime timestamp;

  bool isUser() const { return role == QStringLiteral("user"); }
  bool isSystem() const { return role == QStringLiteral("system"); }
  // {"id", "role", "content", "timestamp" (ISO-8601)}
  Json toJson() const;
  bool operator==(const ChatMessage& other) const = default;
};

// Severity of a notification raised through a chat adapter, in rising order.
enum class ChatNotifyLevel { info, success, warning, error };
// "ChatNotifyLevel.<value>"
QString toString(ChatNotifyLevel level);

// Adds device-local system messages to an owner's conversation. The owner gives its current
// list and takes a replaced one.
class ChatMessageMixin {
 public:
  virtual ~ChatMessageMixin() = default;

  // Appends a system message with a fresh local id and the current local time.
  void addSystemMessage(const QString& text);

  // Milliseconds since the epoch, "_", and a pseudo-random number below 999999 from one
  // generator kept for the whole run.
  static QString generateMessageId();

 protected:
  virtual QList<ChatMessage> currentMessages() const = 0;
  virtual void updateMessages(QList<ChatMessage> messages) = 0;
};

}  // namespace brenk
