/*
 * Stores named boxes of key-value pairs as tables of one SQLite file and mirrors them in memory.
 * BoxStore opens the file and owns the connection; openBox creates a Box, lets it load its keys,
 * and keeps it for later calls. Reads are answered from the box's map, with a lazy box fetching
 * the value by a query. Writes go to the table first and then to the map. A Box holds a plain
 * pointer to its store, so it must not be used once the store is gone.
 */
#include "brenk_common/storage/box_store.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "brenk_common/error/errors.h"

namespace brenk {

namespace {

std::shared_ptr<BoxStore>& sharedSlotBoxStore() {
  static std::shared_ptr<BoxStore> store;
  return store;
}

// One prepared statement, finalized when it leaves scope, also when a later call throws. If
// preparing fails the destructor does not run, but SQLite then leaves the handle null, so nothing
// leaks.
class Statement {
 public:
  Statement(sqlite3* db, const QByteArray& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt_, nullptr) != SQLITE_OK) fail();
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  void bindText(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is gone when this
    // method returns.
    if (sqlite3_bind_text(stmt_, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT) != SQLITE_OK) fail();
  }
  void bindBlob(int index, const QByteArray& bytes) {
    // An empty value is stored as an empty blob, not as null.
    static const char empty = 0;
    const void* data = bytes.isEmpty() ? static_cast<const void*>(&empty) : bytes.constData();
    if (sqlite3_bind_blob(stmt_, index, data, bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK) fail();
  }
  // True means a row is ready to read, false that the statement has finished. An insert or delete
  // does its whole work in one call and gives false.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail();
    return false;
  }
  QString text(int column) const {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                             sqlite3_column_bytes(stmt_, column));
  }
  QByteArray blob(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    // SQLite returns a null pointer for a zero-length blob, so an empty value comes back as an
    // empty array.
    return data ? QByteArray(static_cast<const char*>(data), size) : QByteArray();
  }

 private:
  [[noreturn]] void fail() { throw Error(QStringLiteral("Box store: ") + QString::fromUtf8(sqlite3_errmsg(db_))); }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void makeOwnerOnlyFolder(const QString& folder) {
  QDir dir(folder);
  if (!dir.mkpath(QStringLiteral("."))) throw Error(QStringLiteral("Box store: cannot create ") + folder);
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

// ---- Box

Box::Box(BoxStore* store, QString name, bool lazy) : store_(store), name_(std::move(name)), lazy_(lazy) {}

// The check is in load(), which openBox runs before it hands the box out. A box named "drafts"
// lives in the table "box_drafts".
QByteArray Box::table() const {
  // Box names are the program's own words; anything else is refused before it reaches SQL.
  return "\"box_" + name_.toUtf8() + "\"";
}

void Box::load() {
  for (QChar c : name_) {
    // The limit of 128 is needed because isLetterOrNumber also accepts letters such as "é".
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_')) {
      throw ArgumentError(QStringLiteral("Box name must be letters, digits and '_': ") + name_);
    }
  }
  Statement create(store_->db(), "CREATE TABLE IF NOT EXISTS " + table() + " (key TEXT PRIMARY KEY, value BLOB NOT NULL)");
  create.step();
  // The lazy query has no column 1, so the loop reads a blob only for a loaded box.
  Statement select(store_->db(), lazy_ ? "SELECT key FROM " + table() : "SELECT key, value FROM " + table());
  while (select.step()) keys_[select.text(0)] = lazy_ ? QByteArray() : select.blob(1);
}

QStringList Box::keys() const {
  QStringList out;
  out.reserve(static_cast<int>(keys_.size()));
  for (const auto& entry : keys_) out.append(entry.first);
  return out;
}

std::optional<QString> Box::firstKey() const {
  if (keys_.empty()) return std::nullopt;
  return keys_.begin()->first;
}

// The map decides whether a key exists, so a missing key costs no query even in a lazy box.
std::optional<QByteArray> Box::get(const QString& key) const {
  auto it = keys_.find(key);
  if (it == keys_.end()) return std::nullopt;
  if (!lazy_) return it->second;
  Statement select(store_->db(), "SELECT value FROM " + table() + " WHERE key = ?1");
  select.bindText(1, key);
  if (!select.step()) return std::nullopt;
  return select.blob(0);
}

void Box::put(const QString& key, const QByteArray& value) {
  Statement upsert(store_->db(), "INSERT OR REPLACE INTO " + table() + " (key, value) VALUES (?1, ?2)");
  upsert.bindText(1, key);
  upsert.bindBlob(2, value);
  upsert.step();
  // Done after the step, so a write that throws leaves the map as it was. A lazy box records just
  // the key, with an empty placeholder.
  keys_[key] = lazy_ ? QByteArray() : value;
}

void Box::remove(const QString& key) {
  Statement del(store_->db(), "DELETE FROM " + table() + " WHERE key = ?1");
  del.bindText(1, key);
  del.step();
  keys_.erase(key);
}

std::optional<qint64> Box::getInt(const QString& key) const {
  const auto bytes = get(key);
  if (!bytes) return std::nullopt;
  bool ok = false;
  // The bytes "42" give 42; "4x", an empty value or a number beyond 64 bits gives none, just like
  // a missing key.
  const qint64 value = bytes->toLongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

// ---- BoxStore

BoxStore::BoxStore(const QString& folder) : folder_(folder) {
  makeOwnerOnlyFolder(folder);
  const QString path = QDir(folder).filePath(QStringLiteral("boxes.sqlite3"));
  if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. The message is copied before the
    // close frees it, and the close happens here because a throwing constructor gets no destructor
    // call.
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
    sqlite3_close(db_);
    db_ = nullptr;
    throw Error(QStringLiteral("Box store: cannot open %1: %2").arg(path, message));
  }
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  // With WAL, NORMAL skips the sync at each commit: a power cut may lose the latest writes but
  // does not corrupt the file.
  sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
}

BoxStore::~BoxStore() {
  boxes_.clear();
  if (db_) sqlite3_close(db_);
}

// The lazy flag counts only on the first opening; later calls get the existing box whatever they
// pass.
Box& BoxStore::openBox(const QString& name, bool lazy) {
  if (auto it = boxes_.find(name); it != boxes_.end()) return **it;
  std::shared_ptr<Box> box(new Box(this, name, lazy));
  box->load();
  // Inserted after load(), so a box that failed to load is not kept and the next call tries again.
  boxes_.insert(name, box);
  return *box;
}

std::shared_ptr<BoxStore> BoxStore::openDefault() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  try {
    if (data.isEmpty()) throw Error(QStringLiteral("Box store: no per-user data folder"));
    return std::make_shared<BoxStore>(QDir(data).filePath(QStringLiteral("boxes")));
  } catch (const Error&) {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Without a cache folder the first error is raised again; if the cache store fails to open,
    // its own error reaches the caller.
    if (cache.isEmpty()) throw;
    return std::make_shared<BoxStore>(QDir(cache).filePath(QStringLiteral("boxes")));
  }
}

void BoxStore::setShared(std::shared_ptr<BoxStore> store) { sharedSlotBoxStore() = std::move(store); }

std::shared_ptr<BoxStore> BoxStore::shared() { return sharedSlotBoxStore(); }

}  // namespace brenk
