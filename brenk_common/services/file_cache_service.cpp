/*
 * Keeps one process-wide state with two parallel boxes, one for the bytes and one for their sizes,
 * and a running total of the sizes. init brings the boxes into agreement and turns the cache on;
 * put makes room before it writes and updates the total, while get only reads and leaves the
 * eviction order as it is.
 */
#include "brenk_common/services/file_cache_service.h"

#include <QUrl>

#include "brenk_common/error/errors.h"
#include "brenk_common/storage/box_store.h"

namespace brenk {

namespace {

struct CacheState {
  std::shared_ptr<BoxStore> store;
  Box* bytes = nullptr;
  Box* sizes = nullptr;
  qint64 total = 0;
  qint64 maxBytes = FileCacheService::kDefaultMaxBytes;
  bool on() const { return bytes && sizes; }
};

CacheState& state() {
  static CacheState s;
  return s;
}

}  // namespace

QCoro::Task<> FileCacheService::init(std::shared_ptr<BoxStore> store, qint64 maxBytes) {
  reset();
  CacheState& s = state();
  s.maxBytes = maxBytes;
  if (!store) store = BoxStore::shared();
  if (!store) throw StateError(QStringLiteral("The box store is not open"));
  Box& bytes = store->openBox(QString::fromLatin1(kBytesBox), true);
  Box& sizes = store->openBox(QString::fromLatin1(kSizesBox), false);
  for (const QString& key : bytes.keys()) {
    if (!sizes.contains(key)) bytes.remove(key);
  }
  qint64 total = 0;
  for (const QString& key : sizes.keys()) {
    if (!bytes.contains(key)) {
      sizes.remove(key);
      continue;
    }
    total += sizes.getInt(key).value_or(0);
  }
  // Set only once both boxes are open and matched, so an exception above leaves the cache off, as
  // reset put it.
  s.store = std::move(store);
  s.bytes = &bytes;
  s.sizes = &sizes;
  s.total = total;
  co_return;
}

QCoro::Task<> FileCacheService::put(QString key, QByteArray bytes) {
  CacheState& s = state();
  if (!s.on()) co_return;
  try {
    const qint64 size = bytes.size();
    bool replacedCounted = false;
    // An entry being replaced leaves the total first, and the flag keeps it from being subtracted
    // twice when eviction reaches it. Limit 100 with a = 60 and b = 30: storing 80 under a drops
    // the total to 30, evicts a without a second subtraction, then b, and ends at 80.
    if (auto old = s.sizes->getInt(key)) {
      s.total -= *old;
      replacedCounted = true;
    }
    // Stops at an empty box too, so an entry larger than the limit is still stored, alone.
    while (s.total + size > s.maxBytes && s.sizes->count() > 0) {
      const QString victim = *s.sizes->firstKey();
      const qint64 victimSize = s.sizes->getInt(victim).value_or(0);
      s.bytes->remove(victim);
      s.sizes->remove(victim);
      if (victim == key && replacedCounted) {
        replacedCounted = false;  // already left the total
      } else {
        s.total -= victimSize;
      }
    }
    s.bytes->put(key, bytes);
    s.sizes->putInt(key, size);
    s.total += size;
  } catch (...) {
    // A failed store leaves the cache as far as it got.
  }
}

QCoro::Task<std::optional<QByteArray>> FileCacheService::get(QString key) {
  CacheState& s = state();
  if (!s.on()) co_return std::nullopt;
  try {
    std::optional<QByteArray> bytes = s.bytes->get(key);
    co_return bytes;
  } catch (...) {
    co_return std::nullopt;
  }
}

QString FileCacheService::cacheKey(const QString& signer, const QString& bucket, const QString& key) {
  // Signer "a/b", bucket "c" and key "d/e" give "a%2Fb/c/d/e"; the key comes last, so its slashes
  // need no encoding.
  return QString::fromLatin1(QUrl::toPercentEncoding(signer)) + QLatin1Char('/') +
         QString::fromLatin1(QUrl::toPercentEncoding(bucket)) + QLatin1Char('/') + key;
}

int FileCacheService::count() { return state().on() ? state().sizes->count() : 0; }

qint64 FileCacheService::totalBytes() { return state().on() ? state().total : 0; }

qint64 FileCacheService::maxBytes() { return state().maxBytes; }

bool FileCacheService::isInitialized() { return state().on(); }

void FileCacheService::reset() {
  CacheState& s = state();
  s.bytes = nullptr;
  s.sizes = nullptr;
  s.store.reset();
  s.total = 0;
  s.maxBytes = kDefaultMaxBytes;
}

}  // namespace brenk
