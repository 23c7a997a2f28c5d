/*
 * Shows an assessment's line items as a tree and handles selecting, moving, reviewing and quoting
 * them. setItems() fills the model, then brings the selection, totals, bulk bar and review view in
 * line with it. Cost display and review mode live in the provider container: clicks write there,
 * and listeners call refreshRowContext(), which copies the values into the checkboxes and the
 * tree. Moves are saved asynchronously from changes computed on the current tree; their handlers
 * touch selection and expansion but do not rearrange the items themselves.
 */
#include "kestrova/screens/assessments/line_items/measurement_links_dialog.h"
#include "kestrova/screens/assessments/line_items/hierarchical_line_items_list.h"

#include <QHBoxLayout>

#include "brenk_common/widgets/flow_layout.h"
#include <QResizeEvent>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/line_item_details_dialog.h"
#include "kestrova/screens/assessments/line_items/move_line_items_dialog.h"
#include "kestrova/screens/assessments/line_items/review_mode_view.h"
#include "kestrova/services/line_items/line_item_move_saver.h"
#include "kestrova/services/line_items/review_mode.h"
#include "kestrova/services/providers/line_items_provider.h"
#include "kestrova/widgets/shared/create_customer_quote_dialog.h"
#include "kestrova/widgets/shared/create_quote_request_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova::lineitems {

HierarchicalLineItemsList::HierarchicalLineItemsList(brenk::ProviderContainer& container,
                                                     HierarchicalLineItemsListOptions options, QWidget* parent)
    : QWidget(parent),
      container_(container),
      options_(std::move(options)),
      model_(new LineItemRowsModel(this)),
      tree_(new LineItemTreeView(model_)),
      body_(new QStackedWidget),
      emptyTitle_(new QLabel(options_.emptyTitle)),
      emptyMessage_(new QLabel(options_.emptyMessage)),
      totals_(new LineItemTotalBar(this)),
      bulkBar_(new QFrame(this)),
      bulkCount_(new QLabel) {
  setObjectName(QStringLiteral("hierarchical_line_items_list"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // Controls whose option is off are never created, which is why other methods test
  // `warningsOnly_`, `showMarkup_`, `showBeforeMargin_` and `reviewToggle_` before using them.
  if (options_.showControls) {
    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("line_items_controls"));
    auto* row = new brenk::FlowLayout(12, 4, controls);
    row->setContentsMargins(8, 6, 8, 6);
    if (options_.showWarningFilter) {
      warningsOnly_ = new QCheckBox(QStringLiteral("Warnings only"));
      warningsOnly_->setObjectName(QStringLiteral("warnings_filter"));
      warningsOnly_->setProperty("buttonKind", QStringLiteral("chip"));
      // Connected to toggled, unlike the boxes below: the filter lives in this widget's model, so
      // a change made by code has to reach it as well as a click.
      connect(warningsOnly_, &QCheckBox::toggled, this, &HierarchicalLineItemsList::setWarningsOnly);
      row->addWidget(warningsOnly_);
    }
    if (options_.showLevelControls) {
      auto* collapse = new QToolButton;
      collapse->setObjectName(QStringLiteral("collapse_level"));
      collapse->setText(QStringLiteral("Collapse level"));
      collapse->setToolTip(QStringLiteral("Collapse one level"));
      auto* expand = new QToolButton;
      expand->setObjectName(QStringLiteral("expand_level"));
      expand->setText(QStringLiteral("Expand level"));
      expand->setToolTip(QStringLiteral("Expand one level"));
      connect(collapse, &QToolButton::clicked, this, [this] { collapseOneLevel(); });
      connect(expand, &QToolButton::clicked, this, [this] { expandOneLevel(); });
      row->addWidget(collapse);
      row->addWidget(expand);
    }
    showMarkup_ = new QCheckBox(QStringLiteral("Show markup"));
    showMarkup_->setObjectName(QStringLiteral("show_markup_toggle"));
    showBeforeMargin_ = new QCheckBox(QStringLiteral("Show cost before margin"));
    showBeforeMargin_->setObjectName(QStringLiteral("show_before_margin_toggle"));
    // Only the user's own clicks are written: the boxes also show what the holders hold
    // (refreshRowContext), which must not be written back to them.
    connect(showMarkup_, &QCheckBox::clicked, this, [this](bool on) { container_.set(lineItemShowMarkupProvider, on); });
    connect(showBeforeMargin_, &QCheckBox::clicked, this,
            [this](bool on) { container_.set(lineItemShowPreMarginCostProvider, on); });
    if (reviewOffered()) {
      reviewToggle_ = new QCheckBox(QStringLiteral("Review"));
      reviewToggle_->setObjectName(QStringLiteral("review_mode_toggle"));
      reviewToggle_->setToolTip(QStringLiteral("Review mode"));
      reviewToggle_->setProperty("buttonKind", QStringLiteral("chip"));
      // The click asks the controller to flip its state; the box is then set from the controller's
      // value in refreshRowContext(), so the controller has the last word.
      connect(reviewToggle_, &QCheckBox::clicked, this,
              [this] { container_.notifier(reviewModeControllerProvider(options_.assessmentId)).toggle(); });
      row->addWidget(reviewToggle_);
    }
    // A review step's list leaves the cost display to the editor around it.
    row->addWidget(showMarkup_);
    row->addWidget(showBeforeMargin_);
    showMarkup_->setVisible(!options_.reviewPresentation);
    showBeforeMargin_->setVisible(!options_.reviewPresentation);
    layout->addWidget(controls);
  }

  auto* empty = new QWidget;
  auto* emptyLayout = new QVBoxLayout(empty);
  emptyLayout->addStretch(1);
  QFont titleFont = emptyTitle_->font();
  titleFont.setPixelSize(16);
  titleFont.setWeight(QFont::DemiBold);
  emptyTitle_->setFont(titleFont);
  emptyTitle_->setObjectName(QStringLiteral("line_items_empty_title"));
  emptyMessage_->setObjectName(QStringLiteral("line_items_empty_message"));
  emptyMessage_->setWordWrap(true);
  for (QLabel* label : {emptyTitle_, emptyMessage_}) {
    label->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(label);
  }
  emptyLayout->addStretch(1);
  // The order of these two calls fixes the page numbers used throughout the class: 0 is the tree,
  // 1 the empty message. The review view, when there is one, is added after them and selected by
  // pointer.
  body_->addWidget(tree_);
  body_->addWidget(empty);
  layout->addWidget(body_, 1);

  bulkBar_->setObjectName(QStringLiteral("line_items_bulk_bar"));
  bulkBar_->setFrameShape(QFrame::StyledPanel);
  bulkBar_->setAutoFillBackground(true);
  auto* bulk = new brenk::FlowLayout(8, 6, bulkBar_);
  bulk->setContentsMargins(12, 8, 12, 8);
  bulkCount_->setObjectName(QStringLiteral("bulk_count"));
  bulkCount_->setMinimumHeight(36);
  bulk->addWidget(bulkCount_);
  const auto addBulkButton = [&](const QString& text, const QString& name) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    bulk->addWidget(button);
    return button;
  };
  QPushButton* quoteRequest = addBulkButton(QStringLiteral("Create quote request"), QStringLiteral("bulk_create_quote_request"));
  QPushButton* customerQuote = addBulkButton(QStringLiteral("Send customer quote"), QStringLiteral("bulk_send_customer_quote"));
  QPushButton* move = addBulkButton(QStringLiteral("Move to parent"), QStringLiteral("bulk_move_to_parent"));
  QPushButton* clear = addBulkButton(QStringLiteral("Clear"), QStringLiteral("bulk_clear"));
  clear->setProperty("buttonKind", QStringLiteral("text"));
  connect(clear, &QPushButton::clicked, this, &HierarchicalLineItemsList::clearSelection);
  connect(move, &QPushButton::clicked, this, &HierarchicalLineItemsList::handleMoveSelectedToParent);
  connect(quoteRequest, &QPushButton::clicked, this, [this] {
    QList<LineItemPtr> items;
    // The dialog gets the whole tree, parents before children, and the selected ids as a separate
    // argument, so it can also see the items around the selected ones.
    for (const auto& [item, depth] : model_->tree().preorder()) items << item;
    brenk::spawnFor(
        this,
        CreateQuoteRequestDialog::show(this, container_, items, options_.assessmentId, QStringList(selectedIds_.begin(), selectedIds_.end())),
        [this](std::optional<brenk::QuoteRequest> created) {
          // Without a created request the selection stays, and the user can try again with the
          // same items.
          if (!created) return;
          showSuccessToast(this, QStringLiteral("Quote request created"));
          clearSelection();
          if (options_.onQuoteRequestCreated) options_.onQuoteRequestCreated();
        },
        [](std::exception_ptr) {});
  });
  connect(customerQuote, &QPushButton::clicked, this, [this] {
    QList<LineItemPtr> items;
    // As for the quote request, the full item list and the selected ids travel separately.
    for (const auto& [item, depth] : model_->tree().preorder()) items << item;
    brenk::spawnFor(
        this,
        CreateCustomerQuoteDialog::show(this, container_, items, options_.assessmentId, QStringList(selectedIds_.begin(), selectedIds_.end())),
        [this](std::optional<QString> link) {
          // No link means that no quote was sent, so neither the toast nor the callback follows
          // and the selection is kept.
          if (!link) return;
          showSuccessToast(this, QStringLiteral("Quote sent to customer"));
          clearSelection();
          if (options_.onCustomerQuoteSent) options_.onCustomerQuoteSent();
        },
        [](std::exception_ptr) {});
  });
  // In an embedded list the bar stays out of the layout and floats over the lower edge, where
  // refreshBulkBar() places it. Otherwise the layout gives it a row of its own.
  if (!options_.embedded) layout->addWidget(bulkBar_);
  bulkBar_->hide();

  if (options_.showTotals) layout->addWidget(totals_);
  // The bar is a child of this widget even when it is not in the layout, so it must be hidden or
  // it would be drawn over the list.
  totals_->setVisible(options_.showTotals);

  tree_->setEmbedded(options_.embedded);
  // The option is looked up at the time of the tap, and without a callback the tap does nothing
  // here. An owner may replace this handler, as the estimation tab does.
  tree_->onLeafTapped = [this](LineItemPtr item) {
    if (options_.onItemSelected) options_.onItemSelected(item);
  };
  if (options_.onEdit) tree_->onEdit = options_.onEdit;
  if (options_.onAddChild) tree_->onAddChild = options_.onAddChild;
  if (options_.onDelete) tree_->onDelete = options_.onDelete;
  if (options_.onDetails) {
    tree_->onDetails = options_.onDetails;
  } else {
    // Without a details panel of the host's, the item is read in a dialog.
    tree_->onDetails = [this](LineItemPtr item) {
      auto* dialog = new LineItemDetailsDialog(item, options_.onCitationTap, this);
      // open() returns at once, so the dialog has to delete itself when it is closed.
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->open();
    };
  }
  // The two hooks exclude each other: a host that handles citations gets those, and measurement
  // links are offered only without such a handler, in an editable list with an assessment id.
  if (options_.onCitationTap) {
    tree_->onCitationTap = options_.onCitationTap;
  } else if (!options_.readOnly && !options_.assessmentId.isEmpty()) {
    tree_->onMeasurementLinks = [this](LineItemPtr item) {
      showLineItemMeasurementLinks(this, container_, options_.assessmentId, std::move(item));
    };
  }
  // Selection and dragging belong to the ordinary editable list. In a read-only list or a review
  // step these hooks stay unset, so no drop or tick gets as far as the handlers below.
  if (!options_.readOnly && !options_.reviewPresentation) {
    tree_->onSelectionToggled = [this](LineItemPtr item, bool on) { setItemSelected(item->id, on); };
    tree_->onDropOnParent = [this](LineItemPtr dragged, const QString& target) { handleDropOnParent(dragged, target); };
    tree_->onDropRelative = [this](LineItemPtr dragged, const QString& target, LineItemDropPosition position) {
      handleDropRelativeTo(dragged, target, position);
    };
  }
  connect(model_, &LineItemRowsModel::rowsRebuilt, this, [this] {
    // While a review view exists it keeps the stack, and rebuilt rows must not switch the page
    // away from it. Otherwise an empty tree shows the message and any other tree the rows.
    if (!reviewView_) body_->setCurrentIndex(model_->tree().size() == 0 ? 1 : 0);
  });

  // Both display switches lead to the same full refresh, so a change made elsewhere in the
  // application updates the checkboxes, the rows and the totals here together.
  markupHold_ = container_.listen(lineItemShowMarkupProvider, this, [this](const auto&) { refreshRowContext(); });
  beforeMarginHold_ = container_.listen(lineItemShowPreMarginCostProvider, this, [this](const auto&) { refreshRowContext(); });
  if (reviewOffered()) {
    reviewHold_ = container_.listen(reviewModeControllerProvider(options_.assessmentId), this,
                                    [this](const auto&) { refreshRowContext(); });
  }
  // Approving works in a review step's list as well, where review mode may not be on offer,
  // provided there is an assessment id to store the approval under.
  if (reviewOffered() || (options_.reviewPresentation && !options_.assessmentId.isEmpty())) {
    tree_->onApprovalChanged = [this](LineItemPtr item, bool approved) { setReviewed(item, approved); };
  }
  // The first refresh is made by hand, so the tree has its row context before any provider value
  // changes.
  refreshRowContext();
  // The empty message stands until the first setItems() brings rows.
  body_->setCurrentIndex(1);
}

HierarchicalLineItemsList::~HierarchicalLineItemsList() = default;

// Follows the provider's items from now on and applies the present value at once, so a list opened
// after loading does not wait for the next change. A list without an assessment id is filled by
// its owner through setItems() instead.
void HierarchicalLineItemsList::watchAssessmentLineItems() {
  if (options_.assessmentId.isEmpty()) return;
  const auto apply = [this] {
    const auto value = container_.read(assessmentLineItemsProvider(options_.assessmentId));
    // While the provider has no data, for instance during loading, the rows already shown are left
    // alone.
    if (const LineItemsGroupedData* data = value.valueOrNull()) setItems(data->allItems, data->totalCostBeforeMargin);
  };
  itemsHold_ = container_.listen(assessmentLineItemsProvider(options_.assessmentId), this, [apply](const auto&) { apply(); });
  apply();
}

void HierarchicalLineItemsList::setItems(const QList<LineItemPtr>& allItems, std::optional<double> totalCostBeforeMargin) {
  totalBeforeMargin_ = totalCostBeforeMargin;
  // The model takes the new items first, because the selection check below looks ids up in the new
  // tree.
  model_->setItems(allItems);
  // Selected items that left the scope leave the selection.
  QSet<QString> kept;
  for (const QString& id : selectedIds_) {
    if (model_->tree().find(id)) kept.insert(id);
  }
  // Listeners hear about the selection only if an item dropped out of it: with A and B selected
  // and B gone, A alone is reported, while an unchanged selection reports nothing.
  if (kept != selectedIds_) {
    selectedIds_ = kept;
    tree_->setSelectedIds(selectedIds_);
    reportSelection();
  }
  refreshTotals();
  refreshBulkBar();
  // New items may mean other review steps, hence true.
  refreshReviewView(true);
}

// Brings the stack in line with `reviewMode_`, which must be up to date before the call. The view
// is created on entering review mode and discarded on leaving it. `stepsChanged` says that the
// items are new; a refresh of the display settings passes false and leaves the existing steps
// alone.
void HierarchicalLineItemsList::refreshReviewView(bool stepsChanged) {
  if (!reviewMode_) {
    if (reviewView_) {
      // The stack moves to an ordinary page before the view is taken out, so it is never the
      // removed widget that is current.
      body_->setCurrentIndex(model_->tree().size() == 0 ? 1 : 0);
      body_->removeWidget(reviewView_);
      // Deletion waits for the event loop, as this call can come from a signal of the view itself.
      // The pointer is cleared right away, which hands page switching back to the rowsRebuilt
      // handler.
      reviewView_->deleteLater();
      reviewView_ = nullptr;
    }
    return;
  }
  const bool created = !reviewView_;
  if (created) {
    HierarchicalLineItemsListOptions passThrough = options_;
    reviewView_ = new ReviewModeView(container_, passThrough);
    body_->addWidget(reviewView_);
  }
  body_->setCurrentWidget(reviewView_);
  // A freshly created view needs its steps even if the items are old, as it starts without any.
  if (created || stepsChanged) reviewView_->setSteps(computeReviewSteps(model_->tree().roots()));
}

// Colours the given items and, for a new token, scrolls to the first of them. Repeating a token
// updates the colours without moving the view: after a call with token 3, another 3 leaves the
// scroll position alone and a 4 scrolls again.
void HierarchicalLineItemsList::setHighlight(const QSet<QString>& ids, std::optional<QColor> color, int scrollToken) {
  highlightedIds_ = ids;
  highlightColor_ = color;
  // The highlight is applied before the token test, so it changes on every call.
  refreshRowContext();
  if (scrollToken == lastScrollToken_) return;
  lastScrollToken_ = scrollToken;
  // The first highlighted item in tree order is brought into view.
  for (const auto& [item, depth] : model_->tree().preorder()) {
    if (!ids.contains(item->id)) continue;
    // The item is revealed before its row is asked for, since an item inside a collapsed parent is
    // not among the visible rows.
    model_->reveal(item->id);
    tree_->scrollToRow(model_->rowOf(item->id));
    break;
  }
}

// The query is passed on as it is, so the caller has to lower-case it.
void HierarchicalLineItemsList::setSearchQuery(const QString& lowerCasedQuery) {
  // Starting from the current filter keeps the warnings setting while the search text changes;
  // setWarningsOnly() does the same the other way round.
  LineItemRowFilter filter = model_->filter();
  filter.search = lowerCasedQuery;
  model_->setFilter(filter);
}

void HierarchicalLineItemsList::setWarningsOnly(bool on) {
  // Setting the box emits toggled, which calls this method again. By then the box already agrees,
  // so the inner call skips this line and the recursion ends after one step.
  if (warningsOnly_ && warningsOnly_->isChecked() != on) warningsOnly_->setChecked(on);
  LineItemRowFilter filter = model_->filter();
  filter.warningsOnly = on;
  model_->setFilter(filter);
}

// Reads the shared display and review settings and rebuilds the tree's row context from scratch.
// Anything that changes a value used below, such as the highlight, has to call this for the rows
// to show it.
void HierarchicalLineItemsList::refreshRowContext() {
  showMarkup_value_ = container_.read(lineItemShowMarkupProvider);
  showBeforeMargin_value_ = container_.read(lineItemShowPreMarginCostProvider);
  if (showMarkup_ && showMarkup_->isChecked() != showMarkup_value_) showMarkup_->setChecked(showMarkup_value_);
  if (showBeforeMargin_ && showBeforeMargin_->isChecked() != showBeforeMargin_value_) {
    showBeforeMargin_->setChecked(showBeforeMargin_value_);
  }
  // Where review is not offered the mode is off, and the controller is not read at all.
  reviewMode_ = reviewOffered() && container_.read(reviewModeControllerProvider(options_.assessmentId)).enabled;
  if (reviewToggle_ && reviewToggle_->isChecked() != reviewMode_) reviewToggle_->setChecked(reviewMode_);
  // This follows the update of `reviewMode_`, which decides whether the review view exists.
  refreshReviewView(false);
  LineItemTreeRowContext context;
  context.taxRate = options_.taxRate;
  context.taxName = options_.taxName;
  context.showMarkup = showMarkup_value_;
  context.showCostBeforeMargin = showBeforeMargin_value_;
  context.highlightedIds = highlightedIds_;
  context.highlightColor = highlightColor_;
  context.imageStatuses = options_.imageStatuses;
  context.readOnly = options_.readOnly;
  // Row selection is switched off in a read-only list, during review and in a review step's list.
  context.selectionMode = !options_.readOnly && !reviewMode_ && !options_.reviewPresentation;
  // A review step's list draws its rows in review style although its own `reviewMode_` may be
  // false.
  context.reviewMode = reviewMode_ || options_.reviewPresentation;
  context.hasEdit = static_cast<bool>(options_.onEdit);
  context.hasAddChild = static_cast<bool>(options_.onAddChild);
  context.hasDelete = static_cast<bool>(options_.onDelete);
  context.citationsTappable = static_cast<bool>(options_.onCitationTap);
  tree_->setRowContext(context);
  // The totals use the two cost switches read above, so they are refreshed along with the rows.
  refreshTotals();
}

void HierarchicalLineItemsList::refreshTotals() {
  if (!options_.showTotals) return;
  LineItemTotals totals;
  totals.itemCount = model_->tree().size();
  // Root items alone are added up: roots of 100 and 50 give 150, and the costs of their children
  // are not added on top. A root without a cost counts as 0.
  for (const LineItemPtr& root : model_->tree().roots()) totals.totalCost += root->cost().value_or(0.0);
  totals.taxRate = options_.taxRate;
  totals.taxName = options_.taxName;
  // The cost before margin appears only if the switch is on and the given value is above 0;
  // otherwise the field keeps its default.
  if (showBeforeMargin_value_ && totalBeforeMargin_ && *totalBeforeMargin_ > 0) totals.costBeforeMargin = totalBeforeMargin_;
  totals.showMarkup = showMarkup_value_;
  totals.style = LineItemTotalBarStyle::full;
  totals_->setTotals(totals);
}

// Changes one item's selection and passes the new set to the tree, the bulk bar and the owner. A
// call that would change nothing returns early, so a repeated toggle does not report the selection
// twice.
void HierarchicalLineItemsList::setItemSelected(const QString& id, bool selected) {
  if (options_.readOnly) return;
  if (selected == selectedIds_.contains(id)) return;
  if (selected) {
    selectedIds_.insert(id);
  } else {
    selectedIds_.remove(id);
  }
  tree_->setSelectedIds(selectedIds_);
  refreshBulkBar();
  reportSelection();
}

void HierarchicalLineItemsList::clearSelection() {
  // With nothing selected the owner is not notified.
  if (selectedIds_.isEmpty()) return;
  selectedIds_.clear();
  tree_->setSelectedIds(selectedIds_);
  refreshBulkBar();
  reportSelection();
}

// Shows the bulk bar while something is selected in an editable list outside review mode. An
// embedded bar has no layout to place it, so it is also positioned here.
void HierarchicalLineItemsList::refreshBulkBar() {
  const bool show = !options_.readOnly && !reviewMode_ && !selectedIds_.isEmpty();
  bulkCount_->setText(QString::number(selectedIds_.size()) + QStringLiteral(" selected"));
  bulkBar_->setVisible(show);
  if (show && options_.embedded) {
    bulkBar_->raise();
    // The buttons wrap, so the bar's height depends on the width. In a list 600 high, a bar that
    // needs 50 is put at y 550 and covers the last rows. The count was set above, so its text is
    // part of the measurement.
    const int h = bulkBar_->heightForWidth(width());
    bulkBar_->setGeometry(0, height() - h, width(), h);
  }
}

void HierarchicalLineItemsList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A floating bar must be measured and placed again for the new size; in the other case the
  // layout takes care of it.
  if (options_.embedded) refreshBulkBar();
}

void HierarchicalLineItemsList::reportSelection() {
  if (!options_.onSelectionChanged) return;
  QStringList ids;
  // The set has no order of its own, so the ids are gathered by walking the tree: the owner
  // receives them as the items stand in it, parents before children.
  for (const auto& [item, depth] : model_->tree().preorder()) {
    if (selectedIds_.contains(item->id)) ids << item->id;
  }
  options_.onSelectionChanged(ids);
}

void HierarchicalLineItemsList::afterChange() {
  if (options_.onChanged) options_.onChanged();
}

// Makes the dragged item a child of the target. Drops that canDropOnParent() refuses are ignored
// without a message, and the tree is not changed before the save has succeeded.
void HierarchicalLineItemsList::handleDropOnParent(LineItemPtr dragged, const QString& targetId) {
  if (!dragged || !canDropOnParent(model_->tree(), dragged->id, targetId, options_.readOnly)) return;
  const QString draggedId = dragged->id;
  brenk::spawnFor(
      this, saveLineItemMove(container_, options_.assessmentId, moveToParentChanges(model_->tree(), {draggedId}, targetId)),
      [this, draggedId, targetId] {
        // The moved item leaves the selection, while other selected items stay in it.
        if (selectedIds_.remove(draggedId)) {
          tree_->setSelectedIds(selectedIds_);
          refreshBulkBar();
        }
        // The target is expanded so that the user can see where the item went.
        model_->setExpanded(targetId, true);
        reportSelection();
        afterChange();
      },
      [this](std::exception_ptr error) {
        showErrorToast(this, QStringLiteral("Failed to move line item: ") + brenk::errorText(error));
      });
}

// Places the dragged item beside the target, on the side given by `position`. Unlike a drop on a
// parent, this leaves selection and expansion as they are.
void HierarchicalLineItemsList::handleDropRelativeTo(LineItemPtr dragged, const QString& targetId, LineItemDropPosition position) {
  if (!dragged || !canDropRelativeTo(model_->tree(), dragged->id, targetId, options_.readOnly)) return;
  brenk::spawnFor(
      this,
      saveLineItemMove(container_, options_.assessmentId, moveRelativeChanges(model_->tree(), dragged->id, targetId, position)),
      [this] {
        tree_->viewport()->update();
        afterChange();
      },
      [this](std::exception_ptr error) {
        // A failed save only shows the message; afterChange() is not called, so the owner is not
        // told of a change.
        showErrorToast(this, QStringLiteral("Failed to reorder line items: ") + brenk::errorText(error));
      });
}

void HierarchicalLineItemsList::handleMoveSelectedToParent() {
  if (selectedIds_.isEmpty()) return;
  // Targets depend on the whole selection, not on a single item. If there are none, a warning
  // takes the place of an empty dialog.
  const QList<MoveTargetOption> options = availableMoveTargets(model_->tree(), selectedIds_);
  if (options.isEmpty()) {
    showWarningToast(this, QStringLiteral("No available parent line items"));
    return;
  }
  auto* dialog = new MoveLineItemsDialog(options, static_cast<int>(selectedIds_.size()), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The dialog does not block, so the move starts from this signal, and moveSelectedUnder() reads
  // the selection as it is at that moment.
  connect(dialog, &MoveLineItemsDialog::parentChosen, this, [this](LineItemPtr chosen) { moveSelectedUnder(chosen->id); });
  dialog->open();
}

// Records or withdraws an approval through the review controller, which has separate calls for a
// group and for a single item. Nothing is done here on success; a failure is shown with a verb
// that fits the case.
void HierarchicalLineItemsList::setReviewed(LineItemPtr item, bool approved) {
  ReviewModeController& review = container_.notifier(reviewModeControllerProvider(options_.assessmentId));
  const bool group = item->isGroupItem();
  QCoro::Task<> task = group ? review.setGroupReviewed(item, approved) : review.setItemReviewed(item, approved);
  brenk::spawnFor(
      this, std::move(task), [] {},
      [this, group, approved](std::exception_ptr error) {
        // Groups are approved and items are marked: withdrawing a group's approval that fails
        // reads "Failed to unapprove group: " and then the error.
        const QString verb = group ? (approved ? QStringLiteral("approve") : QStringLiteral("unapprove"))
                                   : (approved ? QStringLiteral("mark") : QStringLiteral("unmark"));
        showErrorToast(this, QStringLiteral("Failed to ") + verb + (group ? QStringLiteral(" group: ") : QStringLiteral(" item: ")) +
                                 brenk::errorText(error));
      });
}

// Moves the selection under one parent in a single save. selectionRoots() picks which of the
// selected items are moved, so the list sent can differ from the selection itself.
void HierarchicalLineItemsList::moveSelectedUnder(const QString& parentId) {
  QList<QString> moved;
  for (const LineItemPtr& item : selectionRoots(model_->tree(), selectedIds_)) moved << item->id;
  brenk::spawnFor(
      this, saveLineItemMove(container_, options_.assessmentId, moveToParentChanges(model_->tree(), moved, parentId)),
      [this, parentId] {
        // The whole selection is cleared, not just the ids that were sent. This waits for success,
        // so after a failure the same items are still selected for another try.
        selectedIds_.clear();
        tree_->setSelectedIds(selectedIds_);
        refreshBulkBar();
        model_->setExpanded(parentId, true);
        // The owner hears of the emptied selection before it is told through afterChange() that
        // the items changed.
        reportSelection();
        showSuccessToast(this, QStringLiteral("Line items moved"));
        afterChange();
      },
      [this](std::exception_ptr error) {
        showErrorToast(this, QStringLiteral("Failed to move line items: ") + brenk::errorText(error));
      });
}

}  // namespace kestrova::lineitems
