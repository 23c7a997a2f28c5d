/*
 * Turns a message into a log entry, a signal and a coloured card at the top right of a window.
 * showToast does the first two, then finds or creates the window's overlay, which builds the card,
 * puts it at the front of toasts_ and arms its timer. A click and the timer both end in dismiss,
 * which drops the card and closes the gap. The order of toasts_ is the order on screen, so a
 * change to the list or a card's size has to be followed by relayout. The overlay also filters its
 * window's events to stay in the corner and above sibling widgets.
 */
#include "kestrova/widgets/toast.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "brenk_common/error/shown_error_text.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

namespace {

constexpr int kToastMargin = 16;
constexpr int kToastGap = 8;

// The error colour comes from the theme's colour scheme, the other three from its semantic
// colours.
QColor kindColor(ToastKind kind) {
  const brenk::AppSemanticColors colors = brenk::semanticColors(brenk::currentTheme());
  switch (kind) {
    case ToastKind::success: return colors.success;
    case ToastKind::info: return colors.info;
    case ToastKind::warning: return colors.warning;
    case ToastKind::error: return brenk::currentTheme().colorScheme.error;
  }
  // Reached only by a value outside the enumerators; such a toast looks like an info one.
  return colors.info;
}

char16_t kindGlyph(ToastKind kind) {
  switch (kind) {
    case ToastKind::success: return 0xE86C;  // check_circle
    case ToastKind::info: return 0xE88E;     // info
    case ToastKind::warning: return 0xE002;  // warning
    case ToastKind::error: return 0xE000;    // error
  }
  return 0xE88E;
}

class Toast : public QFrame {
 public:
  Toast(const QString& text, ToastKind kind, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("toast"));
    setFixedWidth(ToastOverlay::kWidth);
    // The colours are fixed here, so a later theme change does not recolour a toast already on
    // show.
    const ToastColors colors = toastColors(kind);
    setStyleSheet(QStringLiteral("QFrame#toast { background: %1; border-radius: 10px; }"
                                 "QLabel { color: %2; background: transparent; }")
                      .arg(colors.fill.name(), colors.foreground.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(brenk::iconFontIcon(kindGlyph(kind), colors.foreground, 20).pixmap(20, 20));
    row->addWidget(icon, 0, Qt::AlignTop);
    text_ = new QLabel(text, this);
    // Plain text keeps markup inside a message from being rendered.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    QFont font = text_->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    text_->setFont(font);
    // Titles of up to two lines.
    text_->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2 + 2);
    row->addWidget(text_, 1);
    // The fade drives the opacity of this effect, since a child widget has no opacity property of
    // its own. It starts at 0 so that the first paint does not flash the full card.
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(300);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
  }
  QString text() const { return text_->text(); }
  std::function<void()> onClick;

 protected:
  void mouseReleaseEvent(QMouseEvent*) override {
    if (onClick) onClick();
  }

 private:
  QLabel* text_;
};

brenk::UserNotificationSeverity severityOf(ToastKind kind) {
  switch (kind) {
    case ToastKind::success: return brenk::UserNotificationSeverity::success;
    case ToastKind::info: return brenk::UserNotificationSeverity::info;
    case ToastKind::warning: return brenk::UserNotificationSeverity::warning;
    case ToastKind::error: return brenk::UserNotificationSeverity::error;
  }
  return brenk::UserNotificationSeverity::info;
}

}  // namespace

ToastOverlay::ToastOverlay(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("toastOverlay"));
  setAttribute(Qt::WA_TranslucentBackground);
  window->installEventFilter(this);
  relayout();
}

// Looks only among the window's direct children, so the overlay of a nested window is not picked
// up by mistake. Returns null for a null context.
ToastOverlay* ToastOverlay::of(QWidget* context) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  if (auto* existing = window->findChild<ToastOverlay*>(QStringLiteral("toastOverlay"), Qt::FindDirectChildrenOnly)) {
    return existing;
  }
  auto* overlay = new ToastOverlay(window);
  // Qualified because the overlay's own show, which takes a text, hides the one from QWidget.
  overlay->QWidget::show();
  return overlay;
}

void ToastOverlay::show(const QString& text, ToastKind kind, std::chrono::milliseconds duration) {
  auto* toast = new Toast(text, kind, this);
  toasts_.prepend(toast);
  toast->onClick = [this, toast] { dismiss(toast); };
  // The new toast is already at the front, so an eleventh one pushes out the last entry, the
  // oldest.
  while (toasts_.size() > kMaxToasts) {
    if (QWidget* oldest = toasts_.takeLast()) oldest->deleteLater();
  }
  // The toast may be gone before its time, by a click or by the limit above; the guard is then
  // null and the timer does nothing. With the overlay as context, the timer is also dropped when
  // the overlay is destroyed.
  QPointer<QWidget> guard = toast;
  QTimer::singleShot(duration, this, [this, guard] {
    if (guard) dismiss(guard);
  });
  toast->show();
  relayout();
  raise();
  QWidget::show();
}

QStringList ToastOverlay::texts() const {
  QStringList out;
  for (const auto& toast : toasts_) {
    // The cast holds because show is the only place that adds to the list, and it adds only Toast
    // objects.
    if (toast) out << static_cast<Toast*>(toast.data())->text();
  }
  return out;
}

// The toast leaves the list first so that relayout no longer reserves room for it. Deletion is
// deferred because a click gets here from inside the toast's own mouse handler.
void ToastOverlay::dismiss(QWidget* toast) {
  toasts_.removeAll(toast);
  toast->hide();
  toast->deleteLater();
  relayout();
}

bool ToastOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
    relayout();
    // A new sibling lands on top of the stacking order, so the overlay raises itself again once
    // the current event is done.
    if (event->type() == QEvent::ChildAdded) QTimer::singleShot(0, this, [this] { raise(); });
  }
  return QWidget::eventFilter(watched, event);
}

// Stacks the toasts from the top and shrinks the overlay to fit them, so it covers no more of the
// window than it needs. Two toasts 44 high sit at 0 and 52; y ends at 104 and the height is 96
// without the last gap. In a window 1200 wide the left edge is 1200 - 400 - 16 = 784. With no
// toasts the height is 0 and the overlay hides.
void ToastOverlay::relayout() {
  QWidget* window = parentWidget();
  if (!window) return;
  int y = 0;
  for (const auto& toast : toasts_) {
    if (!toast) continue;
    // The height its text needs at the toast's own width (a wrapping label's size hint
    // assumes a narrower one and would leave a short text a second, empty line).
    const int height = toast->hasHeightForWidth() ? toast->heightForWidth(kWidth) : toast->sizeHint().height();
    toast->setGeometry(0, y, kWidth, height);
    y += toast->height() + kToastGap;
  }
  const int height = std::max(0, y - kToastGap);
  setGeometry(window->width() - kWidth - kToastMargin, kToastMargin, kWidth, height);
  setVisible(height > 0);
  raise();
}

ToastColors toastColors(ToastKind kind) {
  const QColor fill = kindColor(kind);
  return {fill, brenk::theme::readableTextOn(fill)};
}

std::chrono::milliseconds toastDuration(ToastKind kind) {
  return kind == ToastKind::error ? std::chrono::milliseconds(5000) : std::chrono::milliseconds(4000);
}

ToastCenter& ToastCenter::instance() {
  // Created on first use and never deleted, so it stays valid while other static objects are
  // destroyed at exit.
  static ToastCenter* center = new ToastCenter();
  return *center;
}

void showToast(QWidget* context, ToastKind kind, const QString& shownText) {
  // A failure's text may close the message; its state kind is a developer's word.
  const QString message = brenk::withoutStateErrorKind(shownText);
  // Logging and signalling come before the overlay lookup, so they do not depend on there being a
  // window.
  brenk::UserNotificationLogger::log(message, severityOf(kind), QStringLiteral("kestrova.toast"));
  emit ToastCenter::instance().toastShown(kind, message);
  if (ToastOverlay* overlay = ToastOverlay::of(context)) overlay->show(message, kind, toastDuration(kind));
}

}  // namespace kestrova
