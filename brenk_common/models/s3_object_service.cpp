// The stored-object record's service operations and byte loading.
#include <QUrl>

#include "brenk_common/api/path_segment.h"
#include "brenk_common/providers/record_client.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/platform/cognito/shared_operation.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/services/file_cache_service.h"

namespace brenk {

namespace detail {
// Held through a shared_ptr by the record and by a running load, so the load can still store its
// bytes after the record is gone. Only non-empty bytes are ever put in data.
struct S3BinaryState {
  std::optional<QByteArray> data;
  SharedOperation<QByteArray> pending;
};
}  // namespace detail

namespace {

// An answer that is not a JSON object raises TypeError here, before fromJson applies its own
// checks to id, key and bucket.
S3Object recordOf(const HttpResponse& response) {
  const std::optional<Json> body = response.json();
  if (!body || !body->is_object()) {
    throw TypeError(QStringLiteral("Expected a stored-object record (a JSON object) in the response"));
  }
  return S3Object::fromJson(*body);
}

// The parameters are taken by value because the coroutine suspends several times; references to a
// record's members could dangle by the time it resumes.
QCoro::Task<QByteArray> loadBinary(std::shared_ptr<detail::S3BinaryState> state, QString bucket, QString key) {
  std::shared_ptr<S3Client> client = S3Client::shared();
  if (!client) throw StateError(QStringLiteral("The storage client is not configured"));
  // Only what the storage answered this signer is read back.
  const QString signer = co_await client->signerIdentity();
  const QString cacheKey = FileCacheService::cacheKey(signer, bucket, key);
  const std::optional<QByteArray> cached = co_await FileCacheService::get(cacheKey);
  // A cached copy that does not match its content key is fetched again (and replaced).
  if (cached && !cached->isEmpty() && S3Client::matchesContentKey(key, *cached)) {
    state->data = *cached;
    QByteArray bytes = *cached;
    co_return bytes;
  }
  QByteArray bytes = co_await client->getObject(key, bucket);
  if (!bytes.isEmpty()) {
    // The bytes are kept before the suspension in put, so a getBinary call made while the cache is
    // being written already finds them.
    state->data = bytes;
    co_await FileCacheService::put(cacheKey, bytes);
  }
  co_return bytes;
}

}  // namespace

QCoro::Task<S3Object> S3Object::create(Json body) {
  std::shared_ptr<HttpClientWrapper> client = co_await reachRecordClient();
  const QString requestUrl = apiUrl({"s3-objects"});
  const HttpResponse response = co_await client->post(requestUrl, body,
                                                      QStringLiteral("createS3Object"));
  co_return recordOf(response);
}

QCoro::Task<std::optional<S3Object>> S3Object::getByHash(QString fileHash) {
  std::shared_ptr<HttpClientWrapper> client = co_await reachRecordClient();
  try {
    const QString requestUrl = apiUrl({"s3-objects", "by-hash", PathId(fileHash, "The file hash")});
    const HttpResponse response =
        co_await client->get(requestUrl,
                             QStringLiteral("getS3ObjectByHash"), RetryConfig::singleAttempt());
    std::optional<S3Object> found = recordOf(response);
    co_return found;
  } catch (const ApiError& e) {
    // Other service errors go on to the caller, so none means that the service knows no such
    // object and not that the lookup failed.
    if (e.code() == QStringLiteral("HTTP_404")) co_return std::nullopt;
    throw;
  }
}

QCoro::Task<> S3Object::updateMetadata(Json body) {
  std::shared_ptr<HttpClientWrapper> client = co_await reachRecordClient();
  const QString requestUrl = apiUrl({"s3-objects", PathId(id, "The stored object id")});
  const HttpResponse response = co_await client->patch(requestUrl,
                                                       body, QStringLiteral("updateS3ObjectMetadata"));
  const S3Object updated = recordOf(response);
  // toJson leaves unset fields out and updateFromJson touches only keys that are present, which is
  // how old values survive. If the answer has no "size", a size of 2048 stays; if it has 4096,
  // that replaces it.
  updateFromJson(updated.toJson());
}

// A load that is still running does not count until it has stored its bytes.
bool S3Object::hasBinary() const {
  return binary_.state && binary_.state->data && !binary_.state->data->isEmpty();
}

QCoro::Task<QByteArray> S3Object::getBinary() {
  // The state is created on first use and then kept, so later calls on this record reach the same
  // pending load.
  if (!binary_.state) binary_.state = std::make_shared<detail::S3BinaryState>();
  std::shared_ptr<detail::S3BinaryState> state = binary_.state;
  if (state->data && !state->data->isEmpty()) {
    QByteArray kept = *state->data;
    co_return kept;
  }
  // Bucket and key are copied before the first suspension, since the record may be destroyed while
  // the load runs.
  const QString bucketName = bucket;
  const QString objectKey = key;
  // The loader and the joined task are named: a lambda or conversion temporary inside a co_await
  // expression is destroyed twice by this compiler.
  std::function<QCoro::Task<QByteArray>()> load = [state, bucketName, objectKey]() {
    // The lambda is not a coroutine itself: it passes its captures by value to loadBinary, so the
    // running load does not depend on the lambda's lifetime.
    return loadBinary(state, bucketName, objectKey);
  };
  QCoro::Task<QByteArray> joined = state->pending.join(std::move(load));
  const QByteArray bytes = co_await std::move(joined);
  co_return QByteArray(bytes);
}

}  // namespace brenk
