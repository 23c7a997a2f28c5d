/*
 * Builds one chat message as a row of avatar, coloured box and copy button, arranged by the
 * message's role. The constructor picks either a plain label for a system note or a Markdown view
 * for other roles, so just one of note_ and text_ is set. applyTheme then colours what was built,
 * and runs again from event when the palette or style changes. Hovering shows or hides the copy
 * button, and clicked links are passed on as a signal.
 */
#include "brenk_common/widgets/chat/chat_message_bubble.h"

#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/daily_wisp_avatar.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/markdown_view.h"
#include "brenk_common/widgets/theme_scope.h"

namespace brenk {

namespace {

constexpr char16_t kCopyGlyph = 0xE14D;
constexpr char16_t kPersonGlyph = 0xE7FD;

// The user's avatar: the person mark on a primary disc.
class UserBadge : public QWidget {
 public:
  explicit UserBadge(QWidget* parent) : QWidget(parent) { setFixedSize(32, 32); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ThemeData& theme = themeFor(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.colorScheme.primary);
    p.drawEllipse(rect());
    // Centres the 20 px mark in the 32 px disc: (32 - 20) / 2 = 6.
    p.drawPixmap(6, 6, iconFontIcon(kPersonGlyph, theme.colorScheme.onPrimary, 20).pixmap(20, 20));
  }
};

// An exact, case-sensitive match; a role that is neither "user" nor "system" gets the assistant's
// look.
bool isUser(const ChatMessage& m) { return m.role == QLatin1String("user"); }
bool isSystem(const ChatMessage& m) { return m.role == QLatin1String("system"); }

}  // namespace

ChatMessageBubble::ChatMessageBubble(ChatMessage message, QWidget* parent)
    : QWidget(parent), message_(std::move(message)) {
  setObjectName(QStringLiteral("chatMessageBubble"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(8);

  box_ = new QFrame(this);
  box_->setObjectName(QStringLiteral("chatBubbleBox"));
  auto* column = new QVBoxLayout(box_);
  column->setContentsMargins(12, 8, 12, 8);
  column->setSpacing(4);
  // message has been moved from by now, so the body reads message_.
  if (isSystem(message_)) {
    note_ = new QLabel(message_.content, box_);
    // Markup characters in a system note are shown as they are, not interpreted.
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(note_);
  } else {
    text_ = new MarkdownView(box_);
    text_->setMarkdown(message_.content);
    connect(text_, &MarkdownView::linkActivated, this, &ChatMessageBubble::linkActivated);
    column->addWidget(text_);
  }

  copy_ = new QToolButton(this);
  copy_->setObjectName(QStringLiteral("chatBubbleCopy"));
  copy_->setToolTip(QStringLiteral("Copy"));
  copy_->setAutoRaise(true);
  copy_->setVisible(false);
  copy_->setFixedSize(28, 28);
  connect(copy_, &QToolButton::clicked, this,
          [this] { QGuiApplication::clipboard()->setText(message_.content); });

  if (isSystem(message_)) {
    row->addWidget(box_, 1);
    row->addWidget(copy_, 0, Qt::AlignTop);
  } else if (isUser(message_)) {
    // The stretches 1 and 4 leave about a fifth of the spare width empty on the left, which pushes
    // the user's box to the right. The assistant's row below mirrors this.
    row->addStretch(1);
    row->addWidget(copy_, 0, Qt::AlignTop);
    row->addWidget(box_, 4);
    row->addWidget(new UserBadge(this), 0, Qt::AlignTop);
  } else {
    auto* avatar = new DailyWispAvatar(this);
    avatar->setFixedSize(32, 32);
    row->addWidget(avatar, 0, Qt::AlignTop);
    row->addWidget(box_, 4);
    row->addWidget(copy_, 0, Qt::AlignTop);
    row->addStretch(1);
  }
  // Runs last, because it touches the box, the text or note, and the copy button.
  applyTheme();
}

void ChatMessageBubble::applyTheme() {
  const ThemeData& theme = themeFor(this);
  const ColorScheme& c = theme.colorScheme;
  QColor fill, ink;
  if (isSystem(message_)) {
    fill = c.secondaryContainer;
    ink = c.onSecondaryContainer;
  } else if (isUser(message_)) {
    fill = c.primary;
    ink = c.onPrimary;
  } else {
    fill = c.surfaceContainerHigh;
    ink = c.onSurface;
  }
  // The name includes the alpha value, so a translucent theme colour stays translucent in the
  // style sheet.
  box_->setStyleSheet(QStringLiteral("QFrame#chatBubbleBox { background: %1; border-radius: 14px; }")
                          .arg(fill.name(QColor::HexArgb)));
  QFont font = this->font();
  font.setPixelSize(14);
  if (note_) {
    font.setPixelSize(12);
    font.setItalic(true);
    note_->setFont(font);
    QPalette pal = note_->palette();
    pal.setColor(QPalette::WindowText, ink);
    note_->setPalette(pal);
  }
  if (text_) {
    MarkdownStyles styles;
    styles.body = font;
    styles.bodyColor = ink;
    // The user's box is filled with primary, so a primary link would vanish in it; such links take
    // the text's colour.
    styles.linkColor = isUser(message_) ? ink : c.primary;
    styles.blockSpacing = 6;
    text_->setStyles(styles);
    // Lets the fill of the box show behind the text.
    text_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  }
  copy_->setIcon(iconFontIcon(kCopyGlyph, c.onSurfaceVariant, 16));
}

void ChatMessageBubble::enterEvent(QEnterEvent* event) {
  // With empty content there is nothing to copy, so the button stays hidden.
  copy_->setVisible(!message_.content.isEmpty());
  QWidget::enterEvent(event);
}

void ChatMessageBubble::leaveEvent(QEvent* event) {
  copy_->setVisible(false);
  QWidget::leaveEvent(event);
}

bool ChatMessageBubble::event(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    // Such events can arrive before the constructor has made the box. applyTheme restyles only
    // child widgets, so it does not trigger this branch again.
    if (box_) applyTheme();
  }
  return QWidget::event(event);
}

}  // namespace brenk
