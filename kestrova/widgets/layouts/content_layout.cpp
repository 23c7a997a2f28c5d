/*
 * Provides a page frame with a width-dependent inset, and a divider bar that thickens when active.
 * The frame recomputes its margins on each resize. The divider does not track the mouse itself:
 * its owner reports dragging and highlighting, and both setters lead to one animation that drives
 * the painted thickness.
 */
#include "kestrova/widgets/layouts/content_layout.h"

#include <QPainter>
#include <QVBoxLayout>

#include "brenk_common/theme/tokens/app_shape.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/utils/app_utils.h"

namespace kestrova {

ContentLayout::ContentLayout(QWidget* child, std::optional<QMargins> inset, QWidget* parent)
    : QWidget(parent), inset_(inset) {
  // The page's background covers all of it in the theme's scaffold colour, which is opaque: what
  // lies under the page (the window's own background) is not painted first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(child);
  // Must follow the creation of the layout, whose margins it sets.
  applyInset();
}

void ContentLayout::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyInset();
}

void ContentLayout::applyInset() {
  // The spacing follows the window's width, as the breakpoints do.
  const int width = window() ? window()->width() : this->width();
  const int spacing = responsiveSpacing(width);
  // A given inset replaces the responsive spacing entirely, whatever the width.
  layout()->setContentsMargins(inset_.value_or(QMargins(spacing, spacing, spacing, spacing)));
}

void ContentLayout::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), brenk::currentTheme().scaffoldBackground);
}

ResizableDivider::ResizableDivider(Qt::Orientation axis, QWidget* parent) : QWidget(parent), axis_(axis) {
  setAttribute(Qt::WA_Hover);
  // A vertical bar is dragged sideways, so it takes the horizontal split cursor.
  setCursor(axis == Qt::Vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
  animation_.setDuration(150);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    thickness_ = v.toDouble();
    update();
  });
}

void ResizableDivider::setDragging(bool dragging) {
  dragging_ = dragging;
  animateTo();
}

void ResizableDivider::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  animateTo();
}

void ResizableDivider::animateTo() {
  const double target = dragging_ || highlighted_ ? 4 : 1;
  animation_.stop();
  // Hidden, the bar jumps straight to its target, so it appears already in its proper state.
  if (!isVisible()) {
    thickness_ = target;
    update();
    return;
  }
  // Starting from the current thickness lets a change in mid-animation, say at 2.5, continue
  // without a jump.
  animation_.setStartValue(thickness_);
  animation_.setEndValue(target);
  animation_.start();
}

QColor ResizableDivider::barColor() const {
  const brenk::ThemeData& theme = brenk::currentTheme();
  // Dragging wins over highlighting when both are set.
  if (dragging_) return theme.colorScheme.primary;
  if (highlighted_) {
    QColor c = theme.colorScheme.primary;
    c.setAlphaF(0.5);
    return c;
  }
  return theme.dividerColor;
}

void ResizableDivider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QRectF bar;
  if (axis_ == Qt::Vertical) {
    // Centred across the area: 8 wide with thickness 4 starts at 2.
    bar = QRectF((width() - thickness_) / 2.0, 0, thickness_, height());
  } else {
    bar = QRectF(0, (height() - thickness_) / 2.0, width(), thickness_);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(barColor());
  p.drawRoundedRect(bar, brenk::AppShape::xs, brenk::AppShape::xs);
}

ResizableDivider* buildResizableDivider(Qt::Orientation axis, bool dragging, bool highlighted, QWidget* parent) {
  auto* divider = new ResizableDivider(axis, parent);
  // A new divider is not visible yet, so both states apply without animation.
  divider->setDragging(dragging);
  divider->setHighlighted(highlighted);
  return divider;
}

}  // namespace kestrova
