/*
 * Takes JSON from text to typed values and back. Most tests parse a small literal with json::parse
 * and hand the tree to the typed readers, which keep three cases apart: an absent or null key
 * gives no value where the read is optional, the right kind gives the value, and a wrong kind
 * throws TypeError. Text that can't be read at all fails earlier, as a FormatError. The tests of
 * the key index and of repeated short texts hold lookups to one rule: what was indexed or read
 * before must not change an answer.
 */
#include <gtest/gtest.h>

#include "brenk_common/utils/json_indexed_keys.h"
#include "brenk_common/utils/json.h"
#include "brenk_common/utils/json_nesting.h"

#include <string>
#include <vector>

using namespace brenk;

TEST(JsonReaders, StrictKindsAndAbsentKeys) {
  const Json doc = json::parse(std::string_view(
      R"({"s":"text","i":12,"d":12.0,"b":true,"n":null,"o":{"k":1},"a":["x","y"],"num":"3.5","bad":"x"})"));
  EXPECT_EQ(json::optionalString(doc, "s"), QStringLiteral("text"));
  EXPECT_EQ(json::optionalString(doc, "missing"), std::nullopt);
  EXPECT_EQ(json::optionalString(doc, "n"), std::nullopt);
  EXPECT_EQ(json::optionalInt(doc, "i"), 12);
  EXPECT_THROW(json::optionalInt(doc, "d"), TypeError);  // 12.0 is a double
  // Widening goes one way: the integer 12 reads as the double 12.0, while 12.0 is refused as an
  // integer even though it has no fraction.
  EXPECT_EQ(json::optionalDouble(doc, "i"), 12.0);
  EXPECT_THROW(json::optionalString(doc, "i"), TypeError);
  EXPECT_THROW(json::optionalBool(doc, "s"), TypeError);
  EXPECT_NE(json::optionalObject(doc, "o"), nullptr);
  EXPECT_THROW(json::optionalObject(doc, "a"), TypeError);
  EXPECT_EQ(json::optionalStringList(doc, "a"), (QStringList{"x", "y"}));
  // The same null that optionalString reports as no value is an error once the key is required.
  EXPECT_THROW(json::requireString(doc, "n"), TypeError);
  EXPECT_EQ(json::lenientDouble(doc, "num"), 3.5);
  EXPECT_EQ(json::lenientDouble(doc, "bad"), std::nullopt);
}

TEST(JsonReaders, MalformedTextIsAFormatError) {
  EXPECT_THROW(json::parse(std::string_view("{\"a\":")), FormatError);
}

// An object level opens with a key as well as its brace, since a value needs one, so nested(2,
// '{', '}') gives {"k":{"k":1}}. An array level is the bracket alone.
std::string nested(size_t depth, char open, char close, const std::string& inner = "1") {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += open == '{' ? std::string(R"({"k":)") : std::string(1, open);
  text += inner;
  text += std::string(depth, close);
  return text;
}

TEST(JsonReaders, HostileTextIsAFormatErrorBeforeAnythingRecursiveRuns) {
  // The entries fail for different reasons: too many levels, numbers that are good grammar but too
  // large for a double, and bytes that are not UTF-8. Of the last, \xE9 opens a sequence that the
  // quote breaks off, and \xED\xA0\x80 encodes a surrogate, which UTF-8 forbids.
  const std::vector<std::pair<std::string, std::string>> hostile = {
      {"arrays 1,000 deep", nested(1000, '[', ']')},
      {"objects 20,000 deep", nested(20000, '{', '}')},
      {"arrays 100,000 deep", nested(100000, '[', ']')},
      {"one level past the limit", nested(json::kMaxNesting + 1, '[', ']')},
      {"number out of range", "1e99999"},
      {"number out of range inside", R"({"total":[-1e99999]})"},
      {"invalid UTF-8 in a text", "[\"caf\xE9\"]"},
      {"a surrogate in UTF-8", "\"\xED\xA0\x80\""},
  };
  for (const auto& [name, text] : hostile) {
    EXPECT_THROW(json::parse(std::string_view(text)), FormatError) << name;
  }
  // At the limit, and with brackets inside texts (which do not count), values are read.
  EXPECT_EQ(json::dump(json::parse(std::string_view(nested(json::kMaxNesting, '[', ']')))).size(),
            2 * json::kMaxNesting + 1);
  // The escaped quote doesn't end the text, so the brace after it is still inside. The value is
  // 2000 brackets, one quote and one brace, 2002 characters, and the real nesting is one level.
  const std::string bracketsInText = R"({"a":")" + std::string(2000, '[') + R"(\"{"})";
  EXPECT_EQ(json::parse(std::string_view(bracketsInText))["a"].get<std::string>().size(), 2002u);
}

TEST(JsonReaders, TypeErrorTextNamesTheKindsAndKey) {
  const Json doc = json::parse(std::string_view(R"({"id":5})"));
  try {
    json::requireString(doc, "id");
    FAIL();
  } catch (const TypeError& e) {
    // The wording is compared whole, which EXPECT_THROW can't do; FAIL above ends the test if
    // nothing is thrown.
    EXPECT_EQ(e.toString(), QStringLiteral("TypeError: type 'int' is not a subtype of type 'String' (key \"id\")"));
  }
}

TEST(JsonReaders, ListsOfRecordsRequireObjects) {
  const Json doc = json::parse(std::string_view(R"({"items":[{"v":1},{"v":2}],"mixed":[{"v":1},3]})"));
  auto read = [](const Json& e) { return json::requireInt(e, "v"); };
  EXPECT_EQ(json::readList<qint64>(doc, "items", read), (QList<qint64>{1, 2}));
  EXPECT_TRUE(json::readList<qint64>(doc, "absent", read).isEmpty());
  EXPECT_THROW(json::readList<qint64>(doc, "mixed", read), TypeError);
}

TEST(JsonReaders, AnIndexOfKeysFindsWhatAWalkOfTheMembersFinds) {
  // Keys alike in length and first, middle and last letters share slots of the index.
  Json object = Json::object();
  // Each i has a key of its own, the last digit first and the tens after the x: 27 is stored under
  // k7x2z. The tens stop at 3, so k9x3z is present and k9x4z, asked for below, is absent.
  for (int i = 0; i < 40; ++i) object["k" + std::to_string(i % 10) + "x" + std::to_string(i / 10) + "z"] = i;
  object["gone"] = nullptr;
  object[""] = "empty key";
  Json inner = {{"k0x0z", "inner"}};
  std::vector<std::string> asked{"gone", "", "absent", "k9x3z", "k9x4z", "kx", "k0x0", "k0x0zz"};
  for (const auto& [key, value] : object.items()) asked.push_back(key);
  // The walked results are gathered before an index exists, so they come from the plain search.
  // They are pointers, so the later comparison asks for the very same member and not just an equal
  // value; the object must gain no members in between, as that could move them.
  std::vector<const Json*> walked;
  for (const std::string& key : asked) walked.push_back(json::find(object, key));
  {
    const json::IndexedKeys keys(object);
    {
      const json::IndexedKeys innerKeys(inner);
      EXPECT_EQ(json::optionalString(inner, "k0x0z"), QStringLiteral("inner"));
      EXPECT_EQ(json::find(object, "k3x1z"), &object["k3x1z"]);  // the outer index still answers
    }
    for (size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(json::find(object, asked[i]), walked[i]) << asked[i];
    EXPECT_EQ(json::optionalInt(object, "k7x2z"), 27);
    EXPECT_FALSE(json::optionalInt(object, "gone").has_value());
  }
  // An object of more members than the index takes is walked.
  Json wide = Json::object();
  for (int i = 0; i < 100; ++i) wide["key" + std::to_string(i)] = i;
  const json::IndexedKeys keys(wide);
  EXPECT_EQ(json::optionalInt(wide, "key99"), 99);
  EXPECT_EQ(json::find(wide, "key100"), nullptr);
}

TEST(JsonWriting, KeepsKeyOrderAndIntegerForms) {
  // The null value turns into an object at its first key. The absent text must leave no "skip" key
  // behind, and 2.0 must keep its ".0" so that it reads back as a double.
  Json out;
  out["z"] = 1;
  out["a"] = 2.0;
  json::putString(out, "skip", std::nullopt);
  json::putString(out, "s", QStringLiteral("é"));
  EXPECT_EQ(json::dump(out), QByteArray("{\"z\":1,\"a\":2.0,\"s\":\"\xc3\xa9\"}"));
}

TEST(ErrorTexts, EachKindHasItsTextForm) {
  EXPECT_EQ(StateError(QStringLiteral("m")).toString(), QStringLiteral("Bad state: m"));
  EXPECT_EQ(FormatError(QStringLiteral("m")).toString(), QStringLiteral("FormatException: m"));
  EXPECT_EQ(ArgumentError(QStringLiteral("m")).toString(), QStringLiteral("Invalid argument(s): m"));
  EXPECT_EQ(Error(QStringLiteral("m")).toString(), QStringLiteral("Exception: m"));
  EXPECT_STREQ(StateError(QStringLiteral("m")).what(), "Bad state: m");
}

// Short texts are shared between reads: whatever was read before, in whatever order, each read
// gives its own text.
TEST(JsonReaders, RepeatedShortTextsReadAsThemselves) {
  // The texts are chosen to be easily confused: they differ in the last letter or by a trailing
  // space, are empty, repeat, hold characters of several bytes, or have 15 and 16 bytes.
  const std::vector<std::string> texts{"MATERIAL", "m2", "", "MATERIAL ", "MATERIAk", "\xc3\xa9t\xc3\xa9",
                                       "fifteen bytes.!", "sixteen bytes..!", "m2", "LABOUR", "\xf0\x9f\x8f\xa0"};
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < texts.size(); ++i) {
      // Stepping by 7 through 11 texts reaches each one once a round, as the two numbers share no
      // factor: round 0 goes 0, 7, 3, 10 and so on, and later rounds start one further on. A list
      // whose length is a multiple of 7 would leave texts unvisited.
      const std::string& text = texts[(i * 7 + static_cast<size_t>(round)) % texts.size()];
      const Json object = {{"s", text}};
      EXPECT_EQ(json::optionalString(object, "s"), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))
          << text;
    }
  }
}
