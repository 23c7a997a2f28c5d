#pragma once

#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWidget>
#include <QList>
#include <QPair>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/services/chat/chat_message.h"
#include "brenk_common/services/chat/chat_status_texts.h"
#include "brenk_common/services/chat/sse_connection_status.h"
#include "brenk_common/widgets/markdown_view.h"
#include "brenk_common/widgets/progress_ring.h"

class QLabel;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace brenk {


using ChatNotifyCallback = std::function<void(ChatNotifyLevel level, const QString& message)>;
// A "citation:" link: the parsed address and the link's text.
using ChatCitationCallback = std::function<void(const QUrl& address, const QString& text)>;

// What a link in a message does: nothing without an address or when it does not parse; a
// "citation" address goes to `onCitation` (nothing without one); any other address is opened
// outside the program when it is http or https, and refused otherwise.
void activateChatLink(const QString& target, const QString& linkText, const ChatCitationCallback& onCitation);

// The small picture beside a message: the user's disc, or the persona view (taken over), or the
// assistant's fallback disc when there is none.
class ChatAvatar : public QWidget {
  Q_OBJECT

 public:
  ChatAvatar(bool isUser, QWidget* persona, int size = 28, QWidget* parent = nullptr);
  bool isUser() const { return isUser_; }
  QWidget* persona() const { return persona_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool isUser_;
  QWidget* persona_ = nullptr;
};

// The copy button on a bubble; faded in while the pointer is over its bubble.
class ChatCopyButton : public QToolButton {
  Q_OBJECT

 public:
  ChatCopyButton(bool onPrimary, QWidget* parent);
  void setShown(bool shown);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool onPrimary_;
  QGraphicsOpacityEffect* opacity_ = nullptr;
  QPropertyAnimation* fade_ = nullptr;
};

// The rounded box of a bubble: 16 px corners but 4 px at the bottom corner on the avatar's side.
// Its contents stay where they are when it grows or shrinks in height: a resize repaints the part
// it gains and the bottom corners, old and new; a new width repaints it all.
class ChatBubbleBox : public QWidget {
  Q_OBJECT

 public:
  enum class Tail { bottomLeft, bottomRight };
  ChatBubbleBox(Tail tail, QWidget* parent);
  void setFill(const QColor& fill) {
    fill_ = fill;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Tail tail_;
  QColor fill_;
};

// One finished message: a system note across the width, or a user or assistant bubble with its
// avatar and, when there is content, the copy button. The content is Markdown that loads nothing.
// A bubble with text may wait to make its inner widgets (`Options::deferViews`): until
// `buildViews()` it is an empty widget exactly as high as they will make it at any width, so a
// long conversation makes only the bubbles near what is shown.
class ChatMessageBubble : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    // The assistant's picture beside the bubble, made with its views; none: the fallback disc.
    std::function<QWidget*()> makePersona;
    ChatNotifyCallback onNotify;
    ChatCitationCallback onCitationTap;
    bool deferViews = false;
  };
  ChatMessageBubble(ChatMessage message, Options options, QWidget* parent = nullptr);
  explicit ChatMessageBubble(ChatMessage message, QWidget* parent = nullptr)
      : ChatMessageBubble(std::move(message), Options{}, parent) {}
  ~ChatMessageBubble() override;

  const ChatMessage& message() const { return message_; }
  // None for system notes, empty messages and a bubble whose views wait.
  ChatCopyButton* copyButton() const { return copy_; }
  MarkdownView* textView() const { return text_; }
  void copyContent();

  // Whether the inner widgets are made.
  bool viewsBuilt() const { return built_; }
  void buildViews();
  // Back to the empty widget of the same height; refused (false) while the text holds a
  // selection or the focus, or the pointer is over the bubble.
  bool releaseViews();

  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyTheme();
  void fitBox();
  // The height of the built bubble at `width`, measured without its widgets.
  int unbuiltHeight(int width) const;
  void forgetUnbuiltHeights();

  ChatMessage message_;
  Options options_;
  bool built_ = false;
  ChatBubbleBox* box_ = nullptr;
  MarkdownView* text_ = nullptr;
  QLabel* note_ = nullptr;
  ChatCopyButton* copy_ = nullptr;
  QWidget* avatar_ = nullptr;
  mutable std::unique_ptr<MarkdownMeasure> measure_;  // while the views wait
  mutable MarkdownStyles measuredStyles_;
  mutable QList<QPair<int, int>> unbuiltHeights_;      // width → height, the latest last
};

// The assistant's reply while it arrives: an assistant bubble whose text grows, with a small
// spinning ring after it.
class ChatStreamingMessage : public QWidget {
  Q_OBJECT

 public:
  ChatStreamingMessage(QWidget* persona, ChatNotifyCallback onNotify, ChatCitationCallback onCitationTap,
                       QWidget* parent = nullptr);
  void setText(const QString& text);
  const QString& text() const { return text_; }
  ChatCopyButton* copyButton() const { return copy_; }
  MarkdownView* textView() const { return view_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyTheme();
  // The width the text may take beside the avatar and inside the box.
  int textRoom() const;
  void fitBox();

  QString text_;
  ChatNotifyCallback onNotify_;
  ChatCitationCallback onCitationTap_;
  ChatBubbleBox* box_ = nullptr;
  MarkdownView* view_ = nullptr;
  ChatCopyButton* copy_ = nullptr;
  bool hovered_ = false;
};

// The one-line status of the working assistant; the verb changes every 3 s while it shows.
class ChatThinkingIndicator : public QWidget {
  Q_OBJECT

 public:
  ChatThinkingIndicator(QWidget* persona, QWidget* parent = nullptr);
  void setInputs(ChatThinkingInputs inputs);
  const ChatThinkingInputs& inputs() const { return inputs_; }
  const QString& currentVerb() const { return verb_; }
  QString text() const;
  // The 3 s tick (tests call it instead of waiting).
  void rotateVerb();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refresh();
  void applyTheme();

  ChatThinkingInputs inputs_;
  QString verb_;
  QTimer verbTimer_;
  ChatBubbleBox* box_ = nullptr;
  ProgressRing* spinner_ = nullptr;
  QLabel* label_ = nullptr;
};

// The empty conversation: the persona, a title and a line under it.
class ChatEmptyState : public QWidget {
  Q_OBJECT

 public:
  ChatEmptyState(const QString& title, const QString& subtitle, QWidget* persona, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyTheme();
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
};

// The strip over the conversation while the session's stream is not connected.
class ConnectionStatusBanner : public QWidget {
  Q_OBJECT

 public:
  explicit ConnectionStatusBanner(QWidget* parent = nullptr);
  void setBanner(SseConnectionStatus status, const std::optional<QString>& message);
  SseConnectionStatus status() const { return status_; }
  QString text() const;

 signals:
  void reconnectRequested();

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* event) override;

 private:
  void applyTheme();

  SseConnectionStatus status_ = SseConnectionStatus::connected;
  ProgressRing* spinner_ = nullptr;
  QLabel* icon_ = nullptr;
  QLabel* text_ = nullptr;
  QLabel* reconnect_ = nullptr;
};

// The width of a bubble's box whose text's widest line is `textWidth`, at most `available`
// (the row's width beside the avatar); `extra` is what the box adds around the text.
int chatBubbleBoxWidth(int textWidth, int available, int extra);
// Gives a bubble's box the width its text needs (chatBubbleBoxWidth, the text wrapped within
// `available`).
void fitChatBubbleWidth(QWidget* box, const MarkdownView* text, int available, int extra);

// The text of the first link of `document`'s text that points at `href`.
QString chatLinkTextFor(const MarkdownView* view, const QString& href);

}  // namespace brenk
