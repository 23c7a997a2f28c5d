#include "kestrova/screens/settings/tabs/rate_book_editor_slot.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "kestrova/screens/settings/tabs/rate_book_editor.h"

namespace kestrova {

RateBookEditorSlot::RateBookEditorSlot(MakeEditor make, SharedHeight height, QWidget* parent)
    : QWidget(parent), make_(std::move(make)), height_(std::move(height)) {
  setObjectName(QStringLiteral("rateBookEditorSlot"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void RateBookEditorSlot::showProduct(MakeEditor make, const std::function<void(RateBookEditor&)>& show) {
  make_ = std::move(make);
  if (editor_) show(*editor_);
}

QSize RateBookEditorSlot::sizeHint() const {
  if (editor_) return QWidget::sizeHint();
  return {0, height_ && *height_ > 0 ? *height_ : 0};
}

QSize RateBookEditorSlot::minimumSizeHint() const {
  if (editor_) return QWidget::minimumSizeHint();
  return sizeHint();
}

bool RateBookEditorSlot::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Polish:
      // In its window now, under the window's style: the first place of a list measures the
      // editors' height on its own editor.
      if (!editor_ && height_ && *height_ <= 0) build();
      break;
    case QEvent::Show:
      followScrolling();
      checkWhenPlaced();
      break;
    case QEvent::Move:
    case QEvent::Resize:
      checkWhenPlaced();
      break;
    case QEvent::Paint:
      // Shown before a check found it near: made for the next frame.
      if (!editor_) checkWhenPlaced();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void RateBookEditorSlot::checkWhenPlaced() {
  // Moved or shown as its list is laid out: the list's own place may not be set yet, so the check
  // waits for the layout passes already asked for.
  if (editor_ || checkQueued_) return;
  checkQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        checkQueued_ = false;
        buildIfNearView();
      },
      Qt::QueuedConnection);
}

void RateBookEditorSlot::followScrolling() {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
      if (area == scrolled_) return;
      scrolled_ = area;
      connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildIfNearView(); });
      return;
    }
  }
}

void RateBookEditorSlot::buildIfNearView() {
  if (editor_ || !isVisible()) return;
  QWidget* view = scrolled_ ? scrolled_->viewport() : window();
  const int top = mapTo(view, QPoint(0, 0)).y();
  const int screen = std::max(1, view->height());
  if (top + height() >= -screen && top <= 2 * screen) build();
}

void RateBookEditorSlot::build() {
  editor_ = make_(this);
  layout()->addWidget(editor_);
  editor_->ensurePolished();
  if (height_ && *height_ <= 0) *height_ = editor_->sizeHint().height();
  setSizePolicy(QSizePolicy::Preferred, editor_->sizePolicy().verticalPolicy());
  if (isVisible()) {
    // Placed now, at the height the empty place had, so no frame shows it half made.
    editor_->show();
    layout()->activate();
  }
  updateGeometry();
}

}  // namespace kestrova
