#include <gtest/gtest.h>

#include <string>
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
