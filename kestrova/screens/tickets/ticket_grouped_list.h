#pragma once

#include <QScrollArea>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/widgets/app_card.h"
#include "kestrova/services/providers/ticket_providers.h"

namespace kestrova {

using TicketTap = std::function<void(const std::shared_ptr<brenk::LineItem>&)>;

// One ticket as a card: type badge, severity, status, title, the description without its bug
// details, and a line of what is attached to it.
class TicketListItem : public brenk::AppCard {
  Q_OBJECT
 public:
  TicketListItem(std::shared_ptr<brenk::LineItem> ticket, bool selected, TicketTap onTap, QWidget* parent = nullptr);
  const std::shared_ptr<brenk::LineItem>& ticket() const { return ticket_; }

 private:
  std::shared_ptr<brenk::LineItem> ticket_;
};

// The tickets in their status groups (Open, In Progress, Done, Cancelled), each a panel with a
// count, in a scrolling list. Tickets of other statuses are not shown.
class TicketGroupedList : public QScrollArea {
  Q_OBJECT
 public:
  TicketGroupedList(const TicketList& tickets, std::optional<QString> selectedId, TicketTap onTap, int spacing,
                    QWidget* parent = nullptr);
};

}  // namespace kestrova
