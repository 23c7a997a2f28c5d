#include "kestrova/services/rate_book/rate_book_export.h"

#include <deque>
#include <exception>

#include "kestrova/services/api/file_process_service.h"

namespace kestrova::rate_book {

namespace {

// As many requests as the client keeps connections to one host.
constexpr qint64 kExportPagesInFlight = 6;

// The pages of the export still being read, asked for in offset order; each is awaited in that
// order. Requests run while they wait, so those after the first overlap the ones before.
class ExportPagesInFlight {
 public:
  ExportPagesInFlight(const FileProcessService& service, QString scope) : service_(service), scope_(std::move(scope)) {}

  void ask(qint64 offset) { pages_.push_back(service_.getUserProducts(offset, scope_, true, QStringLiteral("name"))); }
  bool isEmpty() const { return pages_.empty(); }
  qint64 size() const { return static_cast<qint64>(pages_.size()); }
  QCoro::Task<UserProductsPage> takeFirst() {
    QCoro::Task<UserProductsPage> first = std::move(pages_.front());
    pages_.pop_front();
    return first;
  }
  // Lets every page still being read end, whatever its outcome: its request refers to the
  // service, which the caller may release once the collection is over.
  QCoro::Task<> drain() {
    while (!pages_.empty()) {
      QCoro::Task<UserProductsPage> page = takeFirst();
      try {
        co_await std::move(page);
      } catch (...) {  // NOLINT(bugprone-empty-catch): the page is not wanted any more
      }
    }
  }

 private:
  const FileProcessService& service_;
  QString scope_;
  std::deque<QCoro::Task<UserProductsPage>> pages_;
};

}  // namespace

QCoro::Task<QList<brenk::Product>> collectEveryProduct(const FileProcessService& service, QString scope) {
  QList<brenk::Product> all;
  ExportPagesInFlight inFlight(service, scope);
  qint64 nextOffset = 0;
  std::exception_ptr failure;
  try {
    inFlight.ask(nextOffset);
    nextOffset += FileProcessService::kPageSize;
    while (!inFlight.isEmpty()) {
      QCoro::Task<UserProductsPage> reading = inFlight.takeFirst();
      const UserProductsPage page = co_await std::move(reading);
      for (const brenk::Json& json : page.products) all.append(brenk::Product::fromJson(json));
      if (all.size() >= page.total || page.products.isEmpty()) break;
      // The next page is asked for if it is not yet, and with it the pages the latest total still
      // calls for, a few at a time.
      const qint64 lastOffset = (page.total - 1) / FileProcessService::kPageSize * FileProcessService::kPageSize;
      while (inFlight.size() < kExportPagesInFlight && (nextOffset <= lastOffset || inFlight.isEmpty())) {
        inFlight.ask(nextOffset);
        nextOffset += FileProcessService::kPageSize;
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Pages asked for beyond the one that ended the collection are read to their end and dropped.
  co_await inFlight.drain();
  if (failure) std::rethrow_exception(failure);
  co_return all;
}

}  // namespace kestrova::rate_book
