/*
 * Sends the same events to a writer that produces text directly and to one that builds a Json
 * tree, and requires the text to equal the tree's dump byte for byte. The tree's dump serves as
 * the reference, so a new kind of value is covered by adding it to the event list. A few literal
 * expectations pin forms that mere agreement between the two would not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "brenk_common/utils/json_writer.h"

using namespace brenk;

namespace {

// Writes the same events to both writers.
template <typename Events>
std::pair<std::string, Json> writeBoth(Events events) {
  // The events run twice, once for each writer, so the callable must send the same sequence both
  // times. The casts make both runs go through the JsonWriter interface.
  JsonTextWriter text;
  JsonTreeWriter tree;
  events(static_cast<JsonWriter&>(text));
  events(static_cast<JsonWriter&>(tree));
  return {text.take(), tree.take()};
}

}  // namespace

TEST(JsonWriter, TextIsTheDumpOfTheTreeForEveryKindOfValue) {
  const QString texts[] = {QString(),
                           QStringLiteral("plain"),
                           QStringLiteral("quote \" and backslash \\"),
                           QStringLiteral("tab\tnew line\ncarriage\rback\bfeed\f"),
                           QString(QChar(0x01)) + QChar(0x1f) + QChar(0x7f),
                           QStringLiteral("ümlaut, 日本, emoji \U0001F600"),
                           QStringLiteral("/slash/ and </script>")};
  // NaN and infinity have no form in JSON, and the library dumps them as null. The negative zero,
  // the smallest double and 0.1 test that sign and digits come out as the dump has them.
  const double numbers[] = {0.0, -0.0, 1.0, 0.1, 42.5, -3.25, 1e300, 5e-324, 123456789.125,
                            std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  const std::int64_t integers[] = {0, -1, 7, std::numeric_limits<std::int64_t>::max(),
                                   std::numeric_limits<std::int64_t>::min()};
  const auto [text, tree] = writeBoth([&](JsonWriter& out) {
    out.beginObject();
    out.key("texts");
    out.beginArray();
    for (const QString& t : texts) out.string(QStringView(t));
    out.string(std::string_view("utf-8 as given: \xc3\xa9"));
    out.endArray();
    out.key("numbers");
    out.beginArray();
    for (double n : numbers) out.number(n);
    for (std::int64_t i : integers) out.integer(i);
    out.endArray();
    out.field("yes", true);
    out.field("no", false);
    out.field("nothing", nullptr);
    out.key("emptyObject");
    out.beginObject();
    out.endObject();
    out.key("emptyArray");
    out.beginArray();
    out.endArray();
    out.key("nested");
    out.beginArray();
    out.beginObject();
    out.field("k", 1);
    out.endObject();
    out.beginArray();
    out.null();
    out.endArray();
    out.endArray();
    out.field("tree", json::parse(std::string_view(R"({"a":[1,2.5,"x"],"b":{"c":null}})")));
    out.putString("absent", std::nullopt);
    out.putValue("count", std::optional<int>(3));
    out.valueOrNull("missing", std::optional<double>());
    // 21:30 at +12:00 is 09:30 UTC, the form looked for below. For the "held" field the test asks
    // only that both writers agree.
    out.putDateTime("at", DateTime::parse(QStringLiteral("2024-05-01T21:30:00+12:00")));
    out.putDateTimeAsHeld("held", DateTime::parse(QStringLiteral("2024-05-01T21:30:00+12:00")));
    out.endObject();
  });
  EXPECT_EQ(text, tree.dump());
  // And it is JSON that reads back to itself (the tree holds NaN, which equals nothing).
  EXPECT_EQ(Json::parse(text).dump(), text);
  // Agreement with the tree can't show that a time was moved to UTC, nor which escape a control
  // character got, so both are looked up literally.
  EXPECT_NE(text.find(R"("at":"2024-05-01T09:30:00.000Z")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(\u0001\u001f)"), std::string::npos) << text;
}

TEST(JsonWriter, ATopLevelScalarOrListNeedsNoObject) {
  EXPECT_EQ(writeBoth([](JsonWriter& out) { out.string(QStringLiteral("x")); }).first, R"("x")");
  const auto [text, tree] = writeBoth([](JsonWriter& out) {
    out.beginArray();
    out.integer(1);
    out.beginArray();
    // The empty list sits between two numbers to test the commas: one is due before it and one
    // after it, though nothing was written inside.
    out.endArray();
    out.integer(2);
    out.endArray();
  });
  EXPECT_EQ(text, "[1,[],2]");
  EXPECT_EQ(tree.dump(), text);
}

TEST(JsonWriter, TheTreeKeepsTheFirstPlaceAndTheLastValueOfARepeatedKey) {
  JsonTreeWriter tree;
  tree.beginObject();
  tree.field("a", 1);
  tree.field("b", 2);
  // The second "a" replaces the value 1 but doesn't move the key behind "b", which is how a
  // repeated key in parsed text is treated too.
  tree.field("a", 3);
  tree.endObject();
  EXPECT_EQ(tree.take().dump(), R"({"a":3,"b":2})");
}
