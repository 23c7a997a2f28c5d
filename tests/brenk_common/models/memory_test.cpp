/*
 * Checks how Memory is read from JSON and written back, and the words of MemoryScope. The fixture
 * fixes the global clock at a UTC time for each of its tests, because missing dates are filled
 * with the time of reading. Cases then parse a text, build a Memory and compare its fields, its
 * written form or the kind of failure.
 */
#include <gtest/gtest.h>

#include <memory>

#include "brenk_common/models/enums/memory_scope.h"
#include "brenk_common/models/memory.h"
#include "tests/brenk_common/models/record_test_support.h"
#include "tests/support/fake_clock.h"

using namespace brenk;

namespace {

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { Clock::setGlobal(clock_); }
  void TearDown() override { Clock::setGlobal(nullptr); }
  // gtest builds a new fixture object per test, so each one starts with its own clock.
  std::shared_ptr<testsupport::FakeClock> clock_ =
      std::make_shared<testsupport::FakeClock>(DateTime::fromParts(2026, 3, 4, 5, 6, 7, 0, 0, true));
};

TEST_F(MemoryTest, MissingAndNullValuesReadAsEmptyTextsAndTheTimeOfReading) {
  // An absent key and a null one must give the same result, so both texts run through the same
  // checks.
  for (const char* text : {"{}", R"({"uid":null,"name":null,"content":null,"userUid":null,"assessmentUid":null,)"
                                 R"("createdAt":null,"updatedAt":null})"}) {
    const Memory memory = Memory::fromJson(recordtest::parse(text));
    EXPECT_EQ(memory.uid, QString()) << text;
    EXPECT_EQ(memory.name, QString());
    EXPECT_EQ(memory.content, QString());
    EXPECT_EQ(memory.userUid, QString());
    EXPECT_EQ(memory.assessmentUid, QString());
    // Instants are compared rather than date objects, because the record holds local time while
    // the clock was built in UTC.
    EXPECT_EQ(memory.createdAt.millisecondsSinceEpoch(), clock_->now().millisecondsSinceEpoch());
    EXPECT_EQ(memory.updatedAt.millisecondsSinceEpoch(), clock_->now().millisecondsSinceEpoch());
    EXPECT_FALSE(memory.createdAt.isUtc());  // local time
  }
  // The local dates are converted to UTC on writing, so the expected text does not depend on the
  // zone the test runs in.
  EXPECT_EQ(recordtest::dump(Memory::fromJson(recordtest::parse(R"({"assessmentUid":null})")).toJson()),
            R"({"uid":"","name":"","content":"","userUid":"","assessmentUid":"",)"
            R"("createdAt":"2026-03-04T05:06:07.000Z","updatedAt":"2026-03-04T05:06:07.000Z"})");
}

TEST_F(MemoryTest, WritesTheKeysInOrderAndKeepsEveryTextThroughARoundTrip) {
  // The keys come in a different order from the expected output, which shows that the order is the
  // writer's own.
  const char* in = R"({"updatedAt":"2025-02-01T10:00:00.250Z","content":"# Rates\n- labour **95**","name":"Rates",)"
                   R"("uid":"m-1","assessmentUid":"a 1","userUid":"u-1","createdAt":"2025-01-31T23:59:59Z"})";
  const Memory memory = Memory::fromJson(recordtest::parse(in));
  const Json written = memory.toJson();
  EXPECT_EQ(recordtest::dump(written),
            R"({"uid":"m-1","name":"Rates","content":"# Rates\n- labour **95**","userUid":"u-1",)"
            R"("assessmentUid":"a 1","createdAt":"2025-01-31T23:59:59.000Z","updatedAt":"2025-02-01T10:00:00.250Z"})");
  EXPECT_EQ(recordtest::dump(Memory::fromJson(written).toJson()), recordtest::dump(written));
  // A date with an offset is the same instant written in UTC.
  EXPECT_EQ(Memory::fromJson(recordtest::parse(R"({"createdAt":"2025-01-01T12:00:00+02:00"})"))
                .toJson()["createdAt"]
                .get<std::string>(),
            "2025-01-01T10:00:00.000Z");
}

TEST_F(MemoryTest, RefusesValuesOfTheWrongKindAndDatesThatAreNotIso8601) {
  using recordtest::Failure;
  // A JSON value of another kind is a type failure, while text that is no date is a format
  // failure. Empty text counts as an unreadable date, unlike null, which takes the current time.
  recordtest::expectFailures(
      {
          {R"({"uid":7})", Failure::type},
          {R"({"name":true})", Failure::type},
          {R"({"content":["a"]})", Failure::type},
          {R"({"userUid":{}})", Failure::type},
          {R"({"assessmentUid":1.5})", Failure::type},
          {R"({"createdAt":1700000000})", Failure::type},
          {R"({"updatedAt":{"date":"2025-01-01"}})", Failure::type},
          {R"("not an object")", Failure::type},
          {R"({"createdAt":"yesterday"})", Failure::format},
          {R"({"updatedAt":""})", Failure::format},
      },
      [](const Json& json) { return Memory::fromJson(json); });
}

TEST(MemoryScopeWords, AreTheValuesNames) {
  const struct {
    MemoryScope scope;
    const char* wire;
    const char* text;
  } cases[] = {{MemoryScope::user, "user", "MemoryScope.user"},
               {MemoryScope::company, "company", "MemoryScope.company"},
               {MemoryScope::assessment, "assessment", "MemoryScope.assessment"}};
  // toWire gives the bare word, toString the same word prefixed with the type name.
  for (const auto& c : cases) {
    EXPECT_EQ(toWire(c.scope), QLatin1String(c.wire));
    EXPECT_EQ(toString(c.scope), QLatin1String(c.text));
  }
}

}  // namespace
