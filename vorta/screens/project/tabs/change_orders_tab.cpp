/*
 * Shows a project's change orders as a clickable list, or a loading, error or empty view when
 * there is no list to show. The constructor subscribes to the project's provider, and showValue
 * turns what arrives into a fresh body, handed to body_ with a state name. For a non-empty list it
 * calls orderTile per order, and a click on a tile goes through openOrder to the detail screen.
 * Retry invalidates the provider and leaves the widgets alone, so its outcome returns by the same
 * subscription.
 */
#include "vorta/screens/project/tabs/change_orders_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/screens/change_order_detail_screen.h"
#include "vorta/screens/project/change_order_colors.h"
#include "vorta/screens/project/tabs/tab_body.h"
#include "vorta/utils/change_order_format.h"
#include "vorta/widgets/project_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {

// One listed change order: a row that reacts to a click and shows its hover.
class ChangeOrderTile : public QWidget {
 public:
  ChangeOrderTile(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    // WA_Hover makes Qt repaint the tile when the pointer enters or leaves. Nothing here calls
    // update(), so without it the hover fill could appear late or stay behind.
    setAttribute(Qt::WA_Hover);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!underMouse()) return;
    QPainter p(this);
    p.fillRect(rect(), withAlpha255(brenk::themeFor(this).colorScheme.onSurface, 12));
  }
  // Acts on release, so pressing and then dragging off the tile cancels the click. The onTap_ test
  // matters because calling an empty std::function throws.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

// name() writes both colours as #RRGGBB, so an alpha value passed in is lost; pass the background
// as the opaque colour to be seen.
QLabel* deltaChip(const QString& label, const QColor& text, const QColor& background, QWidget* parent) {
  auto* chip = new QLabel(label, parent);
  chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 4px; padding: 1px 6px; "
                                     "font-size: 11px; font-weight: 700; }")
                          .arg(text.name(), background.name()));
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return chip;
}

ChangeOrdersTab::ChangeOrdersTab(brenk::ProviderContainer& container, QString projectId, QWidget* parent)
    : QWidget(parent), container_(container), projectId_(std::move(projectId)), body_(*this) {
  setObjectName(QStringLiteral("change_orders_tab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Subscribing comes last, when the layout is in place for a body that showValue may put up at
  // once. watch_ is declared after body_, so it is destroyed first.
  watch_ = container.listen(changeOrdersProvider(projectId_), this, [this](const auto& value) { showValue(value); }, true);
}

QString ChangeOrdersTab::tileTitle(const brenk::ChangeOrderSummary& order) {
  return order.title + QStringLiteral(" \u00B7 Rev ") + QString::number(order.revision);
}

// The separator belongs to the date part, so an order without respondedAt shows just the customer
// name and no trailing dot.
QString ChangeOrdersTab::tileSubtitle(const brenk::ChangeOrderSummary& order) {
  QString out = order.customerName;
  if (order.respondedAt) out += QStringLiteral(" \u00B7 Accepted ") + formatAcceptanceDate(*order.respondedAt);
  return out;
}

void ChangeOrdersTab::openOrder(const brenk::ChangeOrderSummary& order) {
  openChangeOrderDetail(this, container_, projectId_, order.customerQuoteUID, order.title);
}

// Loading is tested first, so a value that is loading replaces the list even if it still carries
// older orders; an error hides them likewise.
void ChangeOrdersTab::showValue(const brenk::AsyncValue<ChangeOrderList>& value) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  if (value.isLoading()) {
    body_.showLoading();
    return;
  }
  // The column comes back with its top stretch in place. The caller adds the content and then an
  // equal stretch below, and the pair keeps the content in the vertical middle.
  auto centred = [this](const QString& name) {
    auto* view = new QWidget(this);
    view->setObjectName(name);
    auto* column = new QVBoxLayout(view);
    column->setSpacing(8);
    column->addStretch(1);
    return std::make_pair(view, column);
  };
  if (value.hasError()) {
    auto [view, column] = centred(QStringLiteral("change_orders_error"));
    column->addWidget(taskGlyphLabel(projectglyphs::error, scheme.error, 40, view), 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Failed to load change orders"), view);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(taskFont(view, 15, QFont::Medium));
    column->addWidget(title);
    auto* detail = new QLabel(value.errorText(), view);
    detail->setObjectName(QStringLiteral("change_orders_error_text"));
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    detail->setFont(taskFont(view, 12));
    column->addWidget(detail);
    auto* retry = new QPushButton(brenk::iconFontIcon(projectglyphs::refresh, scheme.primary, 16), QStringLiteral("Retry"), view);
    retry->setObjectName(QStringLiteral("change_orders_retry"));
    connect(retry, &QPushButton::clicked, this, [this] { container_.invalidate(changeOrdersProvider(projectId_)); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    body_.show(view, QStringLiteral("error"));
    return;
  }
  const ChangeOrderList* orders = value.valueOrNull();
  // Neither loading nor failed, but without data: the body on screen stays.
  if (!orders) return;
  if (orders->isEmpty()) {
    auto [view, column] = centred(QStringLiteral("change_orders_empty"));
    column->addWidget(taskGlyphLabel(projectglyphs::compareArrows, withAlpha255(scheme.onSurface, 100), 48, view), 0,
                      Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("No pending change orders"), view);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(taskFont(view, 15, QFont::Medium));
    column->addWidget(title);
    auto* hint = new QLabel(QStringLiteral("Accepted customer-quote revisions will appear here."), view);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addStretch(1);
    body_.show(view, QStringLiteral("empty"));
    return;
  }
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("change_orders_list"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->viewport()->setAutoFillBackground(false);
  // Created without a parent; setWidget below makes the scroll area its owner.
  auto* list = new QWidget;
  list->setAutoFillBackground(false);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (int i = 0; i < orders->size(); ++i) {
    // Lines go between rows, not around them: three orders get two lines, one order none.
    if (i > 0) {
      auto* line = new QWidget(list);
      line->setFixedHeight(1);
      line->setStyleSheet(QStringLiteral("background: %1;").arg(withAlpha255(scheme.outlineVariant, 140).name(QColor::HexArgb)));
      rows->addWidget(line);
    }
    rows->addWidget(orderTile(orders->at(i), list));
  }
  // setWidgetResizable stretches the list to the viewport, so a short list needs this to take the
  // spare height; otherwise the rows would spread out.
  rows->addStretch(1);
  scroll->setWidget(list);
  body_.show(scroll, QStringLiteral("list"));
}

QWidget* ChangeOrdersTab::orderTile(const brenk::ChangeOrderSummary& order, QWidget* parent) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  // The order is captured by value because the tile lives on after showValue returns, when the
  // list behind the reference may be gone.
  auto* tile = new ChangeOrderTile([this, order] { openOrder(order); }, parent);
  tile->setObjectName(QStringLiteral("change_order_") + order.customerQuoteUID);
  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(16, 12, 12, 12);
  row->setSpacing(12);
  auto* text = new QVBoxLayout;
  text->setSpacing(4);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(6);
  auto* title = new QLabel(tileTitle(order), tile);
  title->setObjectName(QStringLiteral("change_order_title"));
  title->setFont(taskFont(tile, 14, QFont::DemiBold));
  title->setMinimumWidth(40);
  // Ignored makes the layout disregard the width of the text, so a long title is cut instead of
  // widening the tile; the minimum keeps 40 px of it.
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  titleRow->addWidget(title, 1);
  using namespace changecolors;
  // Zero counts get a chip too, so 4 added, 0 removed and 2 changed read "+4", "-0" and "~2".
  auto* added = deltaChip(QStringLiteral("+") + QString::number(order.delta.added), addedText(), addedBackground(), tile);
  added->setObjectName(QStringLiteral("delta_added"));
  auto* removed = deltaChip(QStringLiteral("-") + QString::number(order.delta.removed), removedText(), removedBackground(), tile);
  removed->setObjectName(QStringLiteral("delta_removed"));
  auto* changed = deltaChip(QStringLiteral("~") + QString::number(order.delta.changed), changedText(), changedBackground(), tile);
  changed->setObjectName(QStringLiteral("delta_changed"));
  titleRow->addWidget(added);
  titleRow->addWidget(removed);
  titleRow->addWidget(changed);
  text->addLayout(titleRow);
  auto* subtitle = new QLabel(tileSubtitle(order), tile);
  subtitle->setObjectName(QStringLiteral("change_order_subtitle"));
  subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
  subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  text->addWidget(subtitle);
  row->addLayout(text, 1);
  row->addWidget(taskGlyphLabel(projectglyphs::chevronRight, scheme.onSurfaceVariant, 18, tile));
  return tile;
}

}  // namespace vorta
