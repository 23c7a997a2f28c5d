/*
 * Builds the tickets page from two slots, a filter bar and the area under it, which are refilled
 * separately. Ticket data arrives through a container subscription and filter changes through the
 * bar's callbacks; both end in rebuild, which shows a spinner, an error, an empty page, a no-match
 * page or the grouped list. filters_ is the one record of the current choice, so bar and list can
 * be thrown away and built again from it.
 */
#include "kestrova/screens/tickets/tickets_screen.h"

#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/tickets/create_ticket_dialog.h"
#include "kestrova/screens/tickets/pull_to_refresh.h"
#include "kestrova/screens/tickets/ticket_grouped_list.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/widgets/layouts/content_layout.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

constexpr int kTicketsMobileWidth = 768;
constexpr char16_t kTicketGlyph = 0xE638;     // confirmation_number
constexpr char16_t kFilterOffGlyph = 0xEB32;  // filter_alt_off
const QString kTicketsRoute = QStringLiteral("/tickets");

}  // namespace

TicketsScreen::TicketsScreen(brenk::ProviderContainer& container, ShellRouting routing, QWidget* parent)
    : QWidget(parent), container_(container), routing_(std::move(routing)) {
  setObjectName(QStringLiteral("ticketsScreen"));
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  // barHost_ and areaHost_ stay in the layout for good; rebuildBar and rebuild swap just the body
  // inside them, so the column's order and stretch hold.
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

  rebuildBar();
  tickets_ = container_.listen(ticketProvider, this, [this](const auto&) { rebuild(); });
  // The page action is published again on each route change, as well as once at the end of
  // construction.
  route_ = container_.listen(activeRouteLocationProvider, this, [this](const QString&) { publishNewTicketAction(); });
  // The direct calls put up the first content without counting on listen to report a value that is
  // already there.
  rebuild();
  publishNewTicketAction();
  // The rows take their colours when built: a theme switch builds them again.
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] {
    // The new bar is built from filters_, so a theme switch keeps the user's search and filters.
    rebuildBar();
    rebuild();
  });
}

void TicketsScreen::publishNewTicketAction() {
  // The factory below is handed out with the action and may be used after this page has gone, so
  // it captures a guarded pointer and the click checks it.
  QPointer<TicketsScreen> self(this);
  PageAction newTicket;
  newTicket.tooltip = QStringLiteral("New ticket");
  newTicket.owner = this;
  newTicket.makeView = [self](QObject* parent) -> QObject* {
    auto* button = pageButton(QStringLiteral("New ticket"), "filled", PageGlyph::add, qobject_cast<QWidget*>(parent));
    button->setObjectName(QStringLiteral("ticketsNewTicketAction"));
    // With the button as context, the connection ends with the button, whichever parent it was
    // given.
    QObject::connect(button, &QPushButton::clicked, button, [self] {
      if (self) self->openCreateDialog();
    });
    return button;
  };
  publishPageActions(container_, this, kTicketsRoute, {newTicket});
}

CreateTicketDialog* TicketsScreen::openCreateDialog() {
  auto* dialog = new CreateTicketDialog(container_, this);
  // The dialog deletes itself when closed, and open returns at once, so callers must not hold on
  // to the returned pointer past closing.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

void TicketsScreen::rebuildBar() {
  TicketFilterActions actions;
  QPointer<TicketsScreen> self(this);
  actions.searchChanged = [self](const QString& text) {
    if (!self) return;
    // Each callback copies the current filters and replaces one field, so the others survive. With
    // type "BUG" set, typing "login" gives a filter with both.
    tickets::TicketFilters next = self->filters_;
    next.search = text;
    self->setFilters(next);
  };
  actions.typeChanged = [self](std::optional<QString> type) {
    if (!self) return;
    tickets::TicketFilters next = self->filters_;
    next.type = std::move(type);
    self->setFilters(next);
  };
  actions.statusChanged = [self](std::optional<brenk::ProcessingStatus> status) {
    if (!self) return;
    tickets::TicketFilters next = self->filters_;
    next.status = status;
    self->setFilters(next);
  };
  actions.clear = [self] {
    if (self) self->setFilters({});
  };
  // Takes the previous bar's body out first; bar_ is then pointed at the new bar, so setFilters
  // and filterBar reach the one on show.
  QVBoxLayout* column = brenk::replaceBody(*barHost_, barBody_, 0);
  bar_ = new TicketFilterBar(filters_, mobile_, std::move(actions));
  column->addWidget(bar_);
}

void TicketsScreen::setFilters(tickets::TicketFilters filters) {
  // Stored before anything else, because rebuild reads filters_. The bar is told as well, so that
  // a change such as clear shows in its controls.
  filters_ = std::move(filters);
  if (bar_) bar_->setFilters(filters_);
  rebuild();
}

// Computed afresh from the provider on each call. An empty result can mean that nothing is loaded
// or that nothing matches.
TicketList TicketsScreen::shownTickets() const {
  const auto value = container_.read(ticketProvider);
  const TicketList* list = value.valueOrNull();
  return list ? tickets::applyTicketFilters(*list, filters_) : TicketList();
}

void TicketsScreen::rebuild() {
  const auto& scheme = brenk::currentTheme().colorScheme;
  // This local has to live until the end of the method: the list used further down is a reference
  // into it.
  const auto value = container_.read(ticketProvider);
  QVBoxLayout* column = brenk::replaceBody(*areaHost_, area_, 0);
  // Loading is tested first, so it wins over an error or an older list held by the same value. The
  // second half catches a value with neither error nor list, so the dereference below is reached
  // only with a list.
  if (value.isLoading() || (!value.hasError() && !value.valueOrNull())) {
    column->addWidget(pageSpinner());
    return;
  }
  if (value.hasError()) {
    auto* retry = pageButton(QStringLiteral("Retry"), "filled", PageGlyph::refresh);
    retry->setObjectName(QStringLiteral("ticketsRetry"));
    QPointer<TicketsScreen> self(this);
    connect(retry, &QPushButton::clicked, this, [self] {
      if (self) self->refreshTickets();
    });
    QWidget* view = pageMessage(PageGlyph::error, scheme.error, QStringLiteral("Failed to load tickets"),
                                value.errorText(), retry);
    view->setObjectName(QStringLiteral("ticketsError"));
    column->addWidget(view);
    return;
  }
  const TicketList& all = *value.valueOrNull();
  if (all.isEmpty()) {
    auto* create = pageButton(QStringLiteral("New ticket"), "filled", PageGlyph::add);
    create->setObjectName(QStringLiteral("ticketsEmptyNewTicket"));
    connect(create, &QPushButton::clicked, this, [this] { openCreateDialog(); });
    QWidget* view = pageMessage(kTicketGlyph, scheme.outline, QStringLiteral("No tickets yet"),
                                QStringLiteral("Create a ticket to track tasks and bugs."), create);
    view->setObjectName(QStringLiteral("ticketsEmpty"));
    column->addWidget(view);
    return;
  }
  // The full list has entries at this point, so an empty result comes from the filtering and gets
  // its own message instead of the "No tickets yet" page.
  const TicketList shown = tickets::applyTicketFilters(all, filters_);
  if (shown.isEmpty()) {
    QWidget* view = pageMessage(kFilterOffGlyph, scheme.onSurfaceVariant, QStringLiteral("No tickets match your filters"));
    view->setObjectName(QStringLiteral("ticketsNoMatches"));
    column->addWidget(view);
    return;
  }
  QPointer<TicketsScreen> self(this);
  auto* list = new TicketGroupedList(
      shown, std::nullopt,
      [self](const std::shared_ptr<brenk::LineItem>& ticket) {
        if (self) self->openTicket(ticket);
      },
      0);
  // A pull past the top reloads: the list shows its loading state until the new list arrives.
  new PullToRefresh(list, [self] {
    if (self) self->refreshTickets();
  });
  column->addWidget(list, 1);
}

void TicketsScreen::refreshTickets() {
  // A failed reload shows in the list's own state.
  brenk::spawnFor(this, container_.notifier(ticketProvider).refresh(), [] {}, [](std::exception_ptr) {});
}

void TicketsScreen::openTicket(const std::shared_ptr<brenk::LineItem>& ticket) {
  // Does nothing without a ticket or a navigation function. Otherwise the ticket travels along
  // with its path: id "42" goes to "/tickets/42".
  if (!ticket || !routing_.go) return;
  routing_.go(QStringLiteral("/tickets/") + ticket->id, ticket);
}

void TicketsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The window's width decides, not this widget's, which can be narrower than the window.
  const bool mobile = window()->width() < kTicketsMobileWidth;
  // Only crossing the limit rebuilds the bar: going from 800 to 700 does, going on to 650 does
  // not. mobile_ starts as false, so a page first sized in a narrow window replaces its wide bar
  // here.
  if (mobile == mobile_) return;
  mobile_ = mobile;
  rebuildBar();
}

}  // namespace kestrova
