/*
 * Builds the tab's search field, level buttons, row editor and details panel, and connects them to
 * each other. Typing reaches the editor after a delay, while a tapped row, or one whose details
 * are asked for, goes to the panel. Edits in the panel go out through the owner's update callback,
 * and when the editor's model rebuilds its rows the panel is moved to the new record of its item.
 */
#include "kestrova/screens/assessments/line_items/line_items_tab.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrova::lineitems {

namespace {

HierarchicalLineItemsListOptions lineItemsTabEditorOptions(const LineItemsTabInputs& in) {
  HierarchicalLineItemsListOptions options;
  // Without an assessment the editor gets an empty id.
  options.assessmentId = in.assessment ? in.assessment->id : QString();
  // For readers the edit, add-child and delete callbacks are left empty, even if the owner
  // supplied them; citation taps stay available.
  options.onEdit = in.readOnly ? nullptr : in.onEdit;
  options.onAddChild = in.readOnly ? nullptr : in.onAddChild;
  options.onDelete = in.readOnly ? nullptr : in.onDelete;
  options.onCitationTap = in.onCitationTap;
  options.taxRate = in.taxRate;
  options.taxName = in.taxName;
  options.readOnly = in.readOnly;
  options.showLevelControls = false;  // the tab's own buttons
  options.onQuoteRequestCreated = in.onOpenQuoteRequests;
  options.onCustomerQuoteSent = in.onShowCustomerQuotes;
  return options;
}

}  // namespace

LineItemDetailsOptions LineItemsTab::detailsOptions(brenk::ProviderContainer& container) {
  LineItemDetailsOptions options;
  // The panel is editable only when the tab is writable and there is a callback to save with.
  options.readOnly = inputs_.readOnly || !inputs_.onUpdateLineItem;
  options.onShowCodeCompliance = inputs_.onShowCodeCompliance;
  options.onCitationTap = inputs_.onCitationTap;
  options.rewriter = textRewriterFor(container);
  // This runs while panel_ is still being initialized, so the callback reads panel_ through this
  // when an edit arrives instead of capturing it now.
  options.onUpdate = [this](const brenk::Json& changes) {
    if (inputs_.onUpdateLineItem && panel_->item()) inputs_.onUpdateLineItem(panel_->item(), changes);
  };
  return options;
}

// The editor and panel options are built from inputs_, so inputs_ must stay declared before both
// members.
LineItemsTab::LineItemsTab(brenk::ProviderContainer& container, LineItemsTabInputs inputs, QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      search_(new QLineEdit),
      editor_(new HierarchicalLineItemsList(container, lineItemsTabEditorOptions(inputs_))),
      panel_(new LineItemDetailsView(detailsOptions(container))),
      split_(new WeightedSplitter({{0.75, 0.30}, {0.25, 0.15}})),
      debounce_(Debouncer::Options{std::chrono::milliseconds(300), inputs_.clock, inputs_.searchUsesTimer}) {
  setObjectName(QStringLiteral("line_items_tab"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(8, 8, 8, 0);
  search_->setObjectName(QStringLiteral("line_items_search"));
  search_->setPlaceholderText(QStringLiteral("Search line items"));
  search_->setClearButtonEnabled(true);
  bar->addWidget(search_, 1);
  auto* collapse = new QToolButton;
  collapse->setObjectName(QStringLiteral("tab_collapse_level"));
  collapse->setText(QStringLiteral("Collapse level"));
  auto* expand = new QToolButton;
  expand->setObjectName(QStringLiteral("tab_expand_level"));
  expand->setText(QStringLiteral("Expand level"));
  bar->addWidget(collapse);
  bar->addWidget(expand);
  if (inputs_.onAdd && !inputs_.readOnly) {
    auto* add = new QPushButton(QStringLiteral("Add line item"));
    add->setObjectName(QStringLiteral("line_items_add"));
    add->setProperty("buttonKind", QStringLiteral("filled"));
    connect(add, &QPushButton::clicked, this, [this] { inputs_.onAdd(); });
    bar->addWidget(add);
  }
  layout->addLayout(bar);
  split_->addWidget(editor_);
  split_->addWidget(panel_);
  layout->addWidget(split_, 1);
  connect(search_, &QLineEdit::textChanged, this, &LineItemsTab::onSearchChanged);
  connect(collapse, &QToolButton::clicked, this, [this] { editor_->collapseOneLevel(); });
  connect(expand, &QToolButton::clicked, this, [this] { editor_->expandOneLevel(); });
  editor_->treeView()->onLeafTapped = [this](LineItemPtr item) { panel_->setItem(item); };
  editor_->treeView()->onDetails = [this](LineItemPtr item) { panel_->setItem(item); };
  // The panel follows the reloaded record of its item.
  connect(editor_->model(), &LineItemRowsModel::rowsRebuilt, this, [this] {
    if (!panel_->item()) return;
    // Records are compared by pointer: a reload can bring a new object under the same id, and the
    // panel must not keep the old one. If find returns null, the panel is given null.
    if (const LineItemPtr fresh = editor_->model()->tree().find(panel_->item()->id); fresh != panel_->item()) panel_->setItem(fresh);
  });
  // Started last, so that the rebuild handler above is already connected when rows arrive.
  editor_->watchAssessmentLineItems();
}

void LineItemsTab::onSearchChanged(const QString& text) {
  // Each keystroke replaces the waiting search: "ro" followed by "roof" within 300 ms runs one
  // search, for "roof".
  debounce_.cancel();
  debounce_.schedule([this, text] {
    query_ = text.toLower();
    editor_->setSearchQuery(query_);
  });
}

}  // namespace kestrova::lineitems
