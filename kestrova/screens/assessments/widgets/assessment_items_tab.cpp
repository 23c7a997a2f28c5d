/*
 * Builds one scrolling page from provider values: the damage groups, then a totals strip, then the
 * line items. Provider changes go through scheduleRebuild(), which folds several into one
 * rebuild(); that reads the current values again and replaces the whole scroll content. The totals
 * strip exists twice, once inside the content and once as a child of the tab laid over the scroll
 * area, and placePinnedBar() shows the second once the first has scrolled past the top. Taps and
 * edits are handed to the callbacks in actions_. No content is built before
 * setAssessmentLoaded(true).
 */
#include "kestrova/screens/assessments/widgets/assessment_items_tab.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"
#include "kestrova/services/providers/assessment_detail_provider.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/line_items_provider.h"

namespace kestrova {

namespace {

// A session in error counts as no user, even if it still holds a value. The result may be null, so
// callers must check it.
std::shared_ptr<brenk::User> itemsTabUser(brenk::ProviderContainer& container) {
  const auto session = container.read(brenk::authControllerProvider);
  return session.hasValue() && !session.hasError() ? session.value() : nullptr;
}

// Plain text keeps markup in item labels and error messages from being rendered. An invalid
// colour, the default, leaves the palette as it is.
QLabel* itemsTabLabel(const QString& text, QWidget* parent, const QColor& colour = QColor(), bool bold = false) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  if (colour.isValid()) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
  }
  if (bold) {
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
  }
  return label;
}

}  // namespace

// The subscriptions are kept in a member, and their listeners ignore the value they are given,
// since rebuild() reads every provider itself. The closing rebuild() finds loaded_ still false, so
// it only shows the spinner and hides the scroll area.
AssessmentItemsTab::AssessmentItemsTab(brenk::ProviderContainer& container, QString assessmentId, bool readOnly,
                                       Actions actions, QWidget* parent)
    : QWidget(parent), container_(&container), assessmentId_(std::move(assessmentId)), readOnly_(readOnly),
      actions_(std::move(actions)) {
  setObjectName(QStringLiteral("assessmentItemsTab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  spinner_ = new QProgressBar(this);
  // An empty range makes the bar a busy indicator with no percentage.
  static_cast<QProgressBar*>(spinner_)->setRange(0, 0);
  spinner_->setMaximumWidth(160);
  column->addWidget(spinner_, 0, Qt::AlignCenter);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  column->addWidget(scroll_, 1);
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placePinnedBar(); });
  const auto later = [this](const auto&) { scheduleRebuild(); };
  subscriptions_.push_back(container.listen(assessmentLineItemsProvider(assessmentId_), this, later));
  subscriptions_.push_back(container.listen(lineItemsVersionProvider, this, later));
  subscriptions_.push_back(container.listen(brenk::authControllerProvider, this, later));
  subscriptions_.push_back(container.listen(lineItemShowPreMarginCostProvider, this, later));
  subscriptions_.push_back(container.listen(lineItemShowMarkupProvider, this, later));
  subscriptions_.push_back(container.listen(allAssessmentDamageItemsProvider(assessmentId_), this, later));
  rebuild();
}

// A repeated value returns early, so the screen may call this on every update without throwing the
// built page away.
void AssessmentItemsTab::setAssessmentLoaded(bool loaded) {
  if (loaded == loaded_) return;
  loaded_ = loaded;
  rebuild();
}

// Waits for the event loop, so three providers changing in one turn cost one rebuild. The wait
// also lets a widget inside the page finish its handler before rebuild() deletes it. The tab is
// the timer's context, so a pending call is dropped if the tab is destroyed first.
void AssessmentItemsTab::scheduleRebuild() {
  if (rebuildPending_) return;
  rebuildPending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the rebuild, so that a change raised while it runs queues another one and is
    // not lost.
    rebuildPending_ = false;
    rebuild();
  });
}

QWidget* AssessmentItemsTab::buildDamageSection(QWidget* parent) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  auto* section = new QWidget(parent);
  section->setObjectName(QStringLiteral("damageItemsSection"));
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(16, 12, 16, 12);
  auto* header = new QWidget(section);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  auto* icon = new QLabel(header);
  icon->setPixmap(brenk::iconFontIcon(0xE3C9, theme.colorScheme.primary, 18).pixmap(18, 18));
  auto* title = itemsTabLabel(QStringLiteral("Damage Items"), header, QColor(), true);
  QFont titleFont = title->font();
  titleFont.setPixelSize(16);
  title->setFont(titleFont);
  headerRow->addWidget(icon);
  headerRow->addWidget(title, 1);
  column->addWidget(header);

  const auto groups = container_->read(allAssessmentDamageItemsProvider(assessmentId_));
  // The order matters: an error is shown even if a value is also present, and only a state with
  // neither counts as loading.
  if (groups.hasError()) {
    column->addWidget(itemsTabLabel(QStringLiteral("Error loading damage items: ") + groups.errorText(), section,
                                    theme.colorScheme.error));
  } else if (!groups.hasValue()) {
    auto* loading = new QProgressBar(section);
    loading->setRange(0, 0);
    column->addWidget(loading);
  } else if (groups.value().isEmpty()) {
    column->addWidget(itemsTabLabel(QStringLiteral("No damage items found"), section, theme.colorScheme.outline));
  } else {
    for (const auto& [label, items] : groups.value()) {
      auto* groupLabel = itemsTabLabel(label, section, theme.colorScheme.onSurfaceVariant, true);
      groupLabel->setObjectName(QStringLiteral("damageGroupLabel"));
      column->addWidget(groupLabel);
      // A copy of the list, because the callbacks below outlive `groups`, which is local to this
      // call.
      const QList<std::shared_ptr<brenk::DamageItem>> group = items;
      // Stays empty when the screen gives no edit action, so the tags receive no edit callback
      // instead of one that does nothing.
      std::function<void(DamageItemPtr)> onEdit;
      if (actions_.onDamageItemEdit) {
        onEdit = [this, group](DamageItemPtr item) { actions_.onDamageItemEdit(item, group); };
      }
      column->addWidget(workspaceNeighbours().damageTags(
          group,
          [this, group](DamageItemPtr item) {
            // An item is passed on only if it belongs to this group, by pointer or by id, so a
            // reloaded object with the same id still counts. A null item is dropped.
            const bool known = item && std::any_of(group.begin(), group.end(), [&](const DamageItemPtr& d) {
                                 return d == item || (d && d->id == item->id);
                               });
            if (known && actions_.onDamageItemChosen) actions_.onDamageItemChosen(item, group);
          },
          onEdit, section));
      auto* line = new QFrame(section);
      line->setFrameShape(QFrame::HLine);
      column->addWidget(line);
    }
  }
  return section;
}

// Replaces the page in one go: totals first, then new content beside the old, then the swap, the
// scroll position and the pinned strip.
void AssessmentItemsTab::rebuild() {
  // container_ is a QPointer and turns null once the container is destroyed; a late timer then
  // ends here.
  if (!container_) return;
  spinner_->setVisible(!loaded_);
  scroll_->setVisible(loaded_);
  if (!loaded_) return;
  // Read before the swap, because new content starts at the top; it is put back at the end.
  const int scrolled = scroll_->verticalScrollBar()->value();
  const auto tree = container_->read(assessmentLineItemsProvider(assessmentId_));
  // A failed or unfinished load counts as an empty list with a cost of 0, so the page shows the
  // list's empty texts and no totals.
  const QList<std::shared_ptr<brenk::LineItem>> items =
      tree.hasValue() && !tree.hasError() ? tree.value().allItems : QList<std::shared_ptr<brenk::LineItem>>();
  const double treeBeforeMargin = tree.hasValue() && !tree.hasError() ? tree.value().totalCostBeforeMargin : 0;
  const std::shared_ptr<brenk::User> user = itemsTabUser(*container_);
  const LineItemTotals totals = computeLineItemTotals(items, treeBeforeMargin, user,
                                                      container_->read(lineItemShowPreMarginCostProvider),
                                                      container_->read(lineItemShowMarkupProvider));
  // With nothing counted there is no strip of either kind, and totals() reports none.
  totals_ = totals.count > 0 ? std::optional<LineItemTotals>(totals) : std::nullopt;

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 24);
  column->setSpacing(0);
  column->addWidget(buildDamageSection(content));
  // The old inline strip dies with the old content further down, so only its pointer is cleared
  // here. The pinned strip is a child of the tab and has to be deleted separately.
  inlineBar_ = nullptr;
  if (pinnedBar_) {
    pinnedBar_->deleteLater();
    pinnedBar_ = nullptr;
  }
  if (totals_) {
    // At least the strip's own height, more when its figures need it (the large total is never cut).
    const auto fitTotals = [this](QWidget* bar) {
      // If the strip's own height were 56 and its size hint 72, the minimum would be 72.
      // placePinnedBar() reads this minimum back as the pinned strip's height.
      bar->setMinimumHeight(std::max(lineItemTotalsHeight(*totals_), bar->sizeHint().height()));
      bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    };
    inlineBar_ = workspaceNeighbours().lineItemTotalBar(*totals_, content);
    fitTotals(inlineBar_);
    column->addWidget(inlineBar_);
    // Its parent is the tab, not the content, so it does not scroll away; it is in no layout
    // either, and placePinnedBar() sets its geometry.
    pinnedBar_ = workspaceNeighbours().lineItemTotalBar(*totals_, this);
    pinnedBar_->setObjectName(QStringLiteral("pinnedLineItemTotals"));
    fitTotals(pinnedBar_);
    // Without a filled background the rows scrolling underneath would show through.
    pinnedBar_->setAutoFillBackground(true);
    pinnedBar_->hide();
  }
  LineItemListInputs list;
  list.assessmentId = assessmentId_;
  list.items = items;
  list.readOnly = readOnly_;
  list.emptyTitle = QStringLiteral("No line items yet");
  list.emptyMessage = QStringLiteral("Use the chat to generate line items");
  list.taxRate = user ? user->taxRate : std::nullopt;
  list.taxName = user ? user->taxName : std::nullopt;
  list.onItemSelected = actions_.onLineItemChosen;
  list.onDelete = actions_.onDeleteLineItem;
  list.onEdit = actions_.onEditLineItem;
  list.onAddChild = actions_.onAddChildLineItem;
  list.onQuoteRequestCreated = actions_.onShowQuotes;
  list.onCustomerQuoteSent = actions_.onShowCustomerQuotes;
  QPointer<AssessmentItemsTab> self(this);
  // The list may call this after the tab is gone, hence the guarded pointer. A rebuild that the
  // notification itself sets off through the subscriptions merges with the one scheduled here.
  list.onItemsChanged = [self] {
    if (!self) return;
    notifyLineItemsChangedFromWidget(*self->container_, self->assessmentId_);
    self->scheduleRebuild();
  };
  QWidget* lineItems = workspaceNeighbours().lineItemList(*container_, std::move(list), content);
  // A name the list widget gave itself is kept; the default is only for an unnamed one.
  lineItems->setObjectName(lineItems->objectName().isEmpty() ? QStringLiteral("lineItemsSection") : lineItems->objectName());
  column->addWidget(lineItems);
  column->addStretch(1);
  // takeWidget() hands the old content back to the caller, which must delete it; on the first
  // build it is null. The delete is immediate, so code running inside the page must use
  // scheduleRebuild() and not call rebuild().
  delete scroll_->takeWidget();
  scroll_->setWidget(content);
  // The scroll bar clamps the value to its range, so a page that became shorter ends up at its new
  // end.
  scroll_->verticalScrollBar()->setValue(scrolled);
  placePinnedBar();
}

// With the inline strip at y = 300, a scroll value of 300 leaves the pinned copy hidden and 301
// shows it. The viewport's width is used so that the copy doesn't cover the vertical scroll bar.
void AssessmentItemsTab::placePinnedBar() {
  if (!pinnedBar_ || !inlineBar_) return;
  const int top = inlineBar_->mapTo(scroll_->widget(), QPoint(0, 0)).y();
  const bool pinned = scroll_->verticalScrollBar()->value() > top;
  pinnedBar_->setGeometry(scroll_->geometry().x(), scroll_->geometry().y(), scroll_->viewport()->width(),
                          pinnedBar_->minimumHeight());
  pinnedBar_->setVisible(pinned);
  if (pinned) pinnedBar_->raise();
}

// No layout manages the pinned strip, so each new size has to be passed on by hand.
void AssessmentItemsTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePinnedBar();
}

}  // namespace kestrova
