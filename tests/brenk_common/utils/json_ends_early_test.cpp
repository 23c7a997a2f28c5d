// The end-of-text check of answers that may have been cut off on their way, and the reader that
// parses such an answer in the same pass: the reader finds a text cut off exactly when the check
// does, and otherwise gives what the limited reader gives, the same value or the same failure.
#include "brenk_common/utils/json_ends_early.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brenk_common/utils/json.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_seed.h"

namespace {

namespace json = brenk::json;

enum class TextOutcome { Value, CutOff, Malformed };

const char* outcomeName(TextOutcome outcome) {
  switch (outcome) {
    case TextOutcome::Value: return "a value";
    case TextOutcome::CutOff: return "cut off";
    case TextOutcome::Malformed: return "malformed";
  }
  return "?";
}

// What is made of a text: its outcome, and the value's written form or the failure's text.
struct TextReading {
  TextOutcome outcome;
  std::string detail;
  bool operator==(const TextReading&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TextReading& reading) {
  return out << outcomeName(reading.outcome) << " " << reading.detail.substr(0, 200);
}

TextReading readInOnePass(std::string_view text) {
  try {
    const auto value = json::parseUnlessEndsEarly(text);
    if (!value) return {TextOutcome::CutOff, {}};
    return {TextOutcome::Value, value->dump()};
  } catch (const brenk::FormatError& e) {
    return {TextOutcome::Malformed, e.toString().toStdString()};
  }
}

// The same from the two passes the one above replaces: the end check, then the limited reader.
TextReading readInTwoPasses(std::string_view text) {
  if (json::endsEarly(text)) return {TextOutcome::CutOff, {}};
  try {
    return {TextOutcome::Value, json::parse(text).dump()};
  } catch (const brenk::FormatError& e) {
    return {TextOutcome::Malformed, e.toString().toStdString()};
  }
}

struct EndCase {
  const char* name;
  std::string text;
  TextOutcome expected;
};

std::string repeatedChar(char c, std::size_t n) { return std::string(n, c); }

TEST(JsonEndsEarly, EachKindOfTextIsTakenAsTheCheckAndTheReaderTakeIt) {
  const std::vector<EndCase> cases = {
      {"an object", R"({"a":[1,2.0,{"b":"c"}],"d":null})", TextOutcome::Value},
      {"a list", "[true,false,-0,1e3]", TextOutcome::Value},
      {"a bare number", "42", TextOutcome::Value},
      {"a bare text", R"("text")", TextOutcome::Value},
      {"keys twice, the last value kept in the first place", R"({"a":1,"b":2,"a":3})", TextOutcome::Value},
      {"white space around", " {\"a\":1}\n ", TextOutcome::Value},
      {"cut inside a list", R"({"a":[1,2)", TextOutcome::CutOff},
      {"cut inside a text", R"({"a":"te)", TextOutcome::CutOff},
      {"cut inside a literal", R"({"a":tru)", TextOutcome::CutOff},
      {"cut inside an escape", R"(["\u00)", TextOutcome::CutOff},
      {"cut after a key", R"({"a")", TextOutcome::CutOff},
      {"cut after a comma", "[1,", TextOutcome::CutOff},
      {"cut inside a character of two bytes", "[\"\xc3", TextOutcome::CutOff},
      {"white space alone", "  ", TextOutcome::CutOff},
      {"nothing", "", TextOutcome::CutOff},
      // The parser counts the character it fails on as read, and looks one past a number: text
      // that goes wrong at its very last character stops early too.
      {"a wrong last character", R"({"a":1,})", TextOutcome::CutOff},
      {"a close too many at the end", "[1]]", TextOutcome::CutOff},
      {"a stray letter at the end", R"({"a":1} x)", TextOutcome::CutOff},
      {"a number beyond the range ending the text", "1e99999", TextOutcome::CutOff},
      {"a number beyond the range inside a list", "[1e99999]", TextOutcome::Malformed},
      {"a comma before a close, then more", "[1,]\n", TextOutcome::Malformed},
      {"a value missing", R"({"a":,1})", TextOutcome::Malformed},
      {"a missing colon", R"({"a" 1})", TextOutcome::Malformed},
      {"a second value", R"({"a":1} {})", TextOutcome::Malformed},
      {"a close too many, then more", "[1]] ", TextOutcome::Malformed},
      {"a byte that is no UTF-8", "[\"\xff\"]", TextOutcome::Malformed},
      {"a control character in a text", "[\"a\x01\"]", TextOutcome::Malformed},
      {"open past the nesting limit", repeatedChar('[', 600), TextOutcome::CutOff},
      {"a text open past the nesting limit", repeatedChar('[', 600) + "\"ab", TextOutcome::CutOff},
      {"closed past the nesting limit", repeatedChar('[', 600) + repeatedChar(']', 600), TextOutcome::Malformed},
      {"wrong before the nesting limit", "[x" + repeatedChar('[', 600), TextOutcome::Malformed},
      {"within the nesting limit", repeatedChar('[', 512) + repeatedChar(']', 512), TextOutcome::Value},
      {"cut within the nesting limit", repeatedChar('[', 512) + repeatedChar(']', 511), TextOutcome::CutOff},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TextReading twice = readInTwoPasses(c.text);
    EXPECT_EQ(twice.outcome, c.expected) << outcomeName(twice.outcome);
    EXPECT_EQ(readInOnePass(c.text), twice);
  }
  // The failure of malformed text is the limited reader's own.
  EXPECT_EQ(readInOnePass(repeatedChar('[', 600) + repeatedChar(']', 600)).detail,
            "FormatException: JSON nested deeper than 512 levels");
}

// Answers of the stand-in's demo account, as the sign-in and the home page read them.
class JsonEndsEarlyOfAnswers : public testsupport::StandinTest {};

// Cut at many places, and with one byte changed or dropped, a real answer reads the same in one
// pass as in two.
TEST_F(JsonEndsEarlyOfAnswers, CutAndCorruptedAnswersReadAsInTwoPasses) {
  standin::seedDemoData(standin());
  const std::vector<std::string> answers = {
      demoAnswer("POST", QStringLiteral("/go-api/assessments"), R"({"first":12,"offset":0,"excludeProjectManagement":true})"),
      demoAnswer("GET", QStringLiteral("/go-api/users/by-email?email=demo%40kestrova.test")),
  };
  for (const std::string& text : answers) {
    ASSERT_GT(text.size(), 200u);
    EXPECT_EQ(readInOnePass(text).outcome, TextOutcome::Value);
    EXPECT_EQ(readInOnePass(text), readInTwoPasses(text));
    // Every cut in the first two hundred and the last forty bytes, and some between.
    std::vector<std::size_t> cuts;
    for (std::size_t n = 0; n < text.size(); n += (n < 200 || n + 40 > text.size()) ? 1 : 997) cuts.push_back(n);
    for (const std::size_t n : cuts) {
      const std::string_view cut(text.data(), n);
      const TextReading once = readInOnePass(cut);
      EXPECT_EQ(once.outcome, TextOutcome::CutOff) << "cut at " << n;
      EXPECT_EQ(once, readInTwoPasses(cut)) << "cut at " << n;
    }
    const std::string replacements[] = {"}", "]", ",", "\"", "\\", ":", "x", "\xff", "\x01", ""};
    for (std::size_t at = 0; at < text.size(); at += 1 + text.size() / 16) {
      for (const std::string& by : replacements) {
        const std::string changed = text.substr(0, at) + by + text.substr(at + 1);
        EXPECT_EQ(readInOnePass(changed), readInTwoPasses(changed)) << "byte " << at << " changed";
        // And the changed text cut a little after the change.
        const std::string_view cut(changed.data(), std::min(changed.size(), at + 7));
        EXPECT_EQ(readInOnePass(cut), readInTwoPasses(cut)) << "byte " << at << " changed, cut at " << cut.size();
      }
    }
  }
}

}  // namespace
