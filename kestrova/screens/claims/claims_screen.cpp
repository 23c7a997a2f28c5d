/*
 * Shows one page of events under a search field and a status box, and rebuilds its widgets when
 * the data, the filters or the width class change. The filter bar and the list area sit in
 * separate hosts, so rebuild() can replace the list on each keystroke while the field being typed
 * in stays alive. searchText_ and statusFilter_ hold the filter state: rebuildBar() restores new
 * widgets from them, and rebuild() filters by them. Loading, paging and creating assessments run
 * as coroutines that may outlast the page, so their callbacks reach it through a QPointer.
 */
#include "kestrova/screens/claims/claims_screen.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/themed_glyph.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/claims/claim_view_rules.h"
#include "kestrova/screens/claims/paginated_claims_list.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/widgets/layouts/content_layout.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/assessment_creation_button.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr int kClaimsNarrowWidth = 768;
const QString kRoute = QStringLiteral("/claims");

}  // namespace

ClaimsScreen::ClaimsScreen(brenk::ProviderContainer& container, ShellRouting routing, QWidget* parent)
    : QWidget(parent), container_(container), routing_(std::move(routing)) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  barHost_ = new QWidget(page);
  auto* barColumn = new QVBoxLayout(barHost_);
  barColumn->setContentsMargins(0, 0, 0, 0);
  column->addWidget(barHost_);
  areaHost_ = new QWidget(page);
  auto* areaColumn = new QVBoxLayout(areaHost_);
  areaColumn->setContentsMargins(0, 0, 0, 0);
  column->addWidget(areaHost_, 1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new ContentLayout(page, std::nullopt, this));

  // rebuildBar() sets search_ and status_, which the Clear Filters handler made in rebuild()
  // relies on, so the bar is built before the list area.
  rebuildBar();
  events_ = container_.listen(paginatedEventsProvider, this, [this](const auto&) { rebuild(); });
  route_ = container_.listen(activeRouteLocationProvider, this, [this](const QString&) { clearPageActions(); });
  rebuild();
  QPointer<ClaimsScreen> self(this);
  // Clearing the actions and the first refresh wait for the next turn of the event loop, so
  // neither provider is changed while the page is still being constructed. The timer is bound to
  // the page and does not fire once it is destroyed.
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    self->container_.notifier(pageActionsProvider).clearActions();
    brenk::spawn(self->refreshEvents());
  });
}

void ClaimsScreen::clearPageActions() { publishPageActions(container_, this, kRoute, {}); }

void ClaimsScreen::rebuildBar() {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* card = new brenk::AppCard;
  card->setObjectName(QStringLiteral("claimsFilterBar"));
  card->setPadding(QMargins(16, 12, 16, 12));
  // The cast gives both branches a common type: QVBoxLayout and QHBoxLayout are both QBoxLayouts,
  // but neither converts to the other.
  auto* fields = narrow_ ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
  fields->setSpacing(12);
  search_ = new QLineEdit(card);
  search_->setObjectName(QStringLiteral("claimsSearch"));
  search_->setPlaceholderText(QStringLiteral("Search claims by property, claim number, or event..."));
  brenk::setThemedGlyph(search_->addAction(QIcon(), QLineEdit::LeadingPosition), search_, PageGlyph::search,
                        &brenk::ColorScheme::onSurfaceVariant, 20);
  // Text and selection are put back before the signals are connected further down, so restoring a
  // new bar does not set off a rebuild().
  search_->setText(searchText_);
  status_ = new QComboBox(card);
  status_->setObjectName(QStringLiteral("claimsStatus"));
  status_->setToolTip(QStringLiteral("Status"));
  for (const auto& option : claims::statusOptions()) status_->addItem(option.label, option.value);
  // findData() returns -1 for a value that is not in the box; max() turns that into 0, the "All
  // Status" entry.
  status_->setCurrentIndex(std::max(0, status_->findData(statusFilter_)));
  if (!narrow_) status_->setFixedWidth(160);
  auto* statusBox = new QWidget(card);
  auto* statusColumn = new QVBoxLayout(statusBox);
  statusColumn->setContentsMargins(0, 0, 0, 0);
  statusColumn->setSpacing(2);
  statusColumn->addWidget(pageText(QStringLiteral("Status"), 11, 500, scheme.onSurfaceVariant, statusBox));
  statusColumn->addWidget(status_);
  fields->addWidget(search_, 1);
  fields->addWidget(statusBox);
  // In a row the status column is taller by its caption, so the search field is set at the bottom
  // to stand level with the combo box.
  if (!narrow_) static_cast<QHBoxLayout*>(fields)->setAlignment(search_, Qt::AlignBottom);
  card->contentLayout()->addLayout(fields);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    searchText_ = text;
    rebuild();
  });
  connect(status_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // No selection (-1) and an empty value are both stored as "all". rebuild() compares with that
    // exact word to tell an empty page from a filter without hits.
    const QString value = index >= 0 ? status_->itemData(index).toString() : QString();
    statusFilter_ = value.isEmpty() ? QStringLiteral("all") : value;
    rebuild();
  });
  brenk::replaceBody(*barHost_, bar_, 0)->addWidget(card);
}

// Reads and filters afresh on each call instead of remembering what rebuild() displayed; the list
// is empty while no page has been loaded.
QList<std::shared_ptr<brenk::Event>> ClaimsScreen::shownEvents() const {
  const auto value = container_.read(paginatedEventsProvider);
  const auto* page = value.valueOrNull();
  return page ? claims::filterEvents(page->events, searchText_, statusFilter_) : QList<std::shared_ptr<brenk::Event>>();
}

// Replaces the whole list area and stops at the first state that applies: error, spinner, no
// claims, no matches, list. The order matters, because the later states dereference page, which is
// known to be non-null only after the spinner check.
void ClaimsScreen::rebuild() {
  const auto& scheme = brenk::currentTheme().colorScheme;
  const auto value = container_.read(paginatedEventsProvider);
  QVBoxLayout* column = brenk::replaceBody(*areaHost_, area_, 0);
  // A data change can arrive while another route is active, so a rebuild publishes this page's
  // empty actions only when its own route is the current one.
  if (container_.read(activeRouteLocationProvider) == kRoute) clearPageActions();
  // While a new attempt is loading, an earlier error is passed over, and the checks below choose
  // between the spinner and the events at hand.
  if (value.hasError() && !value.isLoading()) {
    auto* retry = pageButton(QStringLiteral("Retry"), "outlined");
    retry->setObjectName(QStringLiteral("claimsRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { brenk::spawn(refreshEvents()); });
    auto* view = pageMessage(PageGlyph::error, scheme.error, QStringLiteral("Error loading claims"), value.errorText(),
                             retry);
    view->setObjectName(QStringLiteral("claimsError"));
    column->addWidget(view);
    return;
  }
  const PaginatedEventsResult* page = value.valueOrNull();
  // Events already loaded stay visible during a reload; the spinner replaces only a missing page,
  // or an empty one whose own isLoading flag is not set.
  if (!page || (value.isLoading() && page->events.isEmpty() && !page->isLoading)) {
    column->addWidget(pageSpinner());
    return;
  }
  const auto shown = claims::filterEvents(page->events, searchText_, statusFilter_);
  // With both filters at rest filterEvents() drops nothing but null entries, so an empty result
  // means there is nothing to show, and a button to clear filters would not help.
  if (shown.isEmpty() && searchText_.isEmpty() && statusFilter_ == QLatin1String("all")) {
    auto* view = pageMessage(PageGlyph::inbox, scheme.onSurfaceVariant, QStringLiteral("No claims found"),
                             QStringLiteral("Claims will appear here when events are created"));
    view->setObjectName(QStringLiteral("claimsEmpty"));
    column->addWidget(view);
    return;
  }
  if (shown.isEmpty()) {
    auto* clear = pageButton(QStringLiteral("Clear Filters"), "outlined");
    clear->setObjectName(QStringLiteral("claimsClearFilters"));
    connect(clear, &QPushButton::clicked, this, [this] {
      searchText_.clear();
      statusFilter_ = QStringLiteral("all");
      // The blockers silence the handlers that normally update the filter members, which is why
      // those are reset by hand. Unblocked, clearing the field would run rebuild() at once and
      // replace the area holding the clicked button.
      const QSignalBlocker a(search_), b(status_);
      search_->clear();
      // Index 0 is "all", because statusOptions() lists it first.
      status_->setCurrentIndex(0);
      // Putting the rebuild off to the next turn of the event loop lets the click finish before
      // its button is replaced.
      QTimer::singleShot(0, this, [self = QPointer<ClaimsScreen>(this)] {
        if (self) self->rebuild();
      });
    });
    auto* view = pageMessage(PageGlyph::search, scheme.onSurfaceVariant, QStringLiteral("No claims match your filters"),
                             QStringLiteral("Try adjusting your search query or status filter"), clear);
    view->setObjectName(QStringLiteral("claimsNoResults"));
    column->addWidget(view);
    return;
  }
  // The list gets a copy in which only the events are exchanged, so the provider's page stays
  // whole and a later filter change starts again from all its events.
  PaginatedEventsResult filtered = *page;
  filtered.events = shown;
  QPointer<ClaimsScreen> self(this);
  ClaimsListActions actions;
  // This action and those below hold the page weakly, so a call that comes after the page is gone
  // does nothing.
  actions.refresh = [self] {
    if (self) brenk::spawn(self->refreshEvents());
  };
  actions.createAssessment = [self](std::shared_ptr<brenk::Event> event) {
    if (self) brenk::spawn(self->createAssessment(std::move(event)));
  };
  actions.openEvent = [self](std::shared_ptr<brenk::Event> event) {
    if (self) self->openEvent(event);
  };
  actions.nextPage = [self] {
    if (self) brenk::spawn(self->container_.notifier(paginatedEventsProvider).loadNextPage());
  };
  actions.previousPage = [self] {
    if (self) brenk::spawn(self->container_.notifier(paginatedEventsProvider).loadPreviousPage());
  };
  column->addWidget(new PaginatedClaimsList(filtered, narrow_, std::move(actions)), 1);
}

QCoro::Task<> ClaimsScreen::refreshEvents() {
  QPointer<ClaimsScreen> self(this);
  brenk::ProviderContainer* container = &container_;
  // Nothing after the wait touches the page, which may be destroyed while the refresh runs.
  QCoro::Task<> refreshing = container->notifier(paginatedEventsProvider).refresh();
  co_await std::move(refreshing);
  (void)self;
}

void ClaimsScreen::openEvent(const std::shared_ptr<brenk::Event>& event) {
  if (!event || !routing_.go) return;
  // The event travels with the path as a shared_ptr, the type that the factory in
  // registerClaimsScreens() looks for first.
  routing_.go(QStringLiteral("/claims/") + event->id, event);
}

// Counts itself in runningCreations_ from before the first wait until the creation and its
// follow-ups have ended. Members are used directly only before the wait; afterwards self decides
// whether there is still a page to update.
QCoro::Task<> ClaimsScreen::createAssessment(std::shared_ptr<brenk::Event> event) {
  QPointer<ClaimsScreen> self(this);
  ++runningCreations_;
  // The callbacks and the task are named: a temporary with a destructor inside a co_await
  // operand is destroyed twice by this compiler, which here let a QPointer to the page drop its
  // shared count twice.
  AssessmentCreationHandler::ErrorCallback onError = [self](const QString& message) {
    if (self) showErrorToast(self, QStringLiteral("Failed to create assessment: ") + message);
  };
  AssessmentCreationHandler::SuccessCallback onSuccess = [self] {
    if (self) brenk::spawn(self->refreshEvents());
  };
  QCoro::Task<> creating =
      createClaimAssessment(this, container_, routing_, std::move(event), std::move(onError), std::move(onSuccess));
  co_await std::move(creating);
  if (self) --self->runningCreations_;
}

QCoro::Task<> createClaimAssessment(QWidget* view, brenk::ProviderContainer& container, ShellRouting routing,
                                    std::shared_ptr<brenk::Event> event, AssessmentCreationHandler::ErrorCallback onError,
                                    AssessmentCreationHandler::SuccessCallback onSuccess) {
  // The handler and the context are locals of the coroutine, so they live in its frame across both
  // waits and do not depend on the view.
  std::shared_ptr<AssessmentCreationHandler> handler =
      createAssessmentCreationHandler(view, container, routing.navigation());
  const AssessmentCreationContext context =
      AssessmentCreationContext::forEvent(std::move(event), QStringLiteral("DAMAGEASSESSMENT"));
  QCoro::Task<> creating = handler->handleDirectClaimAssessmentCreation(context, std::move(onError), std::move(onSuccess));
  co_await std::move(creating);
  // Asked for once the creation has ended; a null pointer leaves nothing to wait for. The wait
  // moves the task out of the shared pointer, so another holder cannot await it afterwards.
  const std::shared_ptr<QCoro::Task<>> followUps = handler->lastFollowUps();
  if (followUps) co_await std::move(*followUps);
}

void ClaimsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The window's width decides, not this widget's, and 768 itself counts as wide. Going from 800
  // to 790 rebuilds nothing; going to 767 does. narrow_ is set before the rebuilds because both
  // read it.
  const bool narrow = window()->width() < kClaimsNarrowWidth;
  if (narrow == narrow_) return;
  narrow_ = narrow;
  rebuildBar();
  rebuild();
}

}  // namespace kestrova
