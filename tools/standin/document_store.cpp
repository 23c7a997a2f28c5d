#include "tools/standin/document_store.h"
#include "tools/standin/json_reader.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <set>
#include <stdexcept>

namespace standin {

namespace {

std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

// An SQL text literal. The texts that shape a page's statement (the collection and the paths of
// its keys) are written into it rather than bound, so that the statement matches the expressions
// of the page indexes; the values looked for stay bound.
// ", <text at ?first>, <text at ?first+1>, …": `count` result columns, each the text at a JSON path
// bound from parameter `first` on, or '' where the document has no text there.
std::string textColumns(size_t count, int first) {
  std::string columns;
  for (size_t i = 0; i < count; ++i) {
    std::string p = "?";
    p += std::to_string(first + static_cast<int>(i));
    columns += ", CASE WHEN json_type(body, " + p + ") = 'text' THEN json_extract(body, " + p + ") ELSE '' END";
  }
  return columns;
}

// The rows of a statement whose columns are an id, `count` texts and, `withBody`, the stored text.
std::vector<DocumentStore::Texts> textRows(sqlite3_stmt* stmt, size_t count, bool withBody = false) {
  std::vector<DocumentStore::Texts> out;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    DocumentStore::Texts row{columnText(stmt, 0), {}, {}};
    for (size_t i = 0; i < count; ++i) row.texts.push_back(columnText(stmt, static_cast<int>(i + 1)));
    if (withBody) row.body = columnText(stmt, static_cast<int>(count + 1));
    out.push_back(std::move(row));
  }
  return out;
}

std::string sqlText(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  return out + "'";
}

// How many statements a store keeps prepared at most; past that a statement is prepared for its
// call alone.
constexpr std::size_t kMostKeptStatements = 256;

// The references the rights of every request follow, each kept in an index of its own: the
// people on an assessment or a property (their role records), the assessments a person holds a
// role on or is named by, a person's or a company's memberships, and the line items of an
// assessment (a project's issues). Each index holds only the records of its collection.
struct IndexedReference {
  const char* collection;
  const char* key;
  const char* indexName;
};
constexpr IndexedReference kIndexedReferences[] = {
    {"assessment-user-roles", "assessment", "references_role_assessment"},
    {"assessment-user-roles", "user", "references_role_user"},
    {"assessments", "user", "references_assessment_user"},
    {"line-items", "assessment", "references_line_item_assessment"},
    {"property-user-roles", "property", "references_role_property"},
    {"entity-user-roles", "user", "references_membership_user"},
    {"entity-user-roles", "entity", "references_membership_entity"},
};

const IndexedReference* indexedReference(const std::string& collection, const std::string& key) {
  for (const IndexedReference& reference : kIndexedReferences) {
    if (collection == reference.collection && key == reference.key) return &reference;
  }
  return nullptr;
}

// The JSON path of the id a reference holds ($."key".id), or none for a key the path cannot hold.
std::optional<std::string> referencePath(const std::string& key) {
  std::string path = "$.\"";
  for (const char c : key) {
    if (c == '"' || c == '\\' || c == '\0') return std::nullopt;
    path.push_back(c);
  }
  return path + "\".id";
}

// The expression of a reference's id as its index holds it: json_extract(body, '$."key".id').
std::string indexedReferenceId(const IndexedReference& reference) {
  std::string expression = "json_extract(body, '";
  expression += *referencePath(reference.key);
  expression += "')";
  return expression;
}

// The terms that pick the records of `reference` naming the id bound as ?1. The collection and
// the path are the store's own constants, written as the index's expression is, so that SQLite
// reads the matches from the index.
std::string indexedReferenceTerms(const IndexedReference& reference) {
  std::string terms = "collection = '";
  terms += reference.collection;
  terms += "' AND ";
  terms += indexedReferenceId(reference);
  terms += " = ?1 AND json_type(body, '";
  terms += *referencePath(reference.key);
  terms += "') = 'text'";
  return terms;
}

// What reads `columns` of the records of `collection` whose reference at `path` (its id) names
// any of the ids of the JSON array bound as ?1 (each id once), in the order they were made: the
// ids drive a join, so that an indexed reference (written as its index's expression) is read
// from its index; SQLite does not read an IN list of a subquery from an index on an expression.
std::string referenceAnyQuery(const std::string& collection, const std::string& path, const std::string& columns) {
  const std::string p = sqlText(path);
  return "SELECT " + columns + " FROM json_each(?1) AS wanted JOIN documents ON documents.collection = " +
         sqlText(collection) + " AND json_extract(body, " + p + ") = wanted.value AND json_type(body, " + p +
         ") = 'text' ORDER BY documents.seq";
}

// Each id once, in their first order.
std::vector<std::string> distinctIds(const std::vector<std::string>& ids) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const std::string& id : ids) {
    if (seen.insert(id).second) out.push_back(id);
  }
  return out;
}

}  // namespace

// A statement of the store's connection for one call: the kept one of that text when it is free
// (reset and its values unbound when the call is done), otherwise one prepared for the call.
class DocumentStore::Statement {
 public:
  Statement(const DocumentStore& store, const std::string& sql) {
    auto found = store.statements_.find(sql);
    if (found == store.statements_.end() && store.statements_.size() < kMostKeptStatements) {
      sqlite3_stmt* prepared = nullptr;
      if (sqlite3_prepare_v3(store.db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                             &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(store.db_));
      }
      found = store.statements_.emplace(sql, KeptStatement{prepared, false}).first;
    }
    if (found != store.statements_.end() && !found->second.inUse) {
      kept_ = &found->second;
      kept_->inUse = true;
      stmt = kept_->stmt;
      // The sort count is read per call (page() tells a sorted page by it).
      sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_SORT, 1);
      return;
    }
    if (sqlite3_prepare_v2(store.db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(store.db_));
    }
  }
  ~Statement() {
    if (!kept_) {
      sqlite3_finalize(stmt);
      return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    kept_->inUse = false;
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bind(int index, const std::string& text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  sqlite3_stmt* stmt = nullptr;

 private:
  KeptStatement* kept_ = nullptr;
};

DocumentStore::DocumentStore(const std::string& path) {
  const std::string target = path.empty() ? std::string(":memory:") : path;
  if (sqlite3_open_v2(target.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open stand-in database " + target + ": " + message);
  }
  exec("PRAGMA journal_mode=WAL");
  // With a write-ahead log this keeps the database whole through a crash of the process and
  // only gives up the last commits on a crash of the machine; it saves a disk flush per write.
  exec("PRAGMA synchronous=NORMAL");
  exec("CREATE TABLE IF NOT EXISTS documents (collection TEXT NOT NULL, id TEXT NOT NULL, body TEXT NOT NULL, "
       "seq INTEGER NOT NULL, PRIMARY KEY (collection, id))");
  // Every put asks for the highest seq: without an index that reads the whole table.
  exec("CREATE INDEX IF NOT EXISTS documents_by_seq ON documents (seq)");
  // Counts by month (the dashboard's) read only the records of those months.
  exec("CREATE INDEX IF NOT EXISTS documents_by_created ON documents (collection, json_extract(body, '$.\"createdAt\"'))");
  // Without these, every rights check read and parsed every role record once per item it decided.
  for (const IndexedReference& reference : kIndexedReferences) {
    std::string sql = "CREATE INDEX IF NOT EXISTS ";
    sql += reference.indexName;
    sql += " ON documents (";
    sql += indexedReferenceId(reference);
    sql += ") WHERE collection = '";
    sql += reference.collection;
    sql += "'";
    exec(sql.c_str());
  }
}

DocumentStore::~DocumentStore() {
  for (auto& [sql, kept] : statements_) sqlite3_finalize(kept.stmt);
  sqlite3_close(db_);
}

void DocumentStore::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("sqlite: " + message);
  }
}

void DocumentStore::run(const char* sql) {
  Statement s(*this, sql);
  if (sqlite3_step(s.stmt) != SQLITE_DONE) throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
}

void DocumentStore::put(const std::string& collection, const std::string& id, const Json& document) {
  std::lock_guard lock(mutex_);
  ++writes_;
  Statement s(*this,
              "INSERT INTO documents (collection, id, body, seq) VALUES (?1, ?2, ?3, "
              "(SELECT COALESCE(MAX(seq), 0) + 1 FROM documents)) "
              "ON CONFLICT (collection, id) DO UPDATE SET body = excluded.body");
  s.bind(1, collection);
  s.bind(2, id);
  s.bind(3, document.dump());
  if (sqlite3_step(s.stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
}

void DocumentStore::putAll(const std::string& collection,
                           const std::vector<std::pair<std::string, Json>>& documents) {
  if (documents.empty()) return;
  std::lock_guard lock(mutex_);
  ++writes_;
  run("BEGIN IMMEDIATE");
  try {
    sqlite3_int64 seq = 0;
    {
      Statement last(*this, "SELECT COALESCE(MAX(seq), 0) FROM documents");
      if (sqlite3_step(last.stmt) == SQLITE_ROW) seq = sqlite3_column_int64(last.stmt, 0);
    }
    Statement s(*this,
                "INSERT INTO documents (collection, id, body, seq) VALUES (?1, ?2, ?3, ?4) "
                "ON CONFLICT (collection, id) DO UPDATE SET body = excluded.body");
    for (const auto& [id, document] : documents) {
      sqlite3_reset(s.stmt);
      s.bind(1, collection);
      s.bind(2, id);
      s.bind(3, document.dump());
      sqlite3_bind_int64(s.stmt, 4, ++seq);
      if (sqlite3_step(s.stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    }
    run("COMMIT");
  } catch (...) {
    run("ROLLBACK");
    throw;
  }
}

std::optional<Json> DocumentStore::get(const std::string& collection, const std::string& id) const {
  std::lock_guard lock(mutex_);
  Statement s(*this, "SELECT body FROM documents WHERE collection = ?1 AND id = ?2");
  s.bind(1, collection);
  s.bind(2, id);
  if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::nullopt;
  return parseJson(columnText(s.stmt, 0));
}

bool DocumentStore::contains(const std::string& collection, const std::string& id) const {
  std::lock_guard lock(mutex_);
  Statement s(*this, "SELECT 1 FROM documents WHERE collection = ?1 AND id = ?2");
  s.bind(1, collection);
  s.bind(2, id);
  return sqlite3_step(s.stmt) == SQLITE_ROW;
}

std::vector<Json> DocumentStore::list(const std::string& collection) const {
  std::lock_guard lock(mutex_);
  Statement s(*this, "SELECT body FROM documents WHERE collection = ?1 ORDER BY seq");
  s.bind(1, collection);
  std::vector<Json> out;
  while (sqlite3_step(s.stmt) == SQLITE_ROW) out.push_back(parseJson(columnText(s.stmt, 0)));
  return out;
}

Json DocumentStore::dump() const {
  std::lock_guard lock(mutex_);
  Statement s(*this, "SELECT collection, id, body FROM documents ORDER BY collection, id");
  Json out = Json::object();
  while (sqlite3_step(s.stmt) == SQLITE_ROW) {
    out[columnText(s.stmt, 0) + "/" + columnText(s.stmt, 1)] = parseJson(columnText(s.stmt, 2));
  }
  return out;
}

std::vector<Json> DocumentStore::referring(const std::string& collection, const std::string& key,
                                           const std::string& id) const {
  const std::optional<std::string> path = referencePath(key);
  if (!path) return {};  // no such key among the records
  std::lock_guard lock(mutex_);
  std::vector<Json> out;
  const auto read = [&](Statement& s) {
    while (sqlite3_step(s.stmt) == SQLITE_ROW) out.push_back(parseJson(columnText(s.stmt, 0)));
  };
  if (const IndexedReference* reference = indexedReference(collection, key)) {
    Statement s(*this, "SELECT body FROM documents WHERE " + indexedReferenceTerms(*reference) + " ORDER BY seq");
    s.bind(1, id);
    read(s);
    return out;
  }
  Statement s(*this,
              "SELECT body FROM documents WHERE collection = ?1 AND json_type(body, ?2) = 'text' AND "
              "json_extract(body, ?2) = ?3 ORDER BY seq");
  s.bind(1, collection);
  s.bind(2, *path);
  s.bind(3, id);
  read(s);
  return out;
}

std::vector<std::string> DocumentStore::referencesOf(const std::string& collection, const std::string& key,
                                                     const std::vector<std::string>& ids,
                                                     const std::string& otherKey) const {
  const std::optional<std::string> otherPath = referencePath(otherKey);
  if (!otherPath) return {};
  std::vector<std::string> out;
  for (Texts& row : textsReferringAny(collection, key, ids, {*otherPath})) out.push_back(std::move(row.texts[0]));
  return out;
}

std::vector<DocumentStore::Texts> DocumentStore::textsReferringAny(const std::string& collection, const std::string& key,
                                                                   const std::vector<std::string>& ids,
                                                                   const std::vector<std::string>& paths) const {
  const std::optional<std::string> path = referencePath(key);
  if (!path || ids.empty()) return {};
  const std::string columns = "documents.id" + textColumns(paths.size(), 2);
  const std::string list = Json(distinctIds(ids)).dump();
  std::lock_guard lock(mutex_);
  Statement s(*this, referenceAnyQuery(collection, *path, columns));
  s.bind(1, list);
  for (size_t i = 0; i < paths.size(); ++i) s.bind(static_cast<int>(i + 2), paths[i]);
  return textRows(s.stmt, paths.size());
}

std::vector<DocumentStore::Texts> DocumentStore::storedTextsReferringAny(const std::string& collection,
                                                                         const std::string& key,
                                                                         const std::vector<std::string>& ids,
                                                                         const std::vector<std::string>& paths) const {
  const std::optional<std::string> path = referencePath(key);
  if (!path || ids.empty()) return {};
  const std::string columns = "documents.id" + textColumns(paths.size(), 2) + ", body";
  const std::string list = Json(distinctIds(ids)).dump();
  std::lock_guard lock(mutex_);
  Statement s(*this, referenceAnyQuery(collection, *path, columns));
  s.bind(1, list);
  for (size_t i = 0; i < paths.size(); ++i) s.bind(static_cast<int>(i + 2), paths[i]);
  return textRows(s.stmt, paths.size(), true);
}

std::vector<DocumentStore::Texts> DocumentStore::storedTextsOf(const std::string& collection,
                                                               const std::vector<std::string>& ids,
                                                               const std::vector<std::string>& paths) const {
  if (ids.empty()) return {};
  const std::string list = Json(distinctIds(ids)).dump();
  std::lock_guard lock(mutex_);
  // The ids drive the join on the primary key, in their order.
  Statement s(*this, "SELECT documents.id" + textColumns(paths.size(), 3) +
                         ", body FROM json_each(?1) AS wanted JOIN documents ON documents.collection = ?2 AND "
                         "documents.id = wanted.value ORDER BY wanted.key");
  s.bind(1, list);
  s.bind(2, collection);
  for (size_t i = 0; i < paths.size(); ++i) s.bind(static_cast<int>(i + 3), paths[i]);
  return textRows(s.stmt, paths.size(), true);
}

std::vector<Json> DocumentStore::referringAny(const std::string& collection, const std::string& key,
                                              const std::vector<std::string>& ids) const {
  const std::optional<std::string> path = referencePath(key);
  if (!path || ids.empty()) return {};
  const std::string list = Json(distinctIds(ids)).dump();
  std::lock_guard lock(mutex_);
  Statement s(*this, referenceAnyQuery(collection, *path, "body"));
  s.bind(1, list);
  std::vector<Json> out;
  while (sqlite3_step(s.stmt) == SQLITE_ROW) out.push_back(parseJson(columnText(s.stmt, 0)));
  return out;
}

namespace {

// The JSON path of a top-level key ("$.\"key\""), or none for a key the path cannot hold.
std::optional<std::string> topLevelPath(const std::string& key) {
  std::string path = "$.\"";
  for (const char c : key) {
    if (c == '"' || c == '\\' || c == '\0') return std::nullopt;
    path.push_back(c);
  }
  return path + "\"";
}

}  // namespace

std::vector<Json> DocumentStore::findBy(const std::string& collection, const std::string& field,
                                        const Json& value) const {
  std::vector<Json> candidates;
  const std::optional<std::string> fieldPath = topLevelPath(field);
  if (value.is_string() && fieldPath) {
    // The database reads only the documents holding that text, not the whole collection.
    std::lock_guard lock(mutex_);
    Statement s(*this,
                "SELECT body FROM documents WHERE collection = ?1 AND json_type(body, ?2) = 'text' AND "
                "json_extract(body, ?2) = ?3 ORDER BY seq");
    s.bind(1, collection);
    s.bind(2, *fieldPath);
    s.bind(3, value.get<std::string>());
    while (sqlite3_step(s.stmt) == SQLITE_ROW) candidates.push_back(parseJson(columnText(s.stmt, 0)));
  } else {
    candidates = list(collection);
  }
  std::vector<Json> out;
  for (Json& doc : candidates) {
    auto it = doc.find(field);
    if (it != doc.end() && *it == value) out.push_back(std::move(doc));
  }
  return out;
}

namespace {


// The terms a page is filtered by: its collection and the text of one top-level key (bound as ?1).
std::string pageFilter(const std::string& collection, const std::string& fieldPath) {
  const std::string p = sqlText(fieldPath);
  return "collection = " + sqlText(collection) + " AND json_type(body, " + p + ") = 'text' AND json_extract(body, " + p +
         ") = ?1";
}

// The order of a page: numbers by value, then texts ASCII case-blind (either way), then the order
// they were made.
std::string pageOrder(const std::string& sortPath, const char* direction) {
  const std::string s = sqlText(sortPath);
  return "CASE WHEN json_type(body, " + s + ") IN ('integer', 'real') THEN json_extract(body, " + s + ") END" +
         direction + ", CASE WHEN json_type(body, " + s + ") = 'text' THEN lower(json_extract(body, " + s +
         ")) ELSE '' END" + direction + ", seq";
}

// A name for an index that tells apart every definition (FNV-1a of it).
std::string indexName(const std::string& definition) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (const char c : definition) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  char name[32];
  std::snprintf(name, sizeof name, "pages_%016llx", static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace

void DocumentStore::indexPages(const std::string& collection, const std::string& field,
                               const std::vector<std::string>& sortKeys) {
  const std::optional<std::string> fieldPath = topLevelPath(field);
  if (!fieldPath) return;
  const std::string f = sqlText(*fieldPath);
  std::lock_guard lock(mutex_);
  for (const std::string& key : sortKeys) {
    const std::optional<std::string> sortPath = topLevelPath(key);
    if (!sortPath) continue;
    for (const char* direction : {"", " DESC"}) {
      const std::string columns = "json_type(body, " + f + "), json_extract(body, " + f + "), " + pageOrder(*sortPath, direction);
      const std::string definition = "ON documents (" + columns + ") WHERE collection = " + sqlText(collection);
      exec(("CREATE INDEX IF NOT EXISTS " + indexName(definition) + " " + definition).c_str());
    }
  }
}

DocumentPage DocumentStore::page(const std::string& collection, const DocumentPageQuery& query) const {
  const std::optional<std::string> fieldPath = topLevelPath(query.field);
  if (!fieldPath) return {};
  std::vector<std::string> searchPaths;
  if (!query.search.empty()) {
    for (const std::string& key : query.searchKeys) {
      if (const auto path = topLevelPath(key)) searchPaths.push_back(*path);
    }
    if (searchPaths.empty()) return {};
  }
  std::string where = pageFilter(collection, *fieldPath);
  if (!searchPaths.empty()) {
    where += " AND (";
    for (size_t i = 0; i < searchPaths.size(); ++i) {
      const std::string p = sqlText(searchPaths[i]);
      if (i > 0) where += " OR ";
      where += "(json_type(body, " + p + ") = 'text' AND instr(lower(json_extract(body, " + p + ")), ?2) > 0)";
    }
    where += ")";
  }
  const auto bindFilter = [&](Statement& s) {
    s.bind(1, query.value);
    if (searchPaths.empty()) return;
    std::string needle = query.search;
    for (char& c : needle) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    s.bind(2, needle);
  };

  const std::optional<std::string> sortPath = topLevelPath(query.sortKey);
  const std::string order =
      sortPath && !query.sortKey.empty() ? pageOrder(*sortPath, query.descending ? " DESC" : "") : std::string("seq");
  // The terms and the bound values, each value after its length so that no two queries share one.
  std::string signature = collection + '\n' + where + '\n' + order + '\n' + std::to_string(query.value.size()) + ':' +
                          query.value;
  if (!searchPaths.empty()) signature += std::to_string(query.search.size()) + ':' + query.search;
  const auto countSorts = [this](const Statement& s) {
    if (sqlite3_stmt_status(s.stmt, SQLITE_STMTSTATUS_SORT, 0) > 0) ++sortedPages_;
  };

  std::lock_guard lock(mutex_);
  if (!latestPaged_ || latestPaged_->signature != signature || latestPaged_->writes != writes_) {
    PagedQuery counted{signature, writes_, 0, std::nullopt};
    Statement count(*this, ("SELECT COUNT(*) FROM documents WHERE " + where));
    bindFilter(count);
    if (sqlite3_step(count.stmt) == SQLITE_ROW) counted.total = sqlite3_column_int64(count.stmt, 0);
    latestPaged_ = std::move(counted);
  }
  PagedQuery& paged = *latestPaged_;
  DocumentPage out;
  out.total = paged.total;
  const long long offset = std::max(0LL, query.offset);
  if (offset == 0 || query.limit < 0) {
    // A first page (or all of them) reads only its own documents from the index.
    Statement rows(*this, ("SELECT body FROM documents WHERE " + where + " ORDER BY " + order + " LIMIT ?3 OFFSET ?4"));
    bindFilter(rows);
    sqlite3_bind_int64(rows.stmt, 3, query.limit < 0 ? -1 : query.limit);
    sqlite3_bind_int64(rows.stmt, 4, offset);
    while (sqlite3_step(rows.stmt) == SQLITE_ROW) out.documents.push_back(parseJson(columnText(rows.stmt, 0)));
    countSorts(rows);
    return out;
  }
  // A later page: the database skips the rows before an offset by reading each of them, so the
  // order is read once, kept, and each page reads its own rows by their row numbers.
  if (!paged.rows) {
    Statement ordered(*this, ("SELECT rowid FROM documents WHERE " + where + " ORDER BY " + order));
    bindFilter(ordered);
    std::vector<sqlite3_int64> rows;
    while (sqlite3_step(ordered.stmt) == SQLITE_ROW) rows.push_back(sqlite3_column_int64(ordered.stmt, 0));
    countSorts(ordered);
    paged.rows = std::move(rows);
  }
  const auto& rows = *paged.rows;
  const auto first = static_cast<size_t>(std::min<long long>(offset, static_cast<long long>(rows.size())));
  const size_t end = std::min(rows.size(), first + static_cast<size_t>(query.limit));
  Statement body(*this, "SELECT body FROM documents WHERE rowid = ?1");
  for (size_t k = first; k < end; ++k) {
    sqlite3_reset(body.stmt);
    sqlite3_bind_int64(body.stmt, 1, rows[k]);
    if (sqlite3_step(body.stmt) == SQLITE_ROW) out.documents.push_back(parseJson(columnText(body.stmt, 0)));
  }
  return out;
}

std::vector<Json> DocumentStore::createdWithin(const std::string& collection, const std::string& from,
                                               const std::string& before) const {
  std::lock_guard lock(mutex_);
  // Written as the index's expression, so that SQLite reads the range from it; the collection is
  // written into the statement (one per collection) rather than bound, since a bound one makes
  // SQLite plan the statement again on every call.
  Statement s(*this, "SELECT body FROM documents WHERE collection = " + sqlText(collection) +
                         " AND json_extract(body, '$.\"createdAt\"') >= ?1 AND json_extract(body, '$.\"createdAt\"') < ?2 "
                         "AND json_type(body, '$.\"createdAt\"') = 'text' ORDER BY seq");
  s.bind(1, from);
  s.bind(2, before);
  std::vector<Json> out;
  while (sqlite3_step(s.stmt) == SQLITE_ROW) out.push_back(parseJson(columnText(s.stmt, 0)));
  return out;
}

std::vector<DocumentStore::Texts> DocumentStore::textsCreatedWithin(const std::string& collection, const std::string& from,
                                                                    const std::string& before,
                                                                    const std::vector<std::string>& paths) const {
  const std::string columns = "id" + textColumns(paths.size(), 3);
  std::lock_guard lock(mutex_);
  Statement s(*this, "SELECT " + columns + " FROM documents WHERE collection = " + sqlText(collection) +
                         " AND json_extract(body, '$.\"createdAt\"') >= ?1 AND json_extract(body, '$.\"createdAt\"') < ?2 "
                         "AND json_type(body, '$.\"createdAt\"') = 'text' ORDER BY seq");
  s.bind(1, from);
  s.bind(2, before);
  for (size_t i = 0; i < paths.size(); ++i) s.bind(static_cast<int>(i + 3), paths[i]);
  return textRows(s.stmt, paths.size());
}

bool DocumentStore::remove(const std::string& collection, const std::string& id) {
  std::lock_guard lock(mutex_);
  ++writes_;
  Statement s(*this, "DELETE FROM documents WHERE collection = ?1 AND id = ?2");
  s.bind(1, collection);
  s.bind(2, id);
  sqlite3_step(s.stmt);
  return sqlite3_changes(db_) > 0;
}

void DocumentStore::clear() {
  std::lock_guard lock(mutex_);
  ++writes_;
  run("DELETE FROM documents");
}

DocumentStore::Snapshot DocumentStore::snapshot() const {
  std::lock_guard lock(mutex_);
  Statement s(*this, "SELECT collection, id, body, seq FROM documents ORDER BY seq");
  Snapshot out;
  while (sqlite3_step(s.stmt) == SQLITE_ROW) {
    out.rows_.push_back({columnText(s.stmt, 0), columnText(s.stmt, 1), columnText(s.stmt, 2),
                         sqlite3_column_int64(s.stmt, 3)});
  }
  return out;
}

void DocumentStore::restore(const Snapshot& snapshot) {
  std::lock_guard lock(mutex_);
  ++writes_;
  run("BEGIN IMMEDIATE");
  try {
    run("DELETE FROM documents");
    Statement s(*this, "INSERT INTO documents (collection, id, body, seq) VALUES (?1, ?2, ?3, ?4)");
    for (const Snapshot::Row& row : snapshot.rows_) {
      sqlite3_reset(s.stmt);
      s.bind(1, row.collection);
      s.bind(2, row.id);
      s.bind(3, row.body);
      sqlite3_bind_int64(s.stmt, 4, row.seq);
      if (sqlite3_step(s.stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    }
    run("COMMIT");
  } catch (...) {
    run("ROLLBACK");
    throw;
  }
}

std::string newId() {
  unsigned char bytes[16];
  RAND_bytes(bytes, sizeof bytes);
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return out;
}

std::string nowIso8601() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

}  // namespace standin
