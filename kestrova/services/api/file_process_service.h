#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

#include "brenk_common/api/api_client.h"

namespace kestrova {

// A file the user picked: its name and either its bytes in memory or a local path.
struct PickedFile {
  QString name;
  std::optional<QByteArray> bytes;
  std::optional<QString> path;
};

// One page of rate-book products (plain JSON objects) and how many match in all.
struct UserProductsPage {
  QList<brenk::Json> products;
  qint64 total = 0;
};

// The rate book: the company's or the user's catalogue of priced products. A scope is
// "company" or "user"; an empty scope is never sent (the service applies its default).
class FileProcessService : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  static constexpr int kPageSize = 50;

  // 50 products from `offset`, sorted by `sortKey`, optionally searched.
  QCoro::Task<UserProductsPage> getUserProducts(qint64 offset, QString scope, bool ascending, QString sortKey,
                                                std::optional<QString> search = std::nullopt) const;
  QCoro::Task<> createUserProduct(brenk::Json product, QString scope) const;
  QCoro::Task<> updateUserProduct(QString productId, brenk::Json product, QString scope) const;
  QCoro::Task<> deleteUserProduct(QString productId, QString scope) const;
  // The number of products deleted.
  QCoro::Task<qint64> deleteAllUserProducts(QString scope) const;
  // The spreadsheet template's bytes, unchanged.
  QCoro::Task<QByteArray> downloadRateBookTemplate() const;
  // Uploads a filled spreadsheet (a fresh part for every attempt); the reply object unchanged.
  // A file with neither bytes nor a path fails with "File bytes not available" before sending.
  QCoro::Task<brenk::Json> uploadRateBook(PickedFile file, QString scope) const;
};

}  // namespace kestrova
