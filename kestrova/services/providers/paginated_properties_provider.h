#pragma once

#include <QCoroTask>
#include <QList>
#include <memory>

#include "brenk_common/models/property.h"
#include "brenk_common/providers/providers.h"

namespace kestrova {

// Where a page of a paged list stands.
struct PaginationState {
  int currentPage = 0;  // from 0
  int pageSize = 20;
  bool hasMore = true;
  qint64 totalItems = 0;  // entries up to and including this page, + 1 when a further page exists

  // The page of `kept` entries at `page`: hasMore when one more than a page was found.
  static PaginationState forPage(int page, qint64 kept, bool hasMore, int pageSize = 20);
};

struct PaginatedPropertiesResult {
  QList<std::shared_ptr<brenk::Property>> properties;
  PaginationState pagination;
  bool isLoading = false;

  PaginatedPropertiesResult copyWith(bool loading) const;
  // No properties, the default page, not loading.
  static PaginatedPropertiesResult empty() { return {}; }
};

// The user's properties 20 at a time; each request asks for 21 to learn whether a further page
// exists. Failures are ApiError "Failed to load properties: ..." (PROPERTY_LOAD_ERROR).
class PaginatedPropertiesNotifier : public brenk::AsyncController<PaginatedPropertiesResult> {
 public:
  QCoro::Task<PaginatedPropertiesResult> build(brenk::Ref& ref) override;
  // Nothing unless there is a further page and no page is being fetched. A failure keeps the
  // page on show and reaches the caller.
  QCoro::Task<> loadNextPage();
  QCoro::Task<> loadPreviousPage();
  // Page 0 again through loading; never raises.
  QCoro::Task<> refresh();

 private:
  QCoro::Task<> changePage(int delta);
  QCoro::Task<PaginatedPropertiesResult> loadPage(int page);

  quint64 latestLoad_ = 0;  // the last reload or page change started
};

extern const brenk::ControllerProvider<PaginatedPropertiesNotifier> paginatedPropertiesProvider;

}  // namespace kestrova
