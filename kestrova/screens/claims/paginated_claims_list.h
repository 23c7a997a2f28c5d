#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/models/event.h"
#include "brenk_common/widgets/app_card.h"
#include "kestrova/services/providers/events_providers.h"

class QPushButton;

namespace kestrova {

// What the claims list does for its host.
struct ClaimsListActions {
  std::function<void()> refresh;
  std::function<void(std::shared_ptr<brenk::Event>)> createAssessment;
  std::function<void(std::shared_ptr<brenk::Event>)> openEvent;
  std::function<void()> nextPage;
  std::function<void()> previousPage;
};

// The card of the claims page: a table of the page's events (wide) or a column of event cards
// (narrow), a loading layer while a page loads, and the page controls.
class PaginatedClaimsList : public brenk::AppCard {
  Q_OBJECT

 public:
  PaginatedClaimsList(PaginatedEventsResult page, bool narrow, ClaimsListActions actions, QWidget* parent = nullptr);
  QPushButton* nextButton() const { return next_; }
  QPushButton* previousButton() const { return previous_; }

 private:
  QWidget* buildTable(QWidget* parent);
  QWidget* buildCards(QWidget* parent);
  QWidget* buildPageControls(QWidget* parent);

  PaginatedEventsResult page_;
  bool narrow_;
  ClaimsListActions actions_;
  QPushButton* next_ = nullptr;
  QPushButton* previous_ = nullptr;
};

// One event as a card on narrow windows; a tap anywhere opens the event.
class ClaimCardMobile : public brenk::AppCard {
  Q_OBJECT

 public:
  ClaimCardMobile(std::shared_ptr<brenk::Event> event, ClaimsListActions actions, QWidget* parent = nullptr);
};

}  // namespace kestrova
