#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace brenk {

class Box;
class BoxStore;

// The on-disk cache of downloaded stored-object bytes: box "s3_file_cache" (bytes, read from
// disk on demand) and box "s3_file_cache_meta" (the byte count of each entry), at most
// 500 MiB after a store unless one entry alone is larger. Room is made by removing the entries
// whose keys sort first. Off until `init` opened both boxes: reads find nothing, stores do
// nothing. Used on the UI thread only.
class FileCacheService {
 public:
  static constexpr qint64 kDefaultMaxBytes = 524288000;  // 500 MiB
  static constexpr const char* kBytesBox = "s3_file_cache";
  static constexpr const char* kSizesBox = "s3_file_cache_meta";

  // Opens both boxes in `store` (the shared box store when none is given) and computes the
  // running total. Byte entries without a recorded size (a run that ended between the two
  // writes of a store) and sizes without bytes are dropped first. Raises when a box cannot be
  // opened; the cache then stays off.
  static QCoro::Task<> init(std::shared_ptr<BoxStore> store = {}, qint64 maxBytes = kDefaultMaxBytes);
  // Stores the bytes under the key, evicting as needed; every failure is swallowed.
  static QCoro::Task<> put(QString key, QByteArray bytes);
  // The cached bytes, or none (absent, cache off, or any failure).
  static QCoro::Task<std::optional<QByteArray>> get(QString key);

  // The cache key of a stored object as one signer of storage requests read it: the signer
  // and the bucket (each percent-encoded, so neither can run into the next part), then the key,
  // joined by "/". Entries are kept per signer: the bytes one user's rights fetched never answer
  // another user of the same device, whose own rights the storage has not checked.
  static QString cacheKey(const QString& signer, const QString& bucket, const QString& key);

  static int count();
  static qint64 totalBytes();
  static qint64 maxBytes();
  static bool isInitialized();

  // Turns the cache off and forgets its boxes (tests).
  static void reset();
};

}  // namespace brenk
