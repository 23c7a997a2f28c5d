#include "brenk_common/widgets/retired_widget.h"

#include <QPointer>
#include <QWidget>

#include "brenk_common/widgets/after_paint.h"

namespace brenk {

void retireWidget(QWidget* widget) {
  if (!widget) return;
  // A hidden widget's new geometry marks nothing of its parent.
  if (widget->isHidden()) widget->setGeometry(QRect(widget->pos(), QSize(0, 0)));
  widget->deleteLater();
}

void retireWidgetOnceAnswersPainted(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  // The watch is the widget's own child: it goes with the widget if the window goes first.
  callAfterAnswersPainted(widget, [kept = QPointer<QWidget>(widget)] { retireWidget(kept); });
}

}  // namespace brenk
