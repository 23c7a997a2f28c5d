// The fast JSON reader: what it reads is the value the JSON library builds from the same text, kind
// for kind and key for key; what it cannot vouch for it leaves to the library, and json::parse
// then gives the library's value or failure.
#include "brenk_common/utils/json_fast_read.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "brenk_common/utils/json.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_seed.h"

namespace {

namespace json = brenk::json;
using brenk::Json;

// Equal as values and alike in every kind: 1 unsigned is not 1 signed here, nor 1.0.
bool sameInEveryKind(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
      if (i.key() != j.key() || !sameInEveryKind(i.value(), j.value())) return false;
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!sameInEveryKind(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_number_float()) return a.dump() == b.dump();  // tells -0.0 from 0.0
  return a == b;
}

// The library's own reading: its value, or none when it refuses the text.
std::optional<Json> libraryReading(const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

std::optional<Json> parseReading(const std::string& text) {
  try {
    return json::parse(std::string_view(text));
  } catch (const brenk::FormatError&) {
    return std::nullopt;
  }
}

TEST(JsonFastRead, WellFormedTextReadsAsTheLibraryReadsIt) {
  const std::vector<std::string> texts = {
      "0", "7", "-7", "9223372036854775807", "9223372036854775808", "18446744073709551615",
      "-9223372036854775808", "2.0", "-0.0", "1.5e3", "1E-3", "0.1", "123456789.123456789", "true", "false",
      "null", R"("plain")", R"("q\"b\\s\/n\nt\tu\u00e9\u0041z\u0000end")", "\"\xc3\xa9\xe6\xbc\xa2\xf0\x9f\x98\x80\"",
      "[]", "{}", " \t\r\n[ 1 , -2 , 3.5 , \"x\" , null ] \n", R"({"b":1,"a":{"d":[true,{"c":null}],"e":-0.5}})",
      R"([[[[[[["deep"]]]]]]])",
      // More keys than the short duplicate check takes, in no order.
      R"({"k9":9,"k1":1,"k12":12,"k3":3,"k7":7,"k2":2,"k11":11,"k4":4,"k8":8,"k6":6,"k10":10,"k5":5})",
      R"({"date":"2026-10-05T09:00:00-08:00","id":"fd3144f8-0ae3-4e45","range":[-1,-10,-0.25]})",
  };
  std::vector<std::string> all = texts;
  // Longer than the thread's kept reader takes: read with a reader of its own.
  std::string list = "[";
  for (int i = 0; i < 20000; ++i) {
    list += "{\"n\":" + std::to_string(i - 10000) + ",\"t\":\"row " + std::to_string(i) + "\"},";
  }
  list.back() = ']';
  ASSERT_GT(list.size(), 256u * 1024);
  all.push_back(list);
  for (const std::string& text : all) {
    const std::optional<Json> fast = json::readWellFormed(text);
    const std::optional<Json> library = libraryReading(text);
    ASSERT_TRUE(library) << text.substr(0, 200);
    ASSERT_TRUE(fast) << text.substr(0, 200);
    EXPECT_TRUE(sameInEveryKind(*fast, *library)) << text.substr(0, 200) << " read as " << fast->dump().substr(0, 200);
    EXPECT_TRUE(sameInEveryKind(json::parse(std::string_view(text)), *library)) << text.substr(0, 200);
  }
}

TEST(JsonFastRead, TextItCannotVouchForIsLeftToTheLibrary) {
  const std::vector<std::string> texts = {
      // Values the fast reader would build otherwise.
      R"({"a":1,"b":2,"a":3})",
      R"({"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"k2":0})", "18446744073709551616",
      "-9223372036854775809", "[-0]", R"({"a": -0})", "\xef\xbb\xbf{\"bom\":1}", R"("\ud83d\ude00")", R"("\uD83D\uDE00")",
      // Text the library refuses.
      "1e400", R"("\udc00")", R"("\ud800x")", "", "   ", "nul", "[1,2", R"({"a":})", "1 2", "[1,]", "01",
      "\"tab\there\"", "\"\xff\"", "{\"a\":1}}", "-",
      // Deeper than the fast reader goes, within what json::parse allows.
      std::string(300, '[') + std::string(300, ']'),
      // Longer than the fast reader takes.
      "\"" + std::string(4 * 1024 * 1024 + 1, 'a') + "\"",
  };
  for (const std::string& text : texts) {
    EXPECT_FALSE(json::readWellFormed(text)) << text.substr(0, 200);
    const std::optional<Json> library = libraryReading(text);
    const std::optional<Json> parsed = parseReading(text);
    ASSERT_EQ(parsed.has_value(), library.has_value()) << text.substr(0, 200);
    if (library) {
      EXPECT_TRUE(sameInEveryKind(*parsed, *library)) << text.substr(0, 200) << " parsed as " << parsed->dump().substr(0, 200);
    }
  }
}

// The demo account's answers, as the sign-in and the home page read them.
class JsonFastReadOfAnswers : public testsupport::StandinTest {};

TEST_F(JsonFastReadOfAnswers, ADemoAnswerReadsAsTheLibraryReadsIt) {
  standin::seedDemoData(standin());
  const std::vector<std::string> answers = {
      demoAnswer("POST", QStringLiteral("/go-api/assessments"), R"({"first":100,"offset":0,"excludeProjectManagement":true})"),
      demoAnswer("GET", QStringLiteral("/go-api/users/by-email?email=demo%40kestrova.test")),
  };
  for (const std::string& text : answers) {
    ASSERT_GT(text.size(), 200u);
    const std::optional<Json> fast = json::readWellFormed(text);
    ASSERT_TRUE(fast) << text.substr(0, 200);
    const std::optional<Json> library = libraryReading(text);
    ASSERT_TRUE(library);
    EXPECT_TRUE(sameInEveryKind(*fast, *library));
  }
}

}  // namespace
