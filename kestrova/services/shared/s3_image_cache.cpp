/*
 * Stores image bytes under string keys within a count limit and a byte budget. order_ lists the
 * keys by insertion, entries_ maps each key to its bytes and its place in that list, and
 * totalBytes_ is the sum of the sizes; all three must change together. Evictions and prefix
 * removals go through remove for that reason. A loader reads generation() before it starts and
 * hands the value to putIfSince with the bytes.
 */
#include "kestrova/services/shared/s3_image_cache.h"

#include "brenk_common/models/s3_object.h"
#include "brenk_common/providers/user_data_caches.h"

namespace kestrova {

S3ImageCache::S3ImageCache(int maxEntries, qint64 maxBytes) : maxEntries_(maxEntries), maxBytes_(maxBytes) {}

S3ImageCache& S3ImageCache::shared() {
  static S3ImageCache cache;
  // A static initialiser runs once, so the callback is registered a single time however often
  // shared() is called.
  [[maybe_unused]] static const bool joined = (brenk::addUserDataCache([] { cache.clear(); }), true);
  return cache;
}

QString S3ImageCache::cacheKey(const brenk::S3Object& object) {
  return object.bucket + QLatin1Char('_') + object.key + QLatin1Char('_') + object.id;
}

std::optional<QByteArray> S3ImageCache::get(const QString& key) const {
  const auto it = entries_.constFind(key);
  if (it == entries_.constEnd()) return std::nullopt;
  return it->bytes;
}

void S3ImageCache::put(const QString& key, const QByteArray& bytes) {
  // With 50 of 50 entries the excess is 1, leaving 49. This may evict the very key being stored,
  // so that key is looked up only afterwards.
  if (size() >= maxEntries_) {
    const int excess = size() - maxEntries_ + 1;
    for (int i = 0; i < excess; ++i) removeOldest();
  }
  const auto existing = entries_.find(key);
  const qint64 previous = existing == entries_.end() ? 0 : existing->bytes.size();
  if (bytes.size() > maxBytes_) {
    // The old bytes go too, so get does not return an outdated image for this key.
    remove(key);
    return;
  }
  // Room for the new bytes; the key's own old bytes are replaced, so they count as freed.
  while (totalBytes_ - previous + bytes.size() > maxBytes_ && !order_.empty()) {
    if (order_.front() == key) {
      // The entry being replaced is the oldest: skipping it would loop, and it is replaced anyway.
      if (order_.size() == 1) break;
      // At least two entries remain here, so a second one exists to evict.
      const QString next = *std::next(order_.begin());
      remove(next);
      continue;
    }
    removeOldest();
  }
  // Looked up afresh, because the removals above may have invalidated the earlier iterator.
  const auto it = entries_.find(key);
  if (it != entries_.end()) {
    totalBytes_ += bytes.size() - it->bytes.size();
    it->bytes = bytes;
    return;
  }
  order_.push_back(key);
  // The key was just appended, so the last list node is its own; list iterators stay valid while
  // other nodes are erased.
  entries_.insert(key, Entry{std::prev(order_.end()), bytes});
  totalBytes_ += bytes.size();
}

void S3ImageCache::clearForS3Object(const brenk::S3Object& object) {
  remove(cacheKey(object));
  removeWithPrefix(object.bucket + QLatin1Char('_') + object.key + QLatin1Char('_'));
}

void S3ImageCache::clearForPath(const QString& bucket, const QString& path) {
  removeWithPrefix(bucket + QLatin1Char('_') + path);
}

QStringList S3ImageCache::keys() const { return QStringList(order_.begin(), order_.end()); }

void S3ImageCache::removeOldest() {
  if (order_.empty()) return;
  remove(order_.front());
}

void S3ImageCache::remove(const QString& key) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return;
  totalBytes_ -= it->bytes.size();
  // key may refer to this very node, as when removeOldest calls, so it must not be read after this
  // erase.
  order_.erase(it->place);
  entries_.erase(it);
}

void S3ImageCache::clear() {
  order_.clear();
  entries_.clear();
  totalBytes_ = 0;
  ++generation_;
}

void S3ImageCache::putIfSince(quint64 began, const QString& key, const QByteArray& bytes) {
  if (generation_ == began) put(key, bytes);
}

void S3ImageCache::removeWithPrefix(const QString& prefix) {
  for (auto it = order_.begin(); it != order_.end();) {
    // Copied, and the iterator moved on, before remove destroys the node.
    const QString key = *it;
    ++it;
    if (key.startsWith(prefix)) remove(key);
  }
}

}  // namespace kestrova
