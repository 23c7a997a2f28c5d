/*
 * Gathers the user's events into one list and hands it out whole or in pages. AllEventsController
 * asks for the property roles, then for the events of one property after another, and sorts the
 * result. eventsProvider passes that list on, while PaginatedEventsNotifier cuts windows of 20 out
 * of it, so turning a page sends no event request while the list is held. refresh() gathers the
 * list again before it cuts page 0. Both readers raise an error when there is no user, whereas the
 * gatherer answers an empty list.
 */
#include "kestrova/services/providers/events_providers.h"

#include <QPointer>
#include <algorithm>

#include "brenk_common/logging/logging.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/api/properties_api.h"

using namespace brenk;

namespace kestrova {

namespace {

// loadPage takes one event more than this to learn whether another page follows.
constexpr int kPageSize = 20;

// Null covers both a session value without a user and a session that has no value yet.
std::shared_ptr<User> userOfEventsProviders(const AsyncValue<std::shared_ptr<User>>& session) {
  const std::shared_ptr<User>* user = session.valueOrNull();
  return user ? *user : nullptr;
}

// Events without a creation date count as created at the start of 1970, which puts them behind all
// later ones. The sort is stable, so events with equal dates stay in the order they were gathered,
// and the comparison must stay strict for std::stable_sort to be valid.
void sortNewestFirstEventsProviders(EventList& events) {
  const DateTime epoch = DateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(0));
  std::stable_sort(events.begin(), events.end(), [&](const auto& a, const auto& b) {
    return a->createdAt.value_or(epoch) > b->createdAt.value_or(epoch);
  });
}

}  // namespace

// An argument left out keeps the field, while an empty list that is given does clear the events.
// The pagination is carried over unchanged.
PaginatedEventsResult PaginatedEventsResult::copyWith(std::optional<EventList> newEvents,
                                                      std::optional<bool> loading) const {
  PaginatedEventsResult copy = *this;
  if (newEvents) copy.events = *newEvents;
  if (loading) copy.isLoading = *loading;
  return copy;
}

QCoro::Task<EventList> AllEventsController::build(Ref& ref) {
  const std::shared_ptr<User> user = userOfEventsProviders(ref.read(authControllerProvider));
  if (!user) co_return EventList();
  std::exception_ptr failure;
  EventList events;
  try {
    std::shared_ptr<HttpClientWrapper> http = co_await ref.readFuture(httpClientProvider);
    const PropertiesApi api(http);
    const QList<UserRole> roles = co_await api.listCurrentUserPropertyRoles();
    for (const UserRole& role : roles) {
      // A role without a property has no events to ask for. Ten roles of which two lack a property
      // make one request for the roles and eight for events.
      if (!role.property) continue;
      const QList<Event> found = co_await api.listEvents(role.property->id);
      // Each event moves into shared ownership, so the full list, its pages and their copies refer
      // to the same objects.
      for (const Event& event : found) events.append(std::make_shared<Event>(event));
    }
    sortNewestFirstEventsProviders(events);
  } catch (...) {
    failure = std::current_exception();
  }
  // The client, the roles and every property share this prefix, and only the cause tells them
  // apart. Events gathered before the failure are dropped with it.
  if (failure) throw Error(QStringLiteral("Failed to load all events: ") + errorText(failure));
  co_return EventList(events);
}

const ControllerProvider<AllEventsController> allEventsControllerProvider(
    QStringLiteral("allEventsControllerProvider"), [] { return std::make_unique<AllEventsController>(); },
    Lifetime::KeepAlive);

const FutureProvider<EventList> eventsProvider(QStringLiteral("eventsProvider"), [](Ref& ref) -> QCoro::Task<EventList> {
  std::exception_ptr failure;
  EventList events;
  try {
    const std::shared_ptr<User> user = co_await ref.watchFuture(authControllerProvider);
    // Without this check a signed-out session would look like a user with no events, since
    // AllEventsController answers it with an empty list.
    if (!user) throw Error(QStringLiteral("User not authenticated"));
    events = co_await ref.watchFuture(allEventsControllerProvider);
    logInfo(QStringLiteral("Events provider: Loaded %1 events").arg(events.size()));
  } catch (...) {
    failure = std::current_exception();
  }
  // The exception goes on unchanged, so a failed gathering keeps its own text and gets no second
  // prefix.
  if (failure) {
    logError(QStringLiteral("Events provider error: ") + errorText(failure));
    std::rethrow_exception(failure);
  }
  co_return EventList(events);
});

QCoro::Task<PaginatedEventsResult> PaginatedEventsNotifier::build(Ref& ref) {
  // A change of user rebuilds the holder from page 0.
  (void)co_await ref.watchFuture(authControllerProvider);
  QCoro::Task<PaginatedEventsResult> first = loadPage(0);
  const PaginatedEventsResult result = co_await std::move(first);
  co_return PaginatedEventsResult(result);
}

// Goes through the container instead of a Ref, so build and later page changes can share it. The
// container is taken before the first wait, and nothing after that wait touches the notifier
// itself.
QCoro::Task<PaginatedEventsResult> PaginatedEventsNotifier::loadPage(int page) {
  ProviderContainer* holders = &container();
  std::exception_ptr failure;
  PaginatedEventsResult result;
  try {
    const std::shared_ptr<User> user = co_await holders->future(authControllerProvider);
    if (!user) throw Error(QStringLiteral("User not authenticated"));
    const EventList all = co_await holders->future(allEventsControllerProvider);
    // The extra event is a probe and is cut off again below. With 45 events, page 1 starts at 20
    // and finds 21, so more follow; page 2 starts at 40 and finds 5, so it is the last. With
    // exactly 40 events, page 1 finds 20 and reports no further page.
    EventList kept = all.mid(qsizetype(page) * kPageSize, kPageSize + 1);
    const bool hasMore = kept.size() > kPageSize;
    if (hasMore) kept = kept.mid(0, kPageSize);
    logInfo(QStringLiteral("Paginated events provider: Loaded %1 events for page %2").arg(kept.size()).arg(page));
    result.events = kept;
    result.pagination = PaginationState::forPage(page, kept.size(), hasMore, kPageSize);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("Paginated events provider error: ") + errorText(failure));
    std::rethrow_exception(failure);
  }
  co_return PaginatedEventsResult(result);
}

QCoro::Task<> PaginatedEventsNotifier::loadNextPage() {
  QCoro::Task<> change = changePage(+1);
  co_await std::move(change);
}

QCoro::Task<> PaginatedEventsNotifier::loadPreviousPage() {
  QCoro::Task<> change = changePage(-1);
  co_await std::move(change);
}

QCoro::Task<> PaginatedEventsNotifier::changePage(int delta) {
  QPointer<PaginatedEventsNotifier> self(this);
  const AsyncValue<PaginatedEventsResult> now = state();
  // A page change starts only from a settled value, so both directions do nothing while the holder
  // loads or shows an error. This check also makes the dereference on the next line valid.
  if (now.isLoading() || now.hasError() || !now.hasValue()) co_return;
  const PaginatedEventsResult current = *now.valueOrNull();
  if (current.isLoading) co_return;
  if (delta > 0 && !current.pagination.hasMore) co_return;
  if (delta < 0 && current.pagination.currentPage <= 0) co_return;
  // Set before the first wait: a second call meets the flag above and returns, so two quick calls
  // cannot both step from the same page. The old events stay in the state meanwhile.
  setState(AsyncValue<PaginatedEventsResult>::data(current.copyWith(std::nullopt, true)));
  std::exception_ptr failure;
  std::optional<PaginatedEventsResult> next;
  try {
    QCoro::Task<PaginatedEventsResult> loading = loadPage(current.pagination.currentPage + delta);
    next.emplace(co_await std::move(loading));
  } catch (...) {
    failure = std::current_exception();
  }
  // The notifier may be gone once the wait ends, and its state must not be touched then.
  if (!self) co_return;
  if (failure) {
    // The old page is put back with its flag down first, so the last value set before the error is
    // not one marked as loading.
    setState(AsyncValue<PaginatedEventsResult>::data(current.copyWith(std::nullopt, false)));
    setState(AsyncValue<PaginatedEventsResult>::error(failure));
    co_return;
  }
  setState(AsyncValue<PaginatedEventsResult>::data(*next));
}

QCoro::Task<> PaginatedEventsNotifier::refresh() {
  ProviderContainer* holders = &container();
  return reloadWith([this, holders]() -> QCoro::Task<PaginatedEventsResult> {
    // The events are gathered again, so claims made since the first gathering show.
    QCoro::Task<EventList> gathering = holders->refresh(allEventsControllerProvider);
    (void)co_await std::move(gathering);
    // Must come after the gathering, because loadPage cuts from whatever list the container holds.
    QCoro::Task<PaginatedEventsResult> loading = loadPage(0);
    const PaginatedEventsResult first = co_await std::move(loading);
    co_return PaginatedEventsResult(first);
  });
}

const ControllerProvider<PaginatedEventsNotifier> paginatedEventsProvider(
    QStringLiteral("paginatedEventsProvider"), [] { return std::make_unique<PaginatedEventsNotifier>(); });

}  // namespace kestrova
