/*
 * Checks how Message and LinkedProjectSummary are read from JSON and written back. Metadata is the
 * special case: it is held as an object but written as text, so the tests cover both directions
 * and a full round trip. The summary test needs the fake global clock for its missing dates and
 * resets it before the failing rows.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/message.h"
#include "tests/support/fake_clock.h"

using namespace brenk;

namespace {

Json parseMessage(const char* text) { return json::parse(std::string_view(text)); }

}  // namespace

TEST(Message, ReadsMetadataInEveryForm) {
  // Metadata ends up as an object in each of these rows. Text is parsed and kept if it holds an
  // object; text holding a list such as [1,2], text that is no JSON, and values of other kinds
  // become an empty object instead of an error.
  struct Case {
    const char* in;
    const char* metadata;
  } cases[] = {
      {R"({"id":"m1"})", "{}"},
      {R"({"id":"m1","metadata":null})", "{}"},
      {R"({"id":"m1","metadata":{"a":1}})", R"({"a":1})"},
      {R"({"id":"m1","metadata":"{\"k\":\"v\"}"})", R"({"k":"v"})"},
      {R"({"id":"m1","metadata":"not json"})", "{}"},
      {R"({"id":"m1","metadata":"[1,2]"})", "{}"},
      {R"({"id":"m1","metadata":"{}"})", "{}"},
      {R"({"id":"m1","metadata":12})", "{}"},
      {R"({"id":"m1","metadata":[1]})", "{}"},
      {R"({"id":"m1","metadata":true})", "{}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(json::dump(Message::fromJson(parseMessage(c.in)).metadata), QByteArray(c.metadata)) << c.in;
}

TEST(Message, WritesMetadataAsTextAndReadsItBack) {
  // Content and sender are written even when empty, whereas a null messageType, an empty photoIds
  // list and empty metadata are left out.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"id":"m1"})", R"({"id":"m1","content":"","sender":""})"},
      {R"({"id":"m1","content":null,"photoIds":[],"messageType":null})", R"({"id":"m1","content":"","sender":""})"},
      {R"({"metadata":{"lineItem":"li1"},"photoIds":["i1","i2"],"messageType":"COMMENT","sender":"Ann",)"
       R"("content":"Looks fine","createdAt":"2024-05-01T09:30:00Z","id":"m2"})",
       R"({"id":"m2","createdAt":"2024-05-01T09:30:00.000Z","content":"Looks fine","sender":"Ann",)"
       R"("messageType":"COMMENT","photoIds":["i1","i2"],"metadata":"{\"lineItem\":\"li1\"}"})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(json::dump(Message::fromJson(parseMessage(c.in)).toJson()), QByteArray(c.out)) << c.in;

  // A nested null must survive being turned into text and parsed again.
  const Message first = Message::fromJson(parseMessage(R"({"id":"m","metadata":{"x":[1,{"y":null}]}})"));
  const Message again = Message::fromJson(first.toJson());
  EXPECT_EQ(again.metadata, first.metadata);
  EXPECT_EQ(again["content"].toString(), QString());
}

TEST(Message, RefusesValuesOfTheWrongKind) {
  // The leniency shown for metadata does not extend to these fields, and a missing id is refused
  // too.
  const char* failing[] = {R"({"content":"no id"})", R"({"id":2})", R"({"id":"m","content":5})",
                           R"({"id":"m","sender":{}})", R"({"id":"m","photoIds":[1]})", R"({"id":"m","photoIds":"p"})",
                           R"({"id":"m","messageType":false})"};
  for (const char* text : failing) EXPECT_ANY_THROW(Message::fromJson(parseMessage(text))) << text;
}

TEST(LinkedProjectSummary, FillsMissingValues) {
  auto clock = std::make_shared<testsupport::FakeClock>(DateTime::fromParts(2026, 3, 4, 5, 6, 7, 0, 0, true));
  Clock::setGlobal(clock);
  // An empty createdAt is treated like the missing updatedAt: both take the clock's time.
  const LinkedProjectSummary bare = LinkedProjectSummary::fromJson(parseMessage(R"({"createdAt":""})"));
  EXPECT_EQ(json::dump(bare.toJson()),
            QByteArray(R"({"id":"","name":"","status":"","createdAt":"2026-03-04T05:06:07.000Z",)"
                       R"("updatedAt":"2026-03-04T05:06:07.000Z"})"));
  const LinkedProjectSummary full = LinkedProjectSummary::fromJson(
      parseMessage(R"({"status":"ACTIVE","category":"reno","description":"Kitchen","name":"Job 4","id":"pr1",)"
                   R"("updatedAt":"2024-02-01T00:00:00Z","createdAt":"2024-01-01T00:00:00Z"})"));
  EXPECT_EQ(json::dump(full.toJson()),
            QByteArray(R"({"id":"pr1","name":"Job 4","description":"Kitchen","category":"reno","status":"ACTIVE",)"
                       R"("createdAt":"2024-01-01T00:00:00.000Z","updatedAt":"2024-02-01T00:00:00.000Z"})"));
  Clock::setGlobal(nullptr);
  // An empty date is filled in, but text that is no date still throws.
  const char* failing[] = {R"({"id":1})", R"({"name":[]})", R"({"status":2})", R"({"createdAt":"soon"})",
                           R"({"createdAt":5})", R"([])"};
  for (const char* text : failing) EXPECT_ANY_THROW(LinkedProjectSummary::fromJson(parseMessage(text))) << text;
}
