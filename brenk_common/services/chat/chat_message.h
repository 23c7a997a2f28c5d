#pragma once

#include <QDateTime>
#include <QString>

namespace brenk {

// One message of a chat as the chat views show it.
struct ChatMessage {
  QString id;
  QString role;  // "user", "assistant" or "system"
  QString content;
  QDateTime timestamp;
};

}  // namespace brenk
