#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "tools/standin/document_store.h"

using standin::DocumentStore;
using standin::Json;

namespace {

std::vector<std::string> namesIn(const DocumentStore& store, const std::string& collection) {
  std::vector<std::string> names;
  for (const Json& doc : store.list(collection)) names.push_back(doc["name"].get<std::string>());
  return names;
}

}  // namespace

// A restored store holds what it held at the snapshot, in the order it was made, and what is
// made afterwards still comes last.
TEST(DocumentStoreSnapshot, RestoreBringsBackTheDocumentsAndTheirOrder) {
  DocumentStore store("");
  store.put("notes", "n1", {{"name", "first"}});
  store.put("tags", "t1", {{"name", "tag"}});
  store.put("notes", "n0", {{"name", "second"}});
  const Json before = store.dump();
  const DocumentStore::Snapshot snapshot = store.snapshot();

  store.put("notes", "n1", {{"name", "changed"}});
  store.remove("tags", "t1");
  store.put("notes", "n2", {{"name", "added"}});
  store.remove("notes", "n0");
  store.put("notes", "n0", {{"name", "second again"}});

  const auto writes = store.writeCount();
  store.restore(snapshot);
  EXPECT_EQ(store.writeCount(), writes + 1);
  EXPECT_EQ(store.dump(), before);
  EXPECT_EQ(namesIn(store, "notes"), (std::vector<std::string>{"first", "second"}));

  store.put("notes", "a", {{"name", "after"}});
  EXPECT_EQ(namesIn(store, "notes"), (std::vector<std::string>{"first", "second", "after"}));

  // A snapshot of an empty store empties it.
  DocumentStore empty("");
  store.restore(empty.snapshot());
  EXPECT_EQ(store.dump(), Json::object());
}

// A look-up by a field finds the documents whose value equals it exactly, text and number told
// apart, in the order they were made.
TEST(DocumentStoreFindBy, MatchesTheValueExactlyInTheOrderMade) {
  DocumentStore store("");
  store.put("users", "u1", {{"name", "one"}, {"email", "a@example.test"}, {"n", 1}});
  store.put("users", "u2", {{"name", "two"}, {"email", "b@example.test"}, {"n", "1"}});
  store.put("users", "u0", {{"name", "three"}, {"email", "a@example.test"}});
  store.put("users", "u3", {{"name", "four"}, {"we\"ird", "v"}, {"nested", {{"email", "b@example.test"}}}});
  store.put("others", "o1", {{"name", "elsewhere"}, {"email", "a@example.test"}});
  const auto names = [&](const std::string& field, const Json& value) {
    std::vector<std::string> found;
    for (const Json& doc : store.findBy("users", field, value)) found.push_back(doc["name"].get<std::string>());
    return found;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names("email", "a@example.test"), (Names{"one", "three"}));
  EXPECT_EQ(names("email", "A@EXAMPLE.TEST"), Names{});
  EXPECT_EQ(names("email", "b@example.test"), Names{"two"});
  EXPECT_EQ(names("n", 1), Names{"one"});
  EXPECT_EQ(names("n", "1"), Names{"two"});
  EXPECT_EQ(names("we\"ird", "v"), Names{"four"});
  EXPECT_EQ(names("nested", Json{{"email", "b@example.test"}}), Names{"four"});
}

// The records naming an item ({"id": text} under the key) come in the order they were made, for
// the role records the rights follow (read through an index of their own) as for any other
// collection; a number, a bare text or another key's object names nothing, and a record changed
// to name another item moves with it.
TEST(DocumentStoreReferring, FindsTheRecordsNamingAnItemInTheOrderMade) {
  for (const std::string collection : {"assessment-user-roles", "line-items"}) {
    SCOPED_TRACE(collection);
    DocumentStore store("");
    store.put(collection, "r1", {{"name", "one"}, {"assessment", {{"id", "a1"}}}});
    store.put(collection, "r2", {{"name", "two"}, {"assessment", {{"id", "a2"}}}});
    store.put(collection, "r3", {{"name", "number"}, {"assessment", {{"id", 7}}}});
    store.put(collection, "r4", {{"name", "bare"}, {"assessment", "a1"}});
    store.put(collection, "r5", {{"name", "other key"}, {"property", {{"id", "a1"}}}});
    store.put(collection, "r0", {{"name", "three"}, {"assessment", {{"id", "a1"}}}, {"role", "OWNER"}});
    store.put("elsewhere", "e1", {{"name", "elsewhere"}, {"assessment", {{"id", "a1"}}}});
    const auto names = [&](const std::string& key, const std::string& id) {
      std::vector<std::string> found;
      for (const Json& doc : store.referring(collection, key, id)) found.push_back(doc["name"].get<std::string>());
      return found;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names("assessment", "a1"), (Names{"one", "three"}));
    EXPECT_EQ(names("assessment", "7"), Names{});
    EXPECT_EQ(names("assessment", "A1"), Names{});
    EXPECT_EQ(names("property", "a1"), Names{"other key"});
    EXPECT_EQ(names("assess\"ment", "a1"), Names{});

    store.put(collection, "r1", {{"name", "one moved"}, {"assessment", {{"id", "a2"}}}});
    store.remove(collection, "r0");
    EXPECT_EQ(names("assessment", "a1"), Names{});
    EXPECT_EQ(names("assessment", "a2"), (Names{"one moved", "two"}));
  }
}

// Pages of an indexed collection come from the index in the same order a sorted read gives
// (numbers by value, texts case-blind, ties in the order made, either way), counted and filtered
// alike; a key without an index is still read, by sorting.
TEST(DocumentStorePage, AnIndexedPageIsReadInOrderWithoutSorting) {
  DocumentStore store("");
  store.indexPages("rates", "owner", {"name", "price"});
  const std::vector<std::string> names = {"b", "A", "c", "a", "B", "it's"};
  for (int i = 0; i < 60; ++i) {
    Json doc{{"owner", i % 4 == 3 ? "other" : "me"}, {"name", names[i % names.size()]}, {"i", i}};
    if (i % 5 != 0) doc["price"] = (i * 7) % 11;
    store.put("rates", "r" + std::to_string(i), doc);
  }
  store.put("others", "o1", {{"owner", "me"}, {"name", "a"}});

  // The order a sort of every matching document gives, as the indexes of the documents.
  const auto expected = [&](const std::string& key, bool descending, long long offset, long long limit) {
    std::vector<Json> all = store.findBy("rates", "owner", "me");
    const auto rank = [&](const Json& d) {
      const auto it = d.find(key);
      const bool number = it != d.end() && it->is_number();
      std::string text = it != d.end() && it->is_string() ? it->get<std::string>() : "";
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return std::make_tuple(number, number ? it->get<double>() : 0.0, text);
    };
    std::stable_sort(all.begin(), all.end(), [&](const Json& l, const Json& r) {
      return descending ? rank(r) < rank(l) : rank(l) < rank(r);
    });
    std::vector<int> order;
    for (long long k = offset; k < std::min<long long>(offset + limit, static_cast<long long>(all.size())); ++k) {
      order.push_back(all[static_cast<size_t>(k)]["i"].get<int>());
    }
    return order;
  };
  struct Case {
    std::string key;
    bool descending;
    long long offset;
    bool indexed;
  };
  for (const Case& c : std::vector<Case>{{"name", false, 0, true}, {"name", true, 20, true}, {"price", false, 5, true},
                                         {"price", true, 40, true}, {"i", true, 0, false}}) {
    SCOPED_TRACE(c.key + (c.descending ? " desc " : " asc ") + std::to_string(c.offset));
    standin::DocumentPageQuery query;
    query.field = "owner";
    query.value = "me";
    query.sortKey = c.key;
    query.descending = c.descending;
    query.limit = 10;
    query.offset = c.offset;
    const auto sortsBefore = store.sortedPageCount();
    const standin::DocumentPage page = store.page("rates", query);
    std::vector<int> order;
    for (const Json& d : page.documents) order.push_back(d["i"].get<int>());
    EXPECT_EQ(page.total, 45);
    EXPECT_EQ(order, expected(c.key, c.descending, c.offset, 10));
    EXPECT_EQ(store.sortedPageCount() - sortsBefore, c.indexed ? 0u : 1u);
  }

  // A search narrows the indexed page and its count alike; a key with a quote pages as well.
  standin::DocumentPageQuery search;
  search.field = "owner";
  search.value = "me";
  search.sortKey = "name";
  search.searchKeys = {"name", "no'such"};
  search.search = "T'S";
  const standin::DocumentPage found = store.page("rates", search);
  EXPECT_EQ(found.total, 5);
  ASSERT_FALSE(found.documents.empty());
  EXPECT_EQ(found.documents.front()["name"], "it's");
}

// A book read page after page gives each document once, in order, while other queries come
// between its pages, and a page read after a write shows the write and its count.
TEST(DocumentStorePage, PagesReadOneAfterAnotherFollowOtherQueriesAndWrites) {
  DocumentStore store("");
  store.indexPages("rates", "owner", {"name"});
  for (int i = 0; i < 45; ++i) {
    // Names in an order other than the order made.
    char name[8];
    std::snprintf(name, sizeof name, "n%02d", (i * 17) % 45);
    store.put("rates", "r" + std::to_string(i), Json{{"owner", "me"}, {"name", name}});
    if (i % 3 == 0) store.put("rates", "x" + std::to_string(i), Json{{"owner", "you"}, {"name", name}});
  }
  const auto sortedNames = [&](const std::string& owner, bool descending) {
    std::vector<std::string> names;
    for (const Json& d : store.findBy("rates", "owner", owner)) names.push_back(d["name"].get<std::string>());
    std::sort(names.begin(), names.end());
    if (descending) std::reverse(names.begin(), names.end());
    return names;
  };
  const auto pageNames = [&](const std::string& owner, bool descending, long long offset, long long* total) {
    standin::DocumentPageQuery query;
    query.field = "owner";
    query.value = owner;
    query.sortKey = "name";
    query.descending = descending;
    query.limit = 10;
    query.offset = offset;
    const standin::DocumentPage page = store.page("rates", query);
    *total = page.total;
    std::vector<std::string> names;
    for (const Json& d : page.documents) names.push_back(d["name"].get<std::string>());
    return names;
  };
  const auto slice = [](const std::vector<std::string>& all, long long offset) {
    const auto from = all.begin() + std::min<long long>(offset, static_cast<long long>(all.size()));
    return std::vector<std::string>(from, all.begin() + std::min<long long>(offset + 10, static_cast<long long>(all.size())));
  };

  struct Step {
    const char* what;
    std::string owner;
    bool descending;
    long long offset;
    std::function<void()> before;
  };
  const std::vector<Step> steps{
      {"first page", "me", false, 0, nullptr},
      {"second page", "me", false, 10, nullptr},
      {"another owner's page between", "you", false, 10, nullptr},
      {"the other way between", "me", true, 20, nullptr},
      {"third page", "me", false, 20, nullptr},
      {"after a put that sorts first", "me", false, 30, [&] { store.put("rates", "new", Json{{"owner", "me"}, {"name", "a"}}); }},
      {"after a removal", "me", false, 30, [&] { store.remove("rates", "r3"); }},
      {"after a change of owner", "me", false, 40, [&] { store.put("rates", "r4", Json{{"owner", "you"}, {"name", "n23"}}); }},
      {"past the end", "me", false, 50, nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.before) step.before();
    long long total = -1;
    const std::vector<std::string> names = pageNames(step.owner, step.descending, step.offset, &total);
    const std::vector<std::string> all = sortedNames(step.owner, step.descending);
    EXPECT_EQ(total, static_cast<long long>(all.size()));
    EXPECT_EQ(names, slice(all, step.offset));
  }
}
