#include "brenk_common/widgets/completer_click_through.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace brenk {

namespace {

class PopupClickThrough final : public QObject {
 public:
  PopupClickThrough(QCompleter* completer, QWidget* popup) : QObject(popup), completer_(completer), popup_(popup) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != popup_ || event->type() != QEvent::MouseButtonPress) return false;
    const auto* press = static_cast<QMouseEvent*>(event);
    if (popup_->rect().contains(press->position().toPoint())) return false;
    const QPoint global = press->globalPosition().toPoint();
    const Qt::MouseButton button = press->button();
    const Qt::MouseButtons buttons = press->buttons();
    const Qt::KeyboardModifiers modifiers = press->modifiers();
    popup_->hide();
    // Once the list is gone the click goes to what lies under the pointer, pressed and released
    // at once: the toolkit drops the release of a press that closed a popup.
    QPointer<QWidget> target = widgetUnder(global);
    if (!target || target == popup_ || popup_->isAncestorOf(target)) return true;
    // A press made up here is no spontaneous one, so the toolkit gives no focus for it: the
    // nearest enabled widget that takes focus on a click gets it, as for a real press.
    for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
      if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
        w->setFocus(Qt::MouseFocusReason);
        break;
      }
    }
    if (!target) return true;
    const QPointF local(target->mapFromGlobal(global));
    QMouseEvent pressAgain(QEvent::MouseButtonPress, local, QPointF(global), button, buttons, modifiers);
    QApplication::sendEvent(target, &pressAgain);
    if (!target) return true;
    QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(global), button, buttons & ~button, modifiers);
    QApplication::sendEvent(target, &release);
    return true;
  }

 private:
  // The widget under the pointer in the window the completer works for, else anywhere.
  QWidget* widgetUnder(const QPoint& global) const {
    QWidget* host = completer_ && completer_->widget() ? completer_->widget()->window() : nullptr;
    if (host && host->isVisible()) {
      const QPoint local = host->mapFromGlobal(global);
      if (host->rect().contains(local)) {
        QWidget* child = host->childAt(local);
        return child ? child : host;
      }
    }
    return QApplication::widgetAt(global);
  }

  QPointer<QCompleter> completer_;
  QWidget* popup_;
};

}  // namespace

void letClicksPassCompleterPopup(QCompleter* completer) {
  if (!completer || !completer->popup()) return;
  QAbstractItemView* popup = completer->popup();
  popup->installEventFilter(new PopupClickThrough(completer, popup));
}

}  // namespace brenk
