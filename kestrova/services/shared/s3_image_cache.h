#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <list>
#include <optional>

namespace brenk {
class S3Object;
}

namespace kestrova {

// The memory cache of image bytes in front of the stored-object byte loading: insertion-ordered,
// at most `maxEntries` entries and `maxBytes` bytes in all. Eviction is first in, first out by
// insertion order; a lookup does not change an entry's place. One shared cache serves every
// image view of the signed-in session (`shared()`, emptied when the user signs out or another
// signs in: brenk::addUserDataCache); separate instances exist for tests.
class S3ImageCache {
 public:
  static constexpr int kMaxEntries = 50;
  static constexpr qint64 kMaxBytes = 200LL * 1024 * 1024;

  explicit S3ImageCache(int maxEntries = kMaxEntries, qint64 maxBytes = kMaxBytes);

  static S3ImageCache& shared();

  // bucket + "_" + key + "_" + id
  static QString cacheKey(const brenk::S3Object& object);

  std::optional<QByteArray> get(const QString& key) const;
  // With `maxEntries` entries or more, first removes the oldest (count − max + 1); then removes
  // the oldest until the new bytes fit the byte budget; then stores the bytes. A key already
  // present keeps its place and takes the new bytes. Bytes larger than the whole budget are not
  // kept (after the count eviction).
  void put(const QString& key, const QByteArray& bytes);
  // The object's own entry and every entry whose key starts with bucket + "_" + key + "_".
  void clearForS3Object(const brenk::S3Object& object);
  // Every entry whose key starts with bucket + "_" + path.
  void clearForPath(const QString& bucket, const QString& path);

  // One entry, by its key (a view that moves to another image drops the previous one's).
  void remove(const QString& key);
  // Every entry.
  void clear();
  // Raised by each clear: bytes whose load began before it are not kept (`putIfSince`).
  quint64 generation() const { return generation_; }
  // `put`, unless the cache was cleared since `began` (a load of the previous session).
  void putIfSince(quint64 began, const QString& key, const QByteArray& bytes);

  int size() const { return static_cast<int>(order_.size()); }
  qint64 totalBytes() const { return totalBytes_; }
  // The keys, oldest first.
  QStringList keys() const;

 private:
  struct Entry {
    std::list<QString>::iterator place;
    QByteArray bytes;
  };
  void removeOldest();
  void removeWithPrefix(const QString& prefix);

  int maxEntries_;
  qint64 maxBytes_;
  std::list<QString> order_;
  QHash<QString, Entry> entries_;
  qint64 totalBytes_ = 0;
  quint64 generation_ = 0;
};

}  // namespace kestrova
