#pragma once

#include <QWidget>

#include "brenk_common/services/chat/chat_message.h"

class QLabel;
class QToolButton;

namespace brenk {

class MarkdownView;

// One chat message drawn by its role: "system" as a small italic note on a tinted box, "user"
// on the right in the primary colour beside the user's avatar, any other role on the left beside
// the assistant's avatar. The content is Markdown that loads nothing; links are handed out
// through linkActivated. A copy button shows on hover when there is content.
class ChatMessageBubble : public QWidget {
  Q_OBJECT

 public:
  explicit ChatMessageBubble(ChatMessage message, QWidget* parent = nullptr);
  const ChatMessage& message() const { return message_; }
  QToolButton* copyButton() const { return copy_; }

 signals:
  void linkActivated(const QString& target);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void applyTheme();

  ChatMessage message_;
  QWidget* box_ = nullptr;
  MarkdownView* text_ = nullptr;
  QLabel* note_ = nullptr;
  QToolButton* copy_ = nullptr;
};

}  // namespace brenk
