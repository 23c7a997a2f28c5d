/*
 * Pages through, edits and clears the products of a rate book, and moves the book in and out as a
 * spreadsheet. The scope limits what a call touches: product calls send it in the query, the
 * upload sends it as a form field. Product pages are checked for shape but their entries stay
 * plain JSON, so the caller interprets the fields. For an upload the file is brought into memory
 * first, then sent as one multipart part.
 */
#include "kestrova/services/api/file_process_service.h"

#include <QFile>

using namespace brenk;

namespace kestrova {

namespace {
// An empty scope adds no "scope" key at all, so callers can pass theirs on without testing it.
ApiQuery scopeQuery(const QString& scope) { return ApiQuery().addIfNotEmpty(QStringLiteral("scope"), scope); }
}  // namespace

QCoro::Task<UserProductsPage> FileProcessService::getUserProducts(qint64 offset, QString scope, bool ascending,
                                                                  QString sortKey,
                                                                  std::optional<QString> search) const {
  ApiQuery query;
  // The offset counts products: with 50 to a page, the third page starts at 100.
  query.add(QStringLiteral("offset"), QString::number(offset))
      .add(QStringLiteral("limit"), QString::number(kPageSize))
      .add(QStringLiteral("sort_by"), sortKey)
      .add(QStringLiteral("sort_dir"), ascending ? QStringLiteral("asc") : QStringLiteral("desc"))
      .addIfNotEmpty(QStringLiteral("q"), search)
      .addIfNotEmpty(QStringLiteral("scope"), scope);
  const QString address = url({"user-products"}, query);
  const HttpResponse response = co_await get(address, QStringLiteral("getUserProducts"));
  const Json object = reply::object(response, "user products");
  UserProductsPage page;
  // A missing "products" leaves the page empty, but a value of another kind is an error, so a
  // malformed reply is not mistaken for an empty rate book.
  if (const Json* products = json::find(object, "products")) {
    if (!products->is_array()) {
      throw TypeError(QStringLiteral("products: expected a List, got ") + json::kindName(*products));
    }
    // One entry that is not an object fails the whole page; none is skipped silently.
    for (const Json& product : *products) page.products.push_back(json::requireObject(product, "product"));
  }
  // Without a "total" this reads 0 even when the page holds products, so 0 alone does not mean
  // that the page is empty.
  page.total = json::optionalInt(object, "total").value_or(0);
  co_return UserProductsPage(page);
}

QCoro::Task<> FileProcessService::createUserProduct(Json product, QString scope) const {
  const QString address = url({"user-products"}, scopeQuery(scope));
  co_await post(address, std::move(product), QStringLiteral("createUserProduct"));
}

QCoro::Task<> FileProcessService::updateUserProduct(QString productId, Json product, QString scope) const {
  const QString address = url({"user-products", PathId(productId, "product id")}, scopeQuery(scope));
  co_await put(address, std::move(product), QStringLiteral("updateUserProduct"));
}

QCoro::Task<> FileProcessService::deleteUserProduct(QString productId, QString scope) const {
  const QString address = url({"user-products", PathId(productId, "product id")}, scopeQuery(scope));
  co_await del(address, QStringLiteral("deleteUserProduct"));
}

QCoro::Task<qint64> FileProcessService::deleteAllUserProducts(QString scope) const {
  const QString address = url({"user-products"}, scopeQuery(scope));
  // The address carries no product id, so the body states that the whole scope is meant.
  const Json body = {{"all", true}};
  const HttpResponse response = co_await del(address, QStringLiteral("deleteAllUserProducts"), body);
  // A reply without "deleted" also gives 0, so 0 does not prove that nothing was removed.
  co_return json::optionalInt(reply::object(response, "deleted products"), "deleted").value_or(0);
}

QCoro::Task<QByteArray> FileProcessService::downloadRateBookTemplate() const {
  const QString address = url({"file", "rate-book-template"});
  const HttpResponse response = co_await get(address, QStringLiteral("downloadRateBookTemplate"));
  co_return QByteArray(response.bodyBytes);
}

QCoro::Task<Json> FileProcessService::uploadRateBook(PickedFile file, QString scope) const {
  const QString address = url({"file", "rate-book-parser"});
  QByteArray bytes;
  // Bytes in memory win over a path when both are set. An empty but present byte array counts as
  // given, so the path is then not tried.
  if (file.bytes) {
    bytes = *file.bytes;
  } else if (file.path && !file.path->isEmpty()) {
    // The file is read in full here and closed at the end of this block, before the upload starts;
    // later attempts do not open it again.
    QFile local(*file.path);
    if (!local.open(QIODevice::ReadOnly)) {
      throw Error(QStringLiteral("Cannot read %1: %2").arg(*file.path, local.errorString()));
    }
    bytes = local.readAll();
  } else {
    throw Error(QStringLiteral("File bytes not available"));
  }
  QMap<QString, QString> fields;
  if (!scope.isEmpty()) fields.insert(QStringLiteral("scope"), scope);
  const QString fileName = file.name;
  // The parts are made again for every attempt. A named local: a closure built inside the
  // awaited expression would be destroyed twice.
  MultipartPartsFunction parts = [bytes, fileName]() {
    // The closure owns its copies of the bytes and the name, so it can be called again for a later
    // attempt. Both Qt types share their data on copying, so capturing does not duplicate the
    // file's content.
    std::vector<MultipartFilePart> out;
    MultipartFilePart part;
    part.fieldName = QStringLiteral("file");
    part.fileName = fileName;
    part.contentType = QStringLiteral("application/octet-stream");
    part.bytes = bytes;
    out.push_back(std::move(part));
    return out;
  };
  QCoro::Task<HttpResponse> upload = multipartPost(address, fields, std::move(parts));
  const HttpResponse response = co_await std::move(upload);
  co_return reply::object(response, "rate book upload");
}

}  // namespace kestrova
