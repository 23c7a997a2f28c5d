#pragma once

#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/screen_navigation_support.h"
#include "kestrova/screens/tickets/ticket_filter_bar.h"
#include "kestrova/screens/tickets/ticket_view_rules.h"

namespace kestrova {

class CreateTicketDialog;

// The tickets page ("/tickets"): the signed-in user's tickets in their status groups, narrowed
// by a search text and a type and a status filter; a row opens the ticket's page.
class TicketsScreen : public QWidget {
  Q_OBJECT
 public:
  TicketsScreen(brenk::ProviderContainer& container, ShellRouting routing, QWidget* parent = nullptr);

  TicketFilterBar* filterBar() const { return bar_; }
  const tickets::TicketFilters& filters() const { return filters_; }
  // The tickets that pass the filters.
  TicketList shownTickets() const;
  // "New bug report", as the "New ticket" buttons open it.
  CreateTicketDialog* openCreateDialog();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void publishNewTicketAction();
  void refreshTickets();
  void rebuildBar();
  void rebuild();
  void setFilters(tickets::TicketFilters filters);
  void openTicket(const std::shared_ptr<brenk::LineItem>& ticket);

  brenk::ProviderContainer& container_;
  ShellRouting routing_;
  tickets::TicketFilters filters_;
  bool mobile_ = false;
  QWidget* barHost_ = nullptr;
  QWidget* barBody_ = nullptr;
  TicketFilterBar* bar_ = nullptr;
  QWidget* areaHost_ = nullptr;
  QWidget* area_ = nullptr;
  brenk::ProviderSubscription tickets_;
  brenk::ProviderSubscription route_;
};

}  // namespace kestrova
