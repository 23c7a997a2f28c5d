/*
 * Draws a modal overlay as a child widget that covers its window, and builds the chat clearing
 * question on top of it. The host follows the window's size through an event filter, paints the
 * dimming barrier itself and reports presses outside its content as a signal. Content is laid out
 * once the placement is known, then shown and given the keyboard focus. The confirmation is a
 * coroutine: it supplies a builder for the card, waits for the dialog's optional result and
 * reduces that to a bool.
 */
#include "brenk_common/widgets/overlay_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"

namespace brenk {

namespace {

// The content takes the keyboard focus: at the control it chose for it (its first field), else
// as a whole.
void focusOverlayContent(QWidget* content) {
  // Qt remembers the child that last asked for focus even while the content is not yet on screen,
  // so a builder can pick a field before the host shows it. The choice counts only if it is still
  // a descendant, enabled and not explicitly hidden; otherwise the content itself is asked to take
  // the focus.
  QWidget* chosen = content->focusWidget();
  if (chosen && chosen != content && content->isAncestorOf(chosen) && chosen->isEnabled() && chosen->isVisibleTo(content)) {
    chosen->setFocus(Qt::OtherFocusReason);
    return;
  }
  content->setFocus();
}

}  // namespace

OverlayDialogHost::OverlayDialogHost(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("overlayDialog"));
  // The barrier is translucent, so Qt must not fill a background under it before paintEvent runs.
  setAttribute(Qt::WA_NoSystemBackground);
  window->installEventFilter(this);
  setGeometry(window->rect());
}

// With null content no layout is made, and every press on the host then counts as one on the
// barrier.
void OverlayDialogHost::setContent(QWidget* content) {
  content_ = content;
  if (!content) return;
  content->setParent(this);
  auto* layout = new QVBoxLayout(this);
  layout->addStretch(1);
  // The single stretch above pushes the sheet down to the bottom edge; zero margins let it span
  // the full width. The centred case needs stretches on all four sides instead.
  if (placement_ == Placement::bottomSheet) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    content->show();
    focusOverlayContent(content);
    return;
  }
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  row->addWidget(content);
  row->addStretch(1);
  layout->addLayout(row);
  layout->addStretch(1);
  content->show();
  focusOverlayContent(content);
}

bool OverlayDialogHost::eventFilter(QObject* watched, QEvent* event) {
  // The host is not in a layout of the window, so nothing else resizes it here. The event is
  // passed on, and the window still handles its own resize.
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void OverlayDialogHost::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The cast truncates: 0.54 * 255 = 137.7 gives an alpha of 137.
  p.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(0.54 * 255)));
}

void OverlayDialogHost::mousePressEvent(QMouseEvent* event) {
  // A press that the content ignores propagates up to this host, so the position is tested too.
  // Both the position and the content's geometry are in the host's coordinates.
  if (!content_ || !content_->geometry().contains(event->position().toPoint())) emit barrierClicked();
}

namespace detail {

OverlayDialogHost* openOverlayHost(QWidget* context) {
  QWidget* window = context ? context->window() : nullptr;
  auto* host = new OverlayDialogHost(window);
  host->show();
  // Raised above its siblings, or widgets of the window could cover the barrier.
  host->raise();
  return host;
}

}  // namespace detail

QCoro::Task<bool> showOverlayConfirmation(QWidget* context) {
  const std::optional<bool> result = co_await showOverlayDialog<bool>(
      context, [](QWidget* host, OverlayComplete<bool> complete) -> QWidget* {
        const ThemeData& theme = themeFor(host);
        auto* card = new AppCard(host);
        card->setObjectName(QStringLiteral("clearChatCard"));
        card->setElevated(true);
        card->setPadding(QMargins(24, 20, 24, 20));
        card->setMinimumWidth(280);
        card->setMaximumWidth(400);
        QVBoxLayout* column = card->contentLayout();
        column->setSpacing(0);
        auto* icon = new QLabel(card);
        icon->setPixmap(iconFontIcon(IconGlyph::deleteIcon, theme.colorScheme.error, 32).pixmap(32, 32));
        icon->setAlignment(Qt::AlignHCenter);
        column->addWidget(icon);
        column->addSpacing(12);
        auto* title = new QLabel(QStringLiteral("Clear chat?"), card);
        title->setAlignment(Qt::AlignHCenter);
        title->setFont(theme.textTheme.titleLarge.toFont(title->font()));
        column->addWidget(title);
        column->addSpacing(12);
        auto* message = new QLabel(
            QStringLiteral("This will remove the current chat history. This action cannot be undone."), card);
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignHCenter);
        message->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.colorScheme.onSurfaceVariant)));
        column->addWidget(message);
        column->addSpacing(24);
        auto* row = new QHBoxLayout();
        row->addStretch(1);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), card);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        setButtonKind(cancel, ButtonKind::text);
        auto* clear = new QPushButton(QStringLiteral("Clear"), card);
        clear->setObjectName(QStringLiteral("clearButton"));
        setButtonKind(clear, ButtonKind::text);
        clear->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.colorScheme.error)));
        row->addWidget(cancel);
        row->addSpacing(8);
        row->addWidget(clear);
        column->addLayout(row);
        // The callback is captured by value because a click comes after the builder has returned;
        // the card as context ends the connection with it.
        QObject::connect(cancel, &QPushButton::clicked, card, [complete] { complete(false); });
        QObject::connect(clear, &QPushButton::clicked, card, [complete] { complete(true); });
        return card;
      });
  // A dialog closed without a result counts as a refusal.
  co_return result.value_or(false);
}

}  // namespace brenk
