/*
 * Checks how a TranscriptSegment is written to and read from its JSON map, and how copyWith
 * changes one field and keeps the rest.
 */
#include "brenk_common/services/speech/transcript_segment.h"

#include <gtest/gtest.h>

#include "brenk_common/error/errors.h"

using brenk::Json;
using brenk::TranscriptSegment;

TEST(TranscriptSegment, MapFormRoundTripsAndCopyWithKeepsTextAndStart) {
  const TranscriptSegment partial(QStringLiteral("so the roof"), QStringLiteral("Speaker 2"), 12.25, true);
  const Json map = partial.toMap();
  // Comparing the dumped text pins the key names, their order and the plain number form of
  // startTime, which comparing fields would miss.
  EXPECT_EQ(map.dump(), R"({"text":"so the roof","speaker":"Speaker 2","startTime":12.25,"isPartial":true})");
  const TranscriptSegment back = TranscriptSegment::fromMap(map);
  EXPECT_EQ(back.text(), partial.text());
  EXPECT_EQ(back.speaker(), partial.speaker());
  EXPECT_DOUBLE_EQ(back.startTime(), 12.25);
  EXPECT_TRUE(back.isPartial());

  // An empty first argument keeps the speaker while the second turns the partial into a final; the
  // later call leaves the second out and isPartial stays true.
  const TranscriptSegment final = partial.copyWith(std::nullopt, false);
  EXPECT_FALSE(final.isPartial());
  EXPECT_EQ(final.text(), partial.text());
  EXPECT_EQ(final.speaker(), partial.speaker());
  EXPECT_DOUBLE_EQ(final.startTime(), partial.startTime());
  const TranscriptSegment relabelled = partial.copyWith(QStringLiteral("Speaker 1"));
  EXPECT_EQ(relabelled.speaker(), QStringLiteral("Speaker 1"));
  EXPECT_TRUE(relabelled.isPartial());
}

TEST(TranscriptSegment, FromMapWidensAnIntegerStartDefaultsToFinalAndRefusesMistypedFields) {
  const TranscriptSegment widened = TranscriptSegment::fromMap(Json::parse(R"({"text":"a","speaker":"Speaker 1","startTime":3})"));
  EXPECT_DOUBLE_EQ(widened.startTime(), 3.0);
  EXPECT_FALSE(widened.isPartial());

  // Each text is valid JSON, so the TypeError comes from fromMap and not from the parser. A
  // missing, null or mistyped field is refused, and so is a quoted number or a top-level array.
  const char* refused[] = {
      R"({"speaker":"Speaker 1","startTime":1})",
      R"({"text":7,"speaker":"Speaker 1","startTime":1})",
      R"({"text":"a","startTime":1})",
      R"({"text":"a","speaker":null,"startTime":1})",
      R"({"text":"a","speaker":"Speaker 1"})",
      R"({"text":"a","speaker":"Speaker 1","startTime":"1"})",
      R"(["a"])",
  };
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_THROW(TranscriptSegment::fromMap(Json::parse(text)), brenk::TypeError);
  }
}
