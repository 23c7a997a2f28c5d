/*
 * Hands a controller to the widgets below by a walk up the parent chain, and stretches its direct
 * child widgets over its whole area.
 */
#include "drawing_engine/views/widgets/painter_controller_widget.h"

#include <QChildEvent>
#include <QResizeEvent>

#include "brenk_common/error/errors.h"

namespace drawing {

PainterControllerWidget::PainterControllerWidget(PainterController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {}

void PainterControllerWidget::setController(PainterController* controller) {
  if (controller == controller_) return;
  // Stored before the signal, so that slots calling controllerOf already get the new controller.
  controller_ = controller;
  emit controllerChanged();
}

PainterControllerWidget& PainterControllerWidget::of(const QWidget* view) {
  for (auto* w = const_cast<QWidget*>(view); w; w = w->parentWidget()) {
    if (auto* holder = qobject_cast<PainterControllerWidget*>(w)) return *holder;
  }
  throw brenk::StateError(QStringLiteral("No PainterControllerWidget found above this view."));
}

PainterController& PainterControllerWidget::controllerOf(const QWidget* view) {
  auto& holder = of(view);
  // The QPointer also becomes null when the controller is destroyed, so a lookup after that raises
  // too.
  if (!holder.controller_) throw brenk::StateError(QStringLiteral("The PainterControllerWidget has no controller."));
  return *holder.controller_;
}

void PainterControllerWidget::resizeEvent(QResizeEvent* event) {
  for (auto* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
  QWidget::resizeEvent(event);
}

// Sizes a child as it is added; otherwise it would keep its own geometry until the next resize.
void PainterControllerWidget::childEvent(QChildEvent* event) {
  if (event->added())
    if (auto* w = qobject_cast<QWidget*>(event->child())) w->setGeometry(rect());
  QWidget::childEvent(event);
}

}  // namespace drawing
