/*
 * Reads a product list page by page into one list, suspending while each page loads. The service
 * is held by reference and must outlive the task.
 */
#include "kestrova/services/rate_book/rate_book_export.h"

#include "kestrova/services/api/file_process_service.h"

namespace kestrova::rate_book {

QCoro::Task<QList<brenk::Product>> collectEveryProduct(const FileProcessService& service, QString scope) {
  QList<brenk::Product> all;
  qint64 offset = 0;
  while (true) {
    QCoro::Task<UserProductsPage> loading = service.getUserProducts(offset, scope, true, QStringLiteral("name"));
    const UserProductsPage page = co_await std::move(loading);
    for (const brenk::Json& json : page.products) all.append(brenk::Product::fromJson(json));
    // Advances by the requested page size, not by the number received: the requests start at 0,
    // 50, 100. The empty-page test below ends the loop if the reported total is never reached.
    offset += FileProcessService::kPageSize;
    if (all.size() >= page.total || page.products.isEmpty()) break;
  }
  co_return all;
}

}  // namespace kestrova::rate_book
