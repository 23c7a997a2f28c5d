#include "brenk_common/models/assessment.h"
#include "brenk_common/models/event.h"
#include "record_test_support.h"

using namespace brenk;
using namespace recordtest;

TEST(Event, ReadsAndWritesInOrder) {
  const RoundTrip cases[] = {
      {R"({"id":"e"})", R"({"id":"e"})"},
      {R"({"id":"e","images":[],"assessments":null,"eventType":null,"currentStep":null,"status":null})", R"({"id":"e"})"},
      {R"({"currentStep":"evidence","extractedDetails":"{\"a\":1}","isMakeSafe":false,"dateOfLoss":"2024-05-01",
          "eventType":"Motor","claimNumber":"C-1","name":"Storm","status":"processing","id":"e",
          "documents":[{"id":"d","bucket":"b","key":"k"}],"assessments":[{"id":"a1","name":"Roof"}],"images":[{"name":"p1"}]})",
       R"({"id":"e","status":"IN_PROGRESS","name":"Storm","claimNumber":"C-1","eventType":"VEHICLE","dateOfLoss":")"
       "@LOSS@"
       R"(","isMakeSafe":false,"extractedDetails":"{\"a\":1}","currentStep":"EVIDENCE","assessments":[{"id":"a1","name":"Roof"}],"images":[{"id":"","name":"p1"}],"documents":[{"id":"d","bucket":"b","key":"k"}]})"},
  };
  const std::string loss = DateTime::fromParts(2024, 5, 1).toUtc().toIso8601().toStdString();
  for (const auto& c : cases) {
    std::string expected = c.out;
    if (auto at = expected.find("@LOSS@"); at != std::string::npos) expected.replace(at, 6, loss);
    EXPECT_EQ(dump(Event::fromJson(parse(c.in)).toJson()), expected) << c.in;
  }
  const Event e = Event::fromJson(parse(R"({"id":"e","eventType":"flood","currentStep":"nowhere"})"));
  EXPECT_EQ(e.eventType, EventType::other);
  EXPECT_EQ(e.currentStep, ClaimStep::describe);
  EXPECT_FALSE(e.status.has_value());
  EXPECT_EQ(e["eventType"].value<EventType>(), EventType::other);

  expectFailures({{R"({"name":"n"})", Failure::type},
                  {R"({"id":"e","isMakeSafe":"yes"})", Failure::type},
                  {R"({"id":"e","assessments":{}})", Failure::type},
                  {R"({"id":"e","images":["x"]})", Failure::type},
                  {R"({"id":"e","documents":[null]})", Failure::type},
                  {R"({"id":"e","assessments":[{"name":"no id"}]})", Failure::type},
                  {R"({"id":"e","claimSummary":1})", Failure::type},
                  {R"({"id":"e","dateOfClaim":"the 5th"})", Failure::format}},
                 [](const Json& j) { return Event::fromJson(j); });
}

TEST(Event, ExtractedDetailsDecodeOnlyAnObject) {
  struct Case {
    const char* details;
    const char* expected;
  } cases[] = {
      {R"({"cause":"wind","rooms":2})", R"({"cause":"wind","rooms":2})"},
      {"[1,2]", "{}"},
      {"null", "{}"},
      {"not json", "{}"},
      {"", "{}"},
  };
  for (const auto& c : cases) {
    Event e(QStringLiteral("e"));
    e.extractedDetails = QString::fromUtf8(c.details);
    EXPECT_EQ(dump(e.extractedDetailsMap()), c.expected) << c.details;
    EXPECT_EQ(e.extractedDetails, QString::fromUtf8(c.details));
  }
}

TEST(ClaimPhoto, ReadsMetadataAndScoresLeniently) {
  const RoundTrip cases[] = {
      {R"({})", R"({"id":""})"},
      {R"({"metadata":"{\"lens\":\"wide\"}","qualityScore":"0.75","relevanceScore":1,"isRelevant":true,"name":"Roof"})",
       R"({"id":"","name":"Roof","isRelevant":true,"qualityScore":0.75,"relevanceScore":1.0,"metadata":"{\"lens\":\"wide\"}"})"},
      {R"({"id":"c","metadata":{"a":[1]},"qualityScore":"high"})", R"({"id":"c","metadata":"{\"a\":[1]}"})"},
      {R"({"id":"c","metadata":"[1]"})", R"({"id":"c"})"},
      {R"({"id":"c","metadata":"oops"})", R"({"id":"c"})"},
      {R"({"id":"c","metadata":42})", R"({"id":"c"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(ClaimPhoto::fromJson(parse(c.in)).toJson()), c.out) << c.in;

  EXPECT_EQ(ClaimPhoto::fromJson(parse(R"({"name":""})")).displayName(), QString());
  EXPECT_EQ(ClaimPhoto::fromJson(parse(R"({})")).displayName(), QStringLiteral("Evidence Photo"));
  EXPECT_EQ(ClaimPhoto::fromJson(parse(R"({"s3Object":{"id":"s","key":"claims/c1/roof.jpg"}})")).displayName(),
            QStringLiteral("roof.jpg"));
  EXPECT_EQ(ClaimPhoto::fromJson(parse(R"({"s3Object":{"id":"s","key":"roof.jpg"}})")).displayName(),
            QStringLiteral("roof.jpg"));
  EXPECT_EQ(dump(ClaimPhoto::fromJson(parse(R"({"userFeedback":"ok","s3Object":{"id":"s","bucket":"b","key":"k"},"name":"N"})"))
                     .toJson()),
            R"({"id":"","name":"N","s3Object":{"id":"s","bucket":"b","key":"k"},"userFeedback":"ok"})");

  expectFailures({{R"({"id":5})", Failure::type},
                  {R"({"qualityScore":true})", Failure::type},
                  {R"({"isRelevant":"yes"})", Failure::type},
                  {R"({"userFeedback":1})", Failure::type},
                  {R"({"s3Object":"k"})", Failure::type},
                  {R"({"createdAt":"x"})", Failure::format}},
                 [](const Json& j) { return ClaimPhoto::fromJson(j); });
}
