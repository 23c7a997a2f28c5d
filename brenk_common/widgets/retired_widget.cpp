#include "brenk_common/widgets/retired_widget.h"

#include <QWidget>

namespace brenk {

void retireWidget(QWidget* widget) {
  if (!widget) return;
  // A hidden widget's new geometry marks nothing of its parent.
  if (widget->isHidden()) widget->setGeometry(QRect(widget->pos(), QSize(0, 0)));
  widget->deleteLater();
}

}  // namespace brenk
