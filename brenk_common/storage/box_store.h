#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

struct sqlite3;

namespace brenk {

class BoxStore;

// One named box of the local box store: text keys to byte values, one SQLite table. Keys stay
// in memory; a lazy box reads each value from disk when asked, a loaded box keeps the values
// in memory too. Failures raise brenk::Error; a write that raised changed nothing.
class Box {
 public:
  const QString& name() const { return name_; }
  bool lazy() const { return lazy_; }

  // Keys in ascending order of UTF-16 code units.
  QStringList keys() const;
  // The first key in that order, or none.
  std::optional<QString> firstKey() const;
  int count() const { return static_cast<int>(keys_.size()); }
  bool contains(const QString& key) const { return keys_.count(key) > 0; }

  std::optional<QByteArray> get(const QString& key) const;
  void put(const QString& key, const QByteArray& value);
  void remove(const QString& key);

  // Integer values, written as decimal text.
  std::optional<qint64> getInt(const QString& key) const;
  void putInt(const QString& key, qint64 value) { put(key, QByteArray::number(value)); }

 private:
  friend class BoxStore;
  Box(BoxStore* store, QString name, bool lazy);
  void load();
  QByteArray table() const;

  BoxStore* store_;
  QString name_;
  bool lazy_;
  // Ordered by QString's operator< (UTF-16 code units); the mapped value is used by loaded boxes.
  std::map<QString, QByteArray> keys_;
};

// The device's local box store: one SQLite file ("boxes.sqlite3", owner-only) in an owner-only
// folder. Boxes stay open for the run. Used on the UI thread only.
class BoxStore {
 public:
  // Opens (creating) the store in `folder`; raises brenk::Error when it cannot.
  explicit BoxStore(const QString& folder);
  ~BoxStore();
  BoxStore(const BoxStore&) = delete;
  BoxStore& operator=(const BoxStore&) = delete;

  const QString& folder() const { return folder_; }
  // The box of that name, opened on first use; the same object afterwards.
  Box& openBox(const QString& name, bool lazy = false);

  // The per-user data folder's "boxes", or when it cannot be used the per-user cache folder's
  // "boxes"; raises brenk::Error when neither opens.
  static std::shared_ptr<BoxStore> openDefault();
  // The store of the run (set by start-up, and by tests); none before.
  static void setShared(std::shared_ptr<BoxStore> store);
  static std::shared_ptr<BoxStore> shared();

 private:
  friend class Box;
  sqlite3* db() const { return db_; }

  QString folder_;
  sqlite3* db_ = nullptr;
  QHash<QString, std::shared_ptr<Box>> boxes_;
};

}  // namespace brenk
