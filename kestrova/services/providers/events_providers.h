#pragma once

#include <QCoroTask>
#include <QList>
#include <memory>

#include "brenk_common/models/event.h"
#include "brenk_common/providers/providers.h"
#include "kestrova/services/providers/paginated_properties_provider.h"

namespace kestrova {

using EventList = QList<std::shared_ptr<brenk::Event>>;

struct PaginatedEventsResult {
  EventList events;
  PaginationState pagination;
  bool isLoading = false;

  PaginatedEventsResult copyWith(std::optional<EventList> newEvents = std::nullopt,
                                 std::optional<bool> loading = std::nullopt) const;
};

// Every event (claim) of every property of the signed-in user, newest first, gathered once
// (one request for the properties, then one per property in turn) and kept for the run.
// A failing property fails the whole list: "Failed to load all events: <cause>".
class AllEventsController : public brenk::AsyncController<EventList> {
 public:
  QCoro::Task<EventList> build(brenk::Ref& ref) override;
};
extern const brenk::ControllerProvider<AllEventsController> allEventsControllerProvider;

// The gathered list, following the session; "User not authenticated" when signed out.
extern const brenk::FutureProvider<EventList> eventsProvider;

// The gathered list 20 at a time, paged on the device.
class PaginatedEventsNotifier : public brenk::AsyncController<PaginatedEventsResult> {
 public:
  QCoro::Task<PaginatedEventsResult> build(brenk::Ref& ref) override;
  // A failed page change becomes the error value and is not raised.
  QCoro::Task<> loadNextPage();
  QCoro::Task<> loadPreviousPage();
  // Gathers the events again and shows page 0; never raises.
  QCoro::Task<> refresh();

 private:
  QCoro::Task<> changePage(int delta);
  QCoro::Task<PaginatedEventsResult> loadPage(int page);
};
extern const brenk::ControllerProvider<PaginatedEventsNotifier> paginatedEventsProvider;

}  // namespace kestrova
