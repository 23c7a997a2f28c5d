#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace standin {

using Json = nlohmann::ordered_json;

// Which page of a collection's documents to read: those whose top-level text `field` equals
// `value`, and, when `search` is not empty, that hold it (ASCII case-blind) in the text of one of
// `searchKeys`; ordered by the top-level `sortKey` (numbers by value, texts ASCII case-blind, then
// the order they were made; `descending` reverses the first two); `limit` documents (all when
// negative) from `offset`.
struct DocumentPageQuery {
  std::string field;
  std::string value;
  std::string sortKey;
  bool descending = false;
  std::vector<std::string> searchKeys;
  std::string search;
  long long limit = 50;
  long long offset = 0;
};

// A page of documents and the number of documents the query matched in all.
struct DocumentPage {
  std::vector<Json> documents;
  long long total = 0;
};

// JSON documents in SQLite, grouped in collections and keyed by id. Thread-safe.
class DocumentStore {
 public:
  // A document's id in the store and some texts of it.
  struct Texts {
    std::string id;
    std::vector<std::string> texts;
    std::string body;  // the document's text as stored (compact JSON), where asked for
  };

  // An empty path keeps the documents in memory.
  explicit DocumentStore(const std::string& path);
  ~DocumentStore();
  DocumentStore(const DocumentStore&) = delete;
  DocumentStore& operator=(const DocumentStore&) = delete;

  void put(const std::string& collection, const std::string& id, const Json& document);
  // Puts every (id, document) pair of `documents` into `collection` in one transaction: all of
  // them, in order, or none when any fails. Counts as one write.
  void putAll(const std::string& collection, const std::vector<std::pair<std::string, Json>>& documents);
  std::optional<Json> get(const std::string& collection, const std::string& id) const;
  // Whether the collection holds a document of that id (nothing parsed).
  bool contains(const std::string& collection, const std::string& id) const;
  std::vector<Json> list(const std::string& collection) const;
  // Every document of every collection, as {"<collection>/<id>": document} (tests compare it).
  Json dump() const;
  // Documents whose `key` holds an object naming `id` ({"id": id}), in the order they were made.
  std::vector<Json> referring(const std::string& collection, const std::string& key, const std::string& id) const;
  // What the documents `referringAny` finds name under `otherKey` (the text "id" of the object
  // there, else ""), in the same order, read by the database without parsing the documents.
  std::vector<std::string> referencesOf(const std::string& collection, const std::string& key,
                                        const std::vector<std::string>& ids, const std::string& otherKey) const;
  // The texts at the JSON `paths` ("" where there is none) of the documents `referringAny`
  // finds, in the same order, read by the database without parsing the documents.
  std::vector<Texts> textsReferringAny(const std::string& collection, const std::string& key,
                                       const std::vector<std::string>& ids, const std::vector<std::string>& paths) const;
  // The same with each document's text as stored, for an answer made of stored texts.
  std::vector<Texts> storedTextsReferringAny(const std::string& collection, const std::string& key,
                                             const std::vector<std::string>& ids,
                                             const std::vector<std::string>& paths) const;
  // The documents of `collection` with the ids `ids` (each once, in the order of `ids`; those that
  // do not exist left out): their ids, the texts at the JSON `paths` and their texts as stored.
  std::vector<Texts> storedTextsOf(const std::string& collection, const std::vector<std::string>& ids,
                                   const std::vector<std::string>& paths) const;
  // Documents whose `key` holds an object naming one of `ids`, in the order they were made.
  std::vector<Json> referringAny(const std::string& collection, const std::string& key,
                                 const std::vector<std::string>& ids) const;
  // Documents whose top-level "createdAt" is a text from `from` up to (not including) `before`,
  // in the order they were made, read from the index of every collection's making times.
  std::vector<Json> createdWithin(const std::string& collection, const std::string& from,
                                  const std::string& before) const;
  // The same documents as their ids in the store and the texts at the JSON `paths` ("" where a
  // document holds no text there), read by the database without parsing the documents.
  std::vector<Texts> textsCreatedWithin(const std::string& collection, const std::string& from, const std::string& before,
                                        const std::vector<std::string>& paths) const;
  // Documents whose top-level `field` equals `value`.
  std::vector<Json> findBy(const std::string& collection, const std::string& field, const Json& value) const;
  // One page of a collection, filtered, searched, ordered and counted by the database, so a page
  // of a large collection reads only that page's documents. The latest query's count, and once it
  // is paged past its first page its order (the row of each document), are kept until the next
  // write: a book read page after page is counted and ordered once, and each later page reads
  // only its own documents.
  DocumentPage page(const std::string& collection, const DocumentPageQuery& query) const;
  // Keeps pages of `collection` filtered by the text `field` and ordered by one of `sortKeys`
  // (either way) in indexes, so that such a page is read in order from an index: a page deep in
  // a large collection reads only the index entries before it and its own documents, instead of
  // every matching document read and sorted.
  void indexPages(const std::string& collection, const std::string& field, const std::vector<std::string>& sortKeys);
  // How many page reads had to sort the matching documents (tests tell an indexed page from one
  // that is not).
  std::uint64_t sortedPageCount() const { return sortedPages_.load(); }
  bool remove(const std::string& collection, const std::string& id);
  void clear();

  // Every document as stored, with the order it was made in. restore() puts a store back to it
  // in one transaction, without reading or writing any JSON (a test returns to its starting data
  // after each change this way instead of making that data again).
  class Snapshot {
   private:
    friend class DocumentStore;
    struct Row {
      std::string collection;
      std::string id;
      std::string body;
      sqlite3_int64 seq = 0;
    };
    std::vector<Row> rows_;
  };
  Snapshot snapshot() const;
  // Counts as one write.
  void restore(const Snapshot& snapshot);
  // How many puts, removals and clears there have been (tests tell whether a call wrote anything).
  std::uint64_t writeCount() const { return writes_.load(); }

 private:
  class Statement;
  void exec(const char* sql);
  // Runs one statement of no result through the kept statements.
  void run(const char* sql);
  // What page() keeps of its latest query until the next write.
  struct PagedQuery {
    std::string signature;  // the statement's terms and the values bound to them
    std::uint64_t writes = 0;
    long long total = 0;
    std::optional<std::vector<sqlite3_int64>> rows;  // every matching row, in the page order
  };
  // The statements this connection has prepared, by their text: each is prepared once and then
  // reset and bound again on every call (a page's statement is made of its terms, so there are a
  // handful per collection paged). Used under mutex_.
  struct KeptStatement {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
  };
  sqlite3* db_ = nullptr;
  mutable std::unordered_map<std::string, KeptStatement> statements_;
  mutable std::optional<PagedQuery> latestPaged_;
  std::atomic<std::uint64_t> writes_{0};
  mutable std::atomic<std::uint64_t> sortedPages_{0};
  mutable std::mutex mutex_;
};

// A random identifier in the 8-4-4-4-12 hexadecimal form.
std::string newId();
// Now as UTC ISO-8601 text with milliseconds.
std::string nowIso8601();

}  // namespace standin
