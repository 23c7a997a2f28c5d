/*
 * Keeps widgets clear of a floating icon by turning its rectangle into margins. One shared object
 * holds the rectangle and signals changes; a keeper per registered widget recomputes the right
 * margin then, and when its widget moves, resizes or shows.
 */
#include "kestrova/widgets/layouts/chat_icon_clearance.h"

#include <QEvent>
#include <algorithm>
#include <QPointer>
#include <QWidget>

namespace kestrova {

namespace {

constexpr int kChatIconGap = 8;

// Follows one widget: re-applies its room when it moves, resizes or shows, and when the icon moves.
class ChatIconClearanceKeeper final : public QObject {
 public:
  explicit ChatIconClearanceKeeper(QWidget* widget) : QObject(widget), widget_(widget) {
    widget->installEventFilter(this);
    connect(&ChatIconClearance::instance(), &ChatIconClearance::changed, this, [this] { apply(); });
    apply();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                               event->type() == QEvent::Show)) {
      apply();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void apply() {
    if (!widget_) return;
    const int room = ChatIconClearance::instance().trailingRoomFor(*widget_);
    QMargins margins = widget_->contentsMargins();
    // Leaving an unchanged margin alone avoids needless layout work and repeated events.
    if (margins.right() == room) return;
    margins.setRight(room);
    widget_->setContentsMargins(margins);
  }

  QPointer<QWidget> widget_;
};

}  // namespace

ChatIconClearance& ChatIconClearance::instance() {
  // Never deleted, so it outlasts the keepers connected to it.
  static auto* clearance = new ChatIconClearance;
  return *clearance;
}

void ChatIconClearance::setIconRect(const QRect& icon) {
  if (icon == icon_) return;
  icon_ = icon;
  emit changed();
}

int ChatIconClearance::trailingRoomFor(const QWidget& widget) const {
  if (icon_.isEmpty() || !widget.isVisible()) return 0;
  const QRect area(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
  if (!area.intersects(icon_)) return 0;
  // QRect::right() is the last pixel inside, hence the + 1: an area ending at 999 and an icon
  // starting at 900 give 999 - 900 + 1 + 8 = 108.
  return std::max(0, area.right() - icon_.left() + 1 + kChatIconGap);
}

int ChatIconClearance::bottomRoomFor(const QWidget& widget) const {
  if (icon_.isEmpty() || !widget.isVisible()) return 0;
  const QRect area(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
  if (!area.intersects(icon_)) return 0;
  return std::max(0, area.bottom() - icon_.top() + 1 + kChatIconGap);
}

void ChatIconClearance::keepClear(QWidget* widget) {
  // The keeper is the widget's child and is deleted with it.
  if (widget) new ChatIconClearanceKeeper(widget);
}

}  // namespace kestrova
