/*
 * Provides three property lists that share one design: a model feeds a rows view, and a stacked
 * layout switches between an empty card at index 0 and the rows at index 1. Owners push data in
 * through setResult() or setProperties(), which refill the model and choose the page. The
 * paginated list holds no page state of its own; its buttons call back to the owner, who is
 * expected to deliver the next result. Every list starts on the rows page, so the empty message
 * appears only once data has been set.
 */
#include "kestrova/screens/properties/properties_lists.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/properties/property_view_rules.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

constexpr char16_t kListsEmptyGlyph = 0xE7EE;  // domain

// Without padding or spacing, rows and dividers reach the card's edges; headers and footers bring
// their own margins.
brenk::AppCard* bareCard(QWidget* parent) {
  auto* card = new brenk::AppCard(parent);
  card->setPadding(QMargins(0, 0, 0, 0));
  card->contentLayout()->setSpacing(0);
  return card;
}

// The centred empty content: an icon, the title and, with an add action, "Add your first property".
brenk::AppCard* emptyCard(const QString& title, const std::function<void()>& add, QWidget* parent) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* card = new brenk::AppCard(parent);
  card->setObjectName(QStringLiteral("propertiesEmpty"));
  card->setPadding(QMargins(32, 32, 32, 32));
  QVBoxLayout* column = card->contentLayout();
  column->setSpacing(0);
  // This stretch and the matching one at the end share the spare height, which keeps the content
  // vertically centred.
  column->addStretch(1);
  column->addWidget(pageIcon(kListsEmptyGlyph, cs.onSurfaceVariant, 48, card), 0, Qt::AlignHCenter);
  column->addSpacing(16);
  auto* text = pageText(title, 18, 400, cs.onSurfaceVariant, card);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  // An empty function means there is no add action, so the button is left out altogether.
  if (add) {
    column->addSpacing(8);
    auto* button = pageButton(QStringLiteral("Add your first property"), "text", 0, card);
    button->setObjectName(QStringLiteral("propertiesAddFirst"));
    // The lambda owns a copy of `add`, since the reference parameter may not outlive this call,
    // and the connection ends with the card.
    QObject::connect(button, &QPushButton::clicked, card, [add] { add(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
  return card;
}

QWidget* listHeader(QWidget* parent) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* header = new QWidget(parent);
  header->setObjectName(QStringLiteral("propertiesListHeader"));
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(4);
  column->addWidget(pageText(QStringLiteral("All Properties"), 18, 700, cs.onSurface, header));
  column->addWidget(pageText(QStringLiteral("View and manage all your properties in one place."), 14, 400,
                             cs.onSurfaceVariant, header));
  return header;
}

}  // namespace

// Builds both pages up front; setResult() later changes only texts, enabled states and visibility.
// `compact` is fixed for the widget's life, so another layout needs a new instance.
PaginatedPropertiesList::PaginatedPropertiesList(bool compact, PropertiesListActions actions, QWidget* parent)
    : QWidget(parent), compact_(compact), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("paginatedPropertiesList"));
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  model_ = new PropertyListModel(this);
  stack_ = new QStackedLayout(this);
  // Added first so that it gets index 0, which setResult() and isShowingEmptyState() rely on. It
  // reads actions_ because the parameter has been moved from.
  stack_->addWidget(emptyCard(QStringLiteral("No properties found"), actions_.add, this));

  auto* card = bareCard(this);
  card->setObjectName(QStringLiteral("paginatedPropertiesCard"));
  QVBoxLayout* column = card->contentLayout();
  if (!compact_) {
    column->addWidget(listHeader(card));
    column->addWidget(pageDivider(Qt::Horizontal, card));
  }
  body_ = new QWidget(card);
  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  rows_ = new PropertyRowsView(model_, compact_ ? PropertyRowsView::Look::cards : PropertyRowsView::Look::table, true,
                               actions_.rows, body_);
  bodyColumn->addWidget(rows_);
  // The cover is a child of body_ but in no layout, so it can lie over the rows; its size
  // therefore has to be set by hand. The background is translucent, leaving the previous rows
  // visible under the ring, while clicks land on the cover and not on the rows.
  cover_ = new QWidget(body_);
  cover_->setObjectName(QStringLiteral("propertiesLoadingCover"));
  cover_->setAttribute(Qt::WA_StyledBackground);
  cover_->setStyleSheet(QStringLiteral("#propertiesLoadingCover { background: %1; }").arg(cssColor(faded(cs.surface, 0.7))));
  auto* coverRow = new QVBoxLayout(cover_);
  coverRow->addWidget(new brenk::ProgressRing(36, 3.5, cs.primary, cover_), 0, Qt::AlignCenter);
  cover_->hide();
  column->addWidget(body_, 1);
  column->addWidget(pageDivider(Qt::Horizontal, card));

  auto* controls = new QWidget(card);
  controls->setObjectName(QStringLiteral("propertiesPaging"));
  // Both branches fill the same four members, pageLabel_, summary_, previous_ and next_, so the
  // naming, wiring and setResult() need not know which layout was built. Compact puts the page
  // label above a row of arrows around the summary; wide puts the summary at the left and the page
  // label between the buttons.
  if (compact_) {
    auto* c = new QVBoxLayout(controls);
    c->setContentsMargins(12, 12, 12, 12);
    c->setSpacing(8);
    pageLabel_ = pageText(QString(), 12, 400, cs.onSurfaceVariant, controls);
    pageLabel_->setAlignment(Qt::AlignCenter);
    c->addWidget(pageLabel_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* previous = pageIconButton(PageGlyph::chevronLeft, QStringLiteral("Previous"), cs.onSurface, 20, controls);
    auto* next = pageIconButton(PageGlyph::chevronRight, QStringLiteral("Next"), cs.onSurface, 20, controls);
    summary_ = pageText(QString(), 14, 400, cs.onSurface, controls);
    row->addWidget(previous);
    row->addWidget(summary_);
    row->addWidget(next);
    row->addStretch(1);
    c->addLayout(row);
    previous_ = previous;
    next_ = next;
  } else {
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(8);
    summary_ = pageText(QString(), 14, 400, cs.onSurfaceVariant, controls);
    row->addWidget(summary_, 1);
    auto* previous = pageButton(QStringLiteral("Previous"), "text", 0, controls);
    auto* next = pageButton(QStringLiteral("Next"), "text", 0, controls);
    auto* box = new QLabel(controls);
    box->setObjectName(QStringLiteral("propertiesPageBox"));
    // The selector matches by object name, so the name assigned again further down must stay
    // "propertiesPageBox" in the wide layout or the border disappears.
    box->setStyleSheet(QStringLiteral("#propertiesPageBox { border: 1px solid %1; border-radius: 4px; padding: 8px 12px; "
                                      "color: %2; }")
                           .arg(cssColor(cs.outline), cssColor(cs.onSurface)));
    pageLabel_ = box;
    row->addWidget(previous);
    row->addWidget(box);
    row->addWidget(next);
    previous_ = previous;
    next_ = next;
  }
  summary_->setObjectName(QStringLiteral("propertiesPageSummary"));
  pageLabel_->setObjectName(compact_ ? QStringLiteral("propertiesPageLabel") : QStringLiteral("propertiesPageBox"));
  previous_->setObjectName(QStringLiteral("propertiesPrevious"));
  next_->setObjectName(QStringLiteral("propertiesNext"));
  // Only asks the owner for another page; nothing on show changes until setResult() is called.
  connect(previous_, &QAbstractButton::clicked, this, [this] {
    if (actions_.previousPage) actions_.previousPage();
  });
  connect(next_, &QAbstractButton::clicked, this, [this] {
    if (actions_.nextPage) actions_.nextPage();
  });
  column->addWidget(controls);
  stack_->addWidget(card);
  // Index 1 is the list card, so "No properties found" is not claimed before the first result
  // arrives.
  stack_->setCurrentIndex(1);
}

// Applies one result completely: rows, page choice, labels, buttons and cover. Each call
// overwrites what the previous one set, so the owner can call it both when loading starts and when
// it ends.
void PaginatedPropertiesList::setResult(const PaginatedPropertiesResult& result) {
  model_->setProperties(result.properties);
  // An empty result counts as empty only after loading. With no properties and isLoading true,
  // index 1 stays up with the cover over it; the same result with isLoading false switches to
  // index 0.
  const bool empty = result.properties.isEmpty() && !result.isLoading;
  stack_->setCurrentIndex(empty ? 0 : 1);
  // currentPage counts from zero, so 0 is shown as "Page 1" and 4 as "Page 5".
  pageLabel_->setText(QStringLiteral("Page %1").arg(result.pagination.currentPage + 1));
  summary_->setText(compact_ ? properties::pageRangeText(result) : properties::pageSummaryText(result));
  previous_->setEnabled(properties::canGoToPreviousPage(result));
  next_->setEnabled(properties::canGoToNextPage(result));
  // Fitted again before showing, because body_ may have changed size since the last resize of this
  // widget.
  cover_->setGeometry(body_->rect());
  cover_->setVisible(result.isLoading);
  cover_->raise();
}

bool PaginatedPropertiesList::isShowingEmptyState() const { return stack_->currentIndex() == 0; }

// Keeps the cover matched to body_ while the window is resized, as no layout does it.
void PaginatedPropertiesList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  cover_->setGeometry(body_->rect());
}

// The wide form wraps the rows in a card with header and footer; the compact form stacks the bare
// rows view. `actions` is not stored, since it is needed only while building.
PropertiesList::PropertiesList(bool compact, PropertiesListActions actions, QWidget* parent)
    : QWidget(parent), compact_(compact) {
  setObjectName(QStringLiteral("propertiesList"));
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  model_ = new PropertyListModel(this);
  stack_ = new QStackedLayout(this);
  auto* empty = bareCard(this);
  empty->contentLayout()->addWidget(emptyCard(QStringLiteral("No properties found"), actions.add, empty));
  stack_->addWidget(empty);
  // The compact form creates neither summary_ nor next_; setProperties() tests both pointers
  // before using them.
  if (compact_) {
    rows_ = new PropertyRowsView(model_, PropertyRowsView::Look::cards, true, actions.rows, this);
    stack_->addWidget(rows_);
  } else {
    auto* card = bareCard(this);
    QVBoxLayout* column = card->contentLayout();
    column->addWidget(listHeader(card));
    column->addWidget(pageDivider(Qt::Horizontal, card));
    rows_ = new PropertyRowsView(model_, PropertyRowsView::Look::chipTable, true, actions.rows, card);
    // The stretch gives the rows all spare height, which holds the footer at the bottom of the
    // card.
    column->addWidget(rows_, 1);
    column->addWidget(pageDivider(Qt::Horizontal, card));
    auto* footer = new QWidget(card);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(8);
    summary_ = pageText(QString(), 14, 400, cs.onSurfaceVariant, footer);
    summary_->setObjectName(QStringLiteral("propertiesListSummary"));
    row->addWidget(summary_, 1);
    // Kept in a local only, as its state is settled here and nothing updates it later.
    auto* previous = pageButton(QStringLiteral("Previous"), "text", 0, footer);
    previous->setObjectName(QStringLiteral("propertiesListPrevious"));
    previous->setEnabled(false);
    // The whole list is on show: "Next" has nowhere to go.
    next_ = pageButton(QStringLiteral("Next"), "text", 0, footer);
    next_->setObjectName(QStringLiteral("propertiesListNext"));
    row->addWidget(previous);
    row->addWidget(next_);
    column->addWidget(footer);
    stack_->addWidget(card);
  }
  stack_->setCurrentIndex(1);
}

// There is no loading state here, so an empty list shows the empty card at once. With 12
// properties it shows index 1 and "Showing 12 properties".
void PropertiesList::setProperties(const PropertyList& properties) {
  model_->setProperties(properties);
  stack_->setCurrentIndex(properties.isEmpty() ? 0 : 1);
  if (summary_) summary_->setText(QStringLiteral("Showing %1 properties").arg(properties.size()));
  if (next_) next_->setEnabled(!properties.isEmpty());
}

bool PropertiesList::isShowingEmptyState() const { return stack_->currentIndex() == 0; }

// `actions` is taken by value, so clearing an entry in it leaves the caller's copy alone.
RecentPropertiesList::RecentPropertiesList(bool compact, PropertyRowActions actions, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("recentPropertiesList"));
  model_ = new PropertyListModel(this);
  stack_ = new QStackedLayout(this);
  auto* empty = bareCard(this);
  // The empty braces make an empty add function, so this card shows its text without an add
  // button.
  empty->contentLayout()->addWidget(emptyCard(QStringLiteral("No recent properties"), {}, empty));
  stack_->addWidget(empty);
  // The cards' "more" button opens nothing here.
  actions.more = nullptr;
  // `actions` is moved away here, so any adjustment to it has to happen before this line.
  rows_ = new PropertyRowsView(model_, PropertyRowsView::Look::cards, false, std::move(actions), this);
  if (!compact) rows_->setCardRoom(4, 16);
  stack_->addWidget(rows_);
  stack_->setCurrentIndex(1);
}

void RecentPropertiesList::setProperties(const PropertyList& properties) {
  model_->setProperties(properties);
  stack_->setCurrentIndex(properties.isEmpty() ? 0 : 1);
}

// Index 0 is the empty card, as it was added to the stack first.
bool RecentPropertiesList::isShowingEmptyState() const { return stack_->currentIndex() == 0; }

}  // namespace kestrova
