/*
 * Holds one page of the signed-in user's properties and moves through the pages. build, changePage
 * and refresh all fetch through loadPage, which turns a page number into a limit and an offset.
 * changePage keeps the old page on show while the next one loads, whereas refresh replaces it with
 * the loading state. Both take a number from latestLoad_ before they wait and drop their answer if
 * a newer number was taken meanwhile.
 */
#include "kestrova/services/providers/paginated_properties_provider.h"

#include "brenk_common/logging/logging.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/api/properties_api.h"
#include "kestrova/services/providers/holder_failures.h"

using namespace brenk;

namespace kestrova {

namespace {
constexpr int kPaginatedPropertiesProviderPageSize = 20;
}

PaginationState PaginationState::forPage(int page, qint64 kept, bool hasMore, int pageSize) {
  PaginationState state;
  state.currentPage = page;
  state.pageSize = pageSize;
  state.hasMore = hasMore;
  // Pages before this one count as full: page 1 with 20 kept and more to come gives 1 * 20 + 20 +
  // 1 = 41, and page 2 with 5 kept as the last gives 45. The product is taken in qint64 so that a
  // high page number cannot overflow int.
  state.totalItems = qint64(page) * pageSize + kept + (hasMore ? 1 : 0);
  return state;
}

PaginatedPropertiesResult PaginatedPropertiesResult::copyWith(bool loading) const {
  PaginatedPropertiesResult copy = *this;
  copy.isLoading = loading;
  return copy;
}

QCoro::Task<PaginatedPropertiesResult> PaginatedPropertiesNotifier::build(Ref& ref) {
  // The session is read here so that the holder belongs to the user.
  (void)ref.read(authControllerProvider);
  QCoro::Task<PaginatedPropertiesResult> first = loadPage(0);
  const PaginatedPropertiesResult result = co_await std::move(first);
  co_return PaginatedPropertiesResult(result);
}

QCoro::Task<PaginatedPropertiesResult> PaginatedPropertiesNotifier::loadPage(int page) {
  // Taken before the first wait; after it the coroutine works on locals and touches no member of
  // the notifier.
  ProviderContainer* holders = &container();
  const auto session = holders->read(authControllerProvider);
  const std::shared_ptr<User> user = session.valueOrNull() ? *session.valueOrNull() : nullptr;
  if (!user) co_return PaginatedPropertiesResult::empty();
  std::exception_ptr failure;
  PaginatedPropertiesResult result;
  try {
    logInfo(QStringLiteral("🔍 Loading paginated properties for user: %1, page: %2")
                .arg(user->email.value_or(QString()))
                .arg(page));
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientProvider);
    const PropertiesApi api(http);
    // Page 2 asks for 21 roles from offset 40: the offset steps by 20, so the extra role is
    // fetched again as the first of the next page.
    const QList<UserRole> roles = co_await api.listCurrentUserPropertyRoles(
        kPaginatedPropertiesProviderPageSize + 1, qint64(page) * kPaginatedPropertiesProviderPageSize);
    QList<std::shared_ptr<Property>> found;
    for (const UserRole& role : roles) {
      if (role.property) found.append(role.property);
    }
    logInfo(QStringLiteral("📊 Fetched %1 properties (requested %2)")
                .arg(found.size())
                .arg(kPaginatedPropertiesProviderPageSize + 1));
    const bool hasMore = found.size() > kPaginatedPropertiesProviderPageSize;
    // The 21st property only proves that a further page exists: with 21 found 20 are kept, with
    // exactly 20 hasMore stays false.
    if (hasMore) found = found.mid(0, kPaginatedPropertiesProviderPageSize);
    logInfo(QStringLiteral("✅ Has more: %1, returning %2 properties")
                .arg(hasMore ? QStringLiteral("true") : QStringLiteral("false"))
                .arg(found.size()));
    result.properties = found;
    result.pagination = PaginationState::forPage(page, found.size(), hasMore, kPaginatedPropertiesProviderPageSize);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("❌ Error loading paginated properties: ") + errorText(failure));
    throw reportedFailure(failure, QStringLiteral("Failed to load properties: "), QStringLiteral("PROPERTY_LOAD_ERROR"),
                          QStringLiteral("Property operation failed"));
  }
  co_return PaginatedPropertiesResult(result);
}

QCoro::Task<> PaginatedPropertiesNotifier::loadNextPage() {
  QCoro::Task<> change = changePage(+1);
  co_await std::move(change);
}

QCoro::Task<> PaginatedPropertiesNotifier::loadPreviousPage() {
  QCoro::Task<> change = changePage(-1);
  co_await std::move(change);
}

QCoro::Task<> PaginatedPropertiesNotifier::changePage(int delta) {
  QPointer<PaginatedPropertiesNotifier> self(this);
  const AsyncValue<PaginatedPropertiesResult> now = state();
  if (now.isLoading() || now.hasError() || !now.hasValue()) co_return;
  const PaginatedPropertiesResult current = *now.valueOrNull();
  // A page change under way leaves the state as data with isLoading set, which the check above
  // does not catch; without this line a second call would fetch the same page again.
  if (current.isLoading) co_return;
  if (delta > 0 && !current.pagination.hasMore) co_return;
  if (delta < 0 && current.pagination.currentPage <= 0) co_return;
  setState(AsyncValue<PaginatedPropertiesResult>::data(current.copyWith(true)));
  const quint64 load = ++latestLoad_;
  std::exception_ptr failure;
  std::optional<PaginatedPropertiesResult> next;
  try {
    QCoro::Task<PaginatedPropertiesResult> loading = loadPage(current.pagination.currentPage + delta);
    next.emplace(co_await std::move(loading));
  } catch (...) {
    failure = std::current_exception();
  }
  // A reload started meanwhile answers for the list; this page is no longer wanted.
  if (!self || self->latestLoad_ != load) co_return;
  if (failure) {
    // The old page comes back with isLoading cleared, since a flag left set would turn away
    // further page changes until a refresh. The caller then gets the error.
    setState(AsyncValue<PaginatedPropertiesResult>::data(current.copyWith(false)));
    std::rethrow_exception(failure);
  }
  setState(AsyncValue<PaginatedPropertiesResult>::data(*next));
}

QCoro::Task<> PaginatedPropertiesNotifier::refresh() {
  QPointer<PaginatedPropertiesNotifier> self(this);
  // The loading state also stops changePage at its first check, so no page change starts while the
  // reload runs.
  setState(AsyncValue<PaginatedPropertiesResult>::loading());
  const quint64 load = ++latestLoad_;
  std::exception_ptr failure;
  std::optional<PaginatedPropertiesResult> first;
  try {
    QCoro::Task<PaginatedPropertiesResult> loading = loadPage(0);
    first.emplace(co_await std::move(loading));
  } catch (...) {
    failure = std::current_exception();
  }
  // Only the latest reload sets the list: an older one can answer last with older content.
  if (!self || self->latestLoad_ != load) co_return;
  // A failure becomes the error state instead of an exception, and changePage does nothing until a
  // later load succeeds.
  setState(failure ? AsyncValue<PaginatedPropertiesResult>::error(failure)
                   : AsyncValue<PaginatedPropertiesResult>::data(*first));
}

const ControllerProvider<PaginatedPropertiesNotifier> paginatedPropertiesProvider(
    QStringLiteral("paginatedPropertiesProvider"), [] { return std::make_unique<PaginatedPropertiesNotifier>(); });

}  // namespace kestrova
