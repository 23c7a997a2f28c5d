/*
 * Filters the events of the whole application so that Return and Enter click the focused push or
 * tool button. Other keys and widgets pass through untouched. The same filter turns off a push
 * button's auto default when it is polished.
 */
#include "brenk_common/widgets/enter_activates_buttons.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace brenk {

namespace {

class EnterActivatesButtons final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Polish) {
      if (auto* push = qobject_cast<QPushButton*>(watched)) push->setAutoDefault(false);
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Enter carries KeypadModifier, so that one is masked out; Shift+Enter or
    // Ctrl+Return still goes on to the widget.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
      return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || (!qobject_cast<QPushButton*>(button) && !qobject_cast<QToolButton*>(button))) return false;
    if (!button->hasFocus() || !button->isEnabled() || !button->isVisible()) return false;
    if (auto* push = qobject_cast<QPushButton*>(button); push && push->menu()) {
      push->showMenu();
      return true;
    }
    // Returning true afterwards keeps the key from also reaching the button or its dialog.
    button->click();
    return true;
  }
};

}  // namespace

void installEnterActivatesButtons() {
  static QObject* installed = nullptr;
  if (installed || !qApp) return;
  installed = new EnterActivatesButtons(qApp);
  qApp->installEventFilter(installed);
}

}  // namespace brenk
