/*
 * Picks what to show for a selection once, in the constructor: a details view from
 * workspaceNeighbours() or a hint. The selection and callbacks do not change afterwards, so a new
 * selection needs a new panel. The chosen view lives in view_, which stays null while the hint
 * shows.
 */
#include "kestrova/screens/assessments/widgets/flexible_details_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"

namespace kestrova {

FlexibleDetailsPanel::FlexibleDetailsPanel(SelectionState selection, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), selection_(std::move(selection)), callbacks_(std::move(callbacks)) {
  setObjectName(QStringLiteral("flexibleDetailsPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Replaces an absent update callback with one that ignores its argument, so the hosted view
  // always receives a callable function.
  const auto orNothing = [](std::function<void(brenk::Json)> f) {
    return f ? f : [](brenk::Json) {};
  };
  // The type and the object must both be there. A selection typed as a line item whose lineItem()
  // is null falls through to the hint.
  if (selection_.type == SelectionType::lineItem && selection_.lineItem()) {
    view_ = workspaceNeighbours().lineItemDetails(
        selection_.lineItem(),
        DetailsViewInputs{callbacks_.readOnly, orNothing(callbacks_.onLineItemUpdate), callbacks_.onCodeCompliance,
                          callbacks_.onCancel, callbacks_.rewriter},
        this);
  } else if (selection_.type == SelectionType::damageItem && selection_.damageItem()) {
    view_ = workspaceNeighbours().damageItemDetails(
        selection_.damageItem(),
        DetailsViewInputs{callbacks_.readOnly, orNothing(callbacks_.onDamageItemUpdate),
                          callbacks_.onCodeCompliance ? callbacks_.onCodeCompliance : [] {}, callbacks_.onCancel,
                          callbacks_.rewriter},
        this);
  }
  // A factory that returns null leads to the hint as well, because the test is on the view and not
  // on the selection.
  if (view_) {
    column->addWidget(view_);
    return;
  }
  const brenk::ThemeData& theme = brenk::currentTheme();
  // A plain QWidget leaves its background to its parent unless this is set, and the surface colour
  // below would not be painted.
  setAutoFillBackground(true);
  QPalette ground = palette();
  ground.setColor(QPalette::Window, theme.colorScheme.surface);
  setPalette(ground);
  QColor faint = theme.colorScheme.onSurface;
  faint.setAlphaF(0.3);
  auto* icon = new QLabel(this);
  icon->setPixmap(brenk::iconFontIcon(0xE88E, faint, 48).pixmap(48, 48));
  icon->setAlignment(Qt::AlignCenter);
  auto* hint = new QLabel(QStringLiteral("Select an issue or line item to view details"), this);
  hint->setObjectName(QStringLiteral("detailsPanelHint"));
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  column->addStretch(1);
  column->addWidget(icon);
  column->addWidget(hint);
  column->addStretch(1);
}

}  // namespace kestrova
