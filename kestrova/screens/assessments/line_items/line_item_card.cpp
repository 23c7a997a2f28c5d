/*
 * Hosts one painted line-item row in a widget. Setting inputs drops the cached layout; painting,
 * clicks and tooltips then share a layout computed on demand for the current width, so a click
 * hits what was drawn. Clicks and accessible actions both end in activateRowPiece() with the
 * stored callbacks.
 */
#include "kestrova/screens/assessments/line_items/line_item_card.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/line_item_row_accessible.h"

namespace kestrova::lineitems {

LineItemRowView::LineItemRowView(bool group, QWidget* parent) : QWidget(parent) {
  inputs_.isGroup = group;
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setMouseTracking(true);
  installLineItemRowAccessibility();
  // Colours and fonts feed the layout, so a theme change drops the cache as well as repainting.
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] {
    layoutWidth_ = -1;
    updateGeometry();
    update();
  });
}

void LineItemRowView::setInputs(RowInputs inputs, LineItemRowCallbacks callbacks) {
  const bool group = inputs_.isGroup;
  inputs_ = std::move(inputs);
  // Card or group is fixed at construction; whatever the incoming inputs say is overwritten.
  inputs_.isGroup = group;
  callbacks_ = std::move(callbacks);
  // Runs after both assignments, because the flags are written into the new inputs from the new
  // callbacks.
  applyRowCallbackFlags(inputs_, callbacks_);
  if (inputs_.item) setObjectName((group ? QStringLiteral("line_item_group_") : QStringLiteral("line_item_card_")) + inputs_.item->id);
  layoutWidth_ = -1;
  updateGeometry();
  update();
}

const RowLayout& LineItemRowView::rowLayout() const {
  if (layoutWidth_ != width()) {
    layout_ = layoutLineItemRow(inputs_, width(), brenk::currentTheme());
    layoutWidth_ = width();
  }
  return layout_;
}

QList<AccessibleRowPart> LineItemRowView::accessibleParts() {
  // The returned parts may outlive the widget, so their action checks a guarded pointer.
  QPointer<LineItemRowView> self(this);
  return accessibleRowParts(rowLayout(), QPoint(), [self](const RowPiece& piece) {
    if (self) activateRowPiece(piece, self->inputs_, self->callbacks_, self, self->mapToGlobal(piece.rect.center().toPoint()));
  });
}

int LineItemRowView::heightForWidth(int width) const {
  // Qt asks about trial widths here, so the cached layout for the real width is left alone.
  return layoutLineItemRow(inputs_, width, brenk::currentTheme()).height;
}

QSize LineItemRowView::sizeHint() const { return {600, heightForWidth(600)}; }

void LineItemRowView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintLineItemRow(painter, rowLayout(), brenk::currentTheme());
}

void LineItemRowView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (const RowPiece* piece = rowLayout().pieceAt(event->position())) {
    activateRowPiece(*piece, inputs_, callbacks_, this, event->globalPosition().toPoint());
  }
}

bool LineItemRowView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const RowPiece* piece = rowLayout().pieceAt(help->pos());
    if (piece && !piece->tooltip.isEmpty()) {
      QToolTip::showText(help->globalPos(), piece->tooltip, this, piece->rect.toRect());
    } else {
      QToolTip::hideText();
    }
    // Handled even without a tooltip, so the base class does not process the request.
    return true;
  }
  return QWidget::event(event);
}

}  // namespace kestrova::lineitems
