// A stored document's text changed member by member must be, byte for byte, what parsing it,
// making the same change and writing it again gives.
#include <gtest/gtest.h>

#include <string>

#include "tools/standin/document_store.h"
#include "tools/standin/stored_object_text.h"

namespace {

using standin::Json;
using standin::StoredObjectText;

// One edit to try on a stored document: a member to set, a member to erase, or both. An empty key
// switches its half off, and the value beside it is then ignored.
struct ObjectEdit {
  const char* name;
  Json stored;
  const char* setKey;  // "" for none
  Json setValue;
  const char* eraseKey;  // "" for none
};

TEST(StoredObjectTextTest, AnEditedTextIsWhatTheJsonLibraryWritesAfterTheSameEdit) {
  // Holds brackets and escaped quotes inside strings, such as the "]" in "a" and the "}" in "c". A
  // scan that counted those as structure would end a value too early.
  const Json nested = Json::parse(R"({"a":"{\"b\":[1,\"]\"]}","c":{"d":["}",{"e":null}]},"f":-1.5e-7,"g":true})");
  const ObjectEdit edits[] = {
      {"replaces a member in place", Json{{"id", "a"}, {"property", {{"id", "p"}}}, {"name", "x"}}, "property",
       Json{{"id", "p"}, {"address", "1 Main St"}}, ""},
      {"adds a member at the end", Json{{"id", "a"}, {"name", "x"}}, "userRoles", Json::array({Json{{"role", "OWNER"}}}),
       ""},
      {"adds to an empty object", Json::object(), "userRoles", Json::array(), ""},
      {"drops a member", Json{{"user", {{"id", "u"}}}, {"assessment", {{"id", "a"}}}, {"role", "OWNER"}}, "", nullptr,
       "assessment"},
      {"drops the last member", Json{{"role", "OWNER"}, {"assessment", {{"id", "a"}}}}, "", nullptr, "assessment"},
      {"drops the only member", Json{{"assessment", {{"id", "a"}}}}, "", nullptr, "assessment"},
      {"skips strings, brackets and escapes inside values", nested, "c", Json("new"), "a"},
      {"leaves a missing key alone", nested, "", nullptr, "missing"},
      {"text with escapes and characters beyond ASCII", Json{{"note", "line\n\"quoted\" \\ caf\u00e9 \u2013 \x01"}},
       "note", Json("t\u00e9l\u00e9phone\t"), ""},
  };
  for (const ObjectEdit& edit : edits) {
    SCOPED_TRACE(edit.name);
    auto text = StoredObjectText::of(edit.stored.dump());
    ASSERT_TRUE(text.has_value());
    Json expected = edit.stored;
    // With both keys given, the set comes before the erase on both sides; the nested case replaces
    // "c" and then drops "a".
    if (*edit.setKey) {
      text->set(edit.setKey, edit.setValue.dump());
      expected[edit.setKey] = edit.setValue;
    }
    if (*edit.eraseKey) {
      text->erase(edit.eraseKey);
      expected.erase(edit.eraseKey);
    }
    // Comparing text and not parsed values also catches a changed member order, blank or escape.
    EXPECT_EQ(text->text(), expected.dump());
  }
}

TEST(StoredObjectTextTest, ReadsAMembersValueAndRefusesWhatIsNotOneObject) {
  // Blanks around keys, colons and commas are dropped, while a value stays as written: "[1, 2]"
  // keeps its inner blank.
  const auto text = StoredObjectText::of(R"( { "id" : "a" , "n":[1, 2] } )");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->valueOf("n"), std::optional<std::string_view>("[1, 2]"));
  EXPECT_EQ(text->valueOf("missing"), std::nullopt);
  EXPECT_EQ(text->text(), R"({"id":"a","n":[1, 2]})");
  // Each input breaks off or goes on in its own way. In the last one the single closing brace ends
  // the inner object, so the outer one stays open.
  for (const char* notOneObject : {"", "[1]", "\"x\"", "{", "{\"a\"}", "{\"a\":}", "{\"a\":1,}", "{\"a\":\"x}",
                                   "{\"a\":1} {}", "{\"a\":{\"b\":1}"}) {
    EXPECT_FALSE(StoredObjectText::of(notOneObject).has_value()) << notOneObject;
  }
}

TEST(StoredObjectTextTest, AnArrayPageIsTheSliceOfItsElements) {
  const std::vector<std::string> elements{"1", "{\"a\":2}", "\"x\""};
  EXPECT_EQ(standin::jsonArrayTextOf(elements), "[1,{\"a\":2},\"x\"]");
  EXPECT_EQ(standin::jsonArrayTextOf(elements, 1, 1), "[{\"a\":2}]");
  // The limit comes first and the offset second. An offset of -3 counts as 0, so a limit of 5
  // covers all three elements.
  EXPECT_EQ(standin::jsonArrayTextOf(elements, 5, -3), "[1,{\"a\":2},\"x\"]");
  EXPECT_EQ(standin::jsonArrayTextOf(elements, 0, 0), "[]");
  // Offset 7 lies past the three elements, which gives an empty page and not an error.
  EXPECT_EQ(standin::jsonArrayTextOf(elements, -1, 7), "[]");
  EXPECT_EQ(standin::jsonArrayTextOf({}), "[]");
}

}  // namespace
