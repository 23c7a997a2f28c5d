#include "kestrova/widgets/toast.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

namespace {

constexpr int kToastWidth = 340;
constexpr int kMargin = 16;
constexpr int kGap = 8;

brenk::UserNotificationSeverity severityOf(ToastKind kind) {
  switch (kind) {
    case ToastKind::success: return brenk::UserNotificationSeverity::success;
    case ToastKind::info: return brenk::UserNotificationSeverity::info;
    case ToastKind::warning: return brenk::UserNotificationSeverity::warning;
    case ToastKind::error: return brenk::UserNotificationSeverity::error;
  }
  return brenk::UserNotificationSeverity::info;
}

QColor accentOf(ToastKind kind, const brenk::ThemeData& theme) {
  const brenk::AppSemanticColors colors = brenk::semanticColors(theme);
  switch (kind) {
    case ToastKind::success: return colors.success;
    case ToastKind::info: return colors.info;
    case ToastKind::warning: return colors.warning;
    case ToastKind::error: return theme.colorScheme.error;
  }
  return colors.info;
}

char16_t glyphOf(ToastKind kind) {
  switch (kind) {
    case ToastKind::success: return 0xE86C;  // check_circle
    case ToastKind::info: return 0xE88E;     // info
    case ToastKind::warning: return 0xE002;  // warning
    case ToastKind::error: return 0xE000;    // error
  }
  return 0xE88E;
}

// One toast: a card with an accent bar, the kind's icon and the message.
class ToastWidget : public QWidget {
 public:
  ToastWidget(QWidget* window, ToastKind kind, const QString& message) : QWidget(window), kind_(kind) {
    setObjectName(QStringLiteral("toast"));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    const brenk::ThemeData& theme = brenk::currentTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(brenk::iconFontIcon(glyphOf(kind), accentOf(kind, theme), 20).pixmap(20, 20));
    icon->setFixedSize(20, 20);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("toastMessage"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    setFixedWidth(kToastWidth);
    adjustSize();
  }
  ToastKind kind() const { return kind_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const brenk::ThemeData& theme = brenk::currentTheme();
    brenk::BoxDecoration box = brenk::dec(theme).cardElevated();
    box.color = theme.colorScheme.surfaceContainerHigh;
    box.borderRadius = brenk::AppShape::mdBorder();
    box.boxShadow.clear();
    box.border = brenk::BorderSide{brenk::theme::withAlpha(accentOf(kind_, theme), 0.5), 1};
    brenk::paintDecoration(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), box);
    p.setPen(Qt::NoPen);
    p.setBrush(accentOf(kind_, theme));
    p.drawRoundedRect(QRectF(0, 8, 4, height() - 16), 2, 2);
  }

 private:
  ToastKind kind_;
};

// Keeps the toasts of one window in a column at the top right, following the window's size.
class ToastStack : public QObject {
 public:
  explicit ToastStack(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

  static ToastStack* of(QWidget* window) {
    for (QObject* child : window->children()) {
      if (auto* stack = dynamic_cast<ToastStack*>(child)) return stack;
    }
    return new ToastStack(window);
  }

  void add(ToastWidget* toast, std::chrono::milliseconds duration) {
    toasts_.append(toast);
    toast->show();
    toast->raise();
    relayout();
    QPointer<ToastWidget> guard(toast);
    QTimer::singleShot(duration, this, [this, guard] {
      if (!guard) return;
      toasts_.removeAll(guard.data());
      guard->deleteLater();
      relayout();
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Resize) relayout();
    return QObject::eventFilter(watched, event);
  }

 private:
  void relayout() {
    if (!window_) return;
    int y = kMargin;
    for (const QPointer<ToastWidget>& toast : toasts_) {
      if (!toast) continue;
      toast->move(window_->width() - toast->width() - kMargin, y);
      toast->raise();
      y += toast->height() + kGap;
    }
  }

  QPointer<QWidget> window_;
  QList<QPointer<ToastWidget>> toasts_;
};

}  // namespace

std::chrono::milliseconds toastDuration(ToastKind kind) {
  return kind == ToastKind::error ? std::chrono::milliseconds(5000) : std::chrono::milliseconds(4000);
}

ToastCenter& ToastCenter::instance() {
  static ToastCenter* center = new ToastCenter();
  return *center;
}

void showToast(QWidget* context, ToastKind kind, const QString& message) {
  brenk::UserNotificationLogger::log(message, severityOf(kind), QStringLiteral("kestrova.toast"));
  emit ToastCenter::instance().toastShown(kind, message);
  if (!context) return;
  QWidget* window = context->window();
  if (!window) return;
  ToastStack::of(window)->add(new ToastWidget(window, kind, message), toastDuration(kind));
}

}  // namespace kestrova
