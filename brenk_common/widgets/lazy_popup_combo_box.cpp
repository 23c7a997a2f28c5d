#include "brenk_common/widgets/lazy_popup_combo_box.h"

#include <QAbstractItemView>
#include <QEvent>

namespace brenk {

LazyPopupComboBox::LazyPopupComboBox(QWidget* parent) : QComboBox(parent), measuredFont_(font()) {}

bool LazyPopupComboBox::popupMade() const { return findChild<QAbstractItemView*>() != nullptr; }

void LazyPopupComboBox::showPopup() {
  if (!popupMade()) {
    // What the toolkit's box does on a font change while it has a list: the list's window takes
    // the box's font and lays its rows out again.
    QAbstractItemView* list = view();
    list->window()->setFont(font());
    list->doItemsLayout();
  }
  QComboBox::showPopup();
}

void LazyPopupComboBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange && !popupMade() && font() == measuredFont_) {
    QWidget::changeEvent(event);
    return;
  }
  if (event->type() == QEvent::FontChange) measuredFont_ = font();
  QComboBox::changeEvent(event);
}

}  // namespace brenk
