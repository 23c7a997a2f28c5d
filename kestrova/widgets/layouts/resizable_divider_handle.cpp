/*
 * Fills a splitter handle with a divider widget and turns the handle's own pointer events into the
 * divider's highlighted and dragging states.
 */
#include "kestrova/widgets/layouts/resizable_divider_handle.h"

#include <QEvent>
#include <QVBoxLayout>

#include "kestrova/widgets/layouts/content_layout.h"

namespace kestrova {

ResizableDividerHandle::ResizableDividerHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // A horizontal splitter sets its panes side by side, so its dividing line is vertical.
  divider_ = new ResizableDivider(orientation == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal, this);
  // Mouse events must reach the handle beneath, which does the dragging.
  divider_->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(divider_);
}

bool ResizableDividerHandle::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter: divider_->setHighlighted(true); break;
    case QEvent::Leave: divider_->setHighlighted(false); break;
    case QEvent::MouseButtonPress: divider_->setDragging(true); break;
    case QEvent::MouseButtonRelease: divider_->setDragging(false); break;
    default: break;
  }
  return QSplitterHandle::event(event);
}

}  // namespace kestrova
