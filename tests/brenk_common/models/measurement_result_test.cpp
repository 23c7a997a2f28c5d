/*
 * Pins how measurement records are read from JSON and written back. Table rows go through the
 * parse helper into fromJson and are compared field by field, while longer cases compare the
 * dumped text, which makes key order and number form part of the contract. Some output is fed back
 * into fromJson to show that a second pass changes nothing. The id test replaces the global clock
 * and has to put it back for the tests that follow.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/annotation.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/measurement_result.h"
#include "tests/support/fake_clock.h"

using namespace brenk;

namespace {
Json parseMeasurementResult(const char* text) { return json::parse(std::string_view(text)); }
}  // namespace

// A camel-case key beats its snake-case twin when it holds a value: 90 beside 80 gives 90, but
// null beside 80 gives 80. Being set is what counts, not being true, so scaleReferenceDetected
// false still wins over detected true in the nested scale_reference.
TEST(ImageMeasurementResult, ReadsCamelCaseThenSnakeCaseTwins) {
  struct Case {
    const char* json;
    std::optional<qint64> overall;
    std::optional<bool> detected;
    std::optional<QString> value;
  } cases[] = {
      {R"({"overall_confidence":80})", 80, std::nullopt, std::nullopt},
      {R"({"overallConfidence":90,"overall_confidence":80})", 90, std::nullopt, std::nullopt},
      {R"({"overallConfidence":null,"overall_confidence":80})", 80, std::nullopt, std::nullopt},
      {R"({"scale_reference":{"detected":true,"value":"1:100"}})", std::nullopt, true, QStringLiteral("1:100")},
      {R"({"scaleReferenceDetected":false,"scale_reference":{"detected":true,"value":"1:50"},"scaleReferenceValue":"1:20"})",
       std::nullopt, false, QStringLiteral("1:20")},
  };
  for (const auto& c : cases) {
    const auto r = ImageMeasurementResult::fromJson(parseMeasurementResult(c.json));
    EXPECT_EQ(r.overallConfidence, c.overall) << c.json;
    EXPECT_EQ(r.scaleReferenceDetected, c.detected) << c.json;
    EXPECT_EQ(r.scaleReferenceValue, c.value) << c.json;
  }
  // The nested scale_reference is flattened on writing into two top-level keys, and absent values
  // are left out. An empty method stays empty; the default text is for a missing key.
  const auto r = ImageMeasurementResult::fromJson(parseMeasurementResult(
      R"({"id":"r1","scale_reference":{"detected":true,"value":"1:100"},"analysis_summary":"ok","method":""})"));
  EXPECT_EQ(json::dump(r.toJson()),
            QByteArray(R"({"id":"r1","method":"","analysisSummary":"ok","scaleReferenceDetected":true,"scaleReferenceValue":"1:100"})"));
}

TEST(ImageMeasurementResult, PageStatusAndNestedRecords) {
  // A page without an id is dropped whole, although it has a page number.
  const auto noId = ImageMeasurementResult::fromJson(parseMeasurementResult(R"({"pdfPage":{"pageNumber":2}})"));
  EXPECT_EQ(noId.pdfPage, nullptr);
  EXPECT_FALSE(noId.pdfPageId.has_value());
  EXPECT_EQ(noId.method, QStringLiteral("AI analysis"));
  EXPECT_FALSE(noId.status.has_value());

  const auto withPage = ImageMeasurementResult::fromJson(parseMeasurementResult(
      R"({"id":"r","status":"failed","pdfPage":{"id":"p7","pageNumber":2},)"
      R"("measurements":[{"type":"area","value":3,"unit":"m2"}],)"
      R"("annotations":[{"id":"a","type":"AnnotationType.line","startPoint":{"x":0,"y":0},"endPoint":{"x":1,"y":1},)"
      R"("paint":{"color":4278190080,"strokeWidth":1}}]})"));
  // The input has no pdfPageId, so it is filled from the id of the nested page.
  EXPECT_EQ(withPage.pdfPageId, QStringLiteral("p7"));
  ASSERT_NE(withPage.pdfPage, nullptr);
  EXPECT_EQ(withPage.pdfPage->pageNumber, 2);
  EXPECT_EQ(withPage.status, ProcessingStatus::errored);
  const Json out = withPage.toJson();
  EXPECT_EQ(out["status"], "ERRORED");
  EXPECT_EQ(json::dump(out["measurements"]), QByteArray(R"([{"type":"area","description":"","value":3.0,"unit":"m2"}])"));
  EXPECT_EQ(out["annotations"][0]["type"], "AnnotationType.line");
  EXPECT_EQ(json::dump(ImageMeasurementResult::fromJson(out).toJson()), json::dump(out));
  EXPECT_TRUE(withPage.toMap().contains("source"));
  EXPECT_FALSE(withPage["source"].isValid());

  // A fractional overallConfidence is refused here, and a bad entry deep inside a list, such as
  // the text 2 among edgeLengths, fails the whole result.
  const char* failing[] = {R"({"id":3})", R"({"overallConfidence":80.5})", R"({"scaleReferenceDetected":"yes"})",
                           R"({"scale_reference":"1:100"})", R"({"pdfPage":"p"})", R"({"measurements":{}})",
                           R"({"annotations":[{"id":"a"}]})", R"({"measurements":[{"value":"3"}]})",
                           R"({"measurements":[{"edgeLengths":[1,"2"]}]})"};
  for (const char* t : failing) EXPECT_ANY_THROW(ImageMeasurementResult::fromJson(parseMeasurementResult(t))) << t;
}

TEST(MeasurementResult, PlainAndNamedForms) {
  // Rows with name and explanation keys, even null ones, take the named form: description comes
  // from name, and value from a measure. Area 12 wins over value 99 and brings m² in place of ft,
  // volume 2.5 wins over area 3, and null measures are passed over to reach width 2. A given type
  // such as custom is kept.
  struct Case {
    const char* json;
    const char* type;
    double value;
    const char* unit;
    const char* description;
  } cases[] = {
      {"{}", "linear", 0.0, "cm", ""},
      {R"({"type":"depth","value":4,"unit":"mm","description":"Crack"})", "depth", 4.0, "mm", "Crack"},
      {R"({"name":"Floor","explanation":null,"area":12,"value":99,"unit":"ft","description":"ignored"})", "2d_surface",
       12.0, "m²", "Floor"},
      {R"({"name":"Tank","explanation":"e","volume":2.5,"area":3})", "3d_object", 2.5, "m³", "Tank"},
      {R"({"name":"Beam","explanation":"e","volume":null,"area":null,"width":2})", "linear", 2.0, "m", "Beam"},
      {R"({"name":null,"explanation":"e"})", "unknown", 0.0, "m", ""},
      {R"({"name":"n","explanation":"e","type":"custom","area":1})", "custom", 1.0, "m²", "n"},
  };
  for (const auto& c : cases) {
    const auto m = MeasurementResult::fromJson(parseMeasurementResult(c.json));
    EXPECT_EQ(m.type, QString::fromUtf8(c.type)) << c.json;
    EXPECT_DOUBLE_EQ(m.value, c.value) << c.json;
    EXPECT_EQ(m.unit, QString::fromUtf8(c.unit)) << c.json;
    EXPECT_EQ(m.description, QString::fromUtf8(c.description)) << c.json;
  }
  // Fractions are cut toward zero, not floored: 87.9 gives 87 and -2.5 gives -2, where flooring
  // would give -3.
  EXPECT_EQ(MeasurementResult::fromJson(parseMeasurementResult(R"({"confidence":87.9})")).confidence, 87);
  EXPECT_EQ(MeasurementResult::fromJson(parseMeasurementResult(R"({"confidence":-2.5})")).confidence, -2);

  // In the plain form area is kept beside value and does not replace it, so value stays 0.0. A
  // createdAt without a zone is written back without one.
  const auto m = MeasurementResult::fromJson(parseMeasurementResult(
      R"({"id":"m","perimeter":4,"edgeLengths":[1,2.5],"createdAt":"2024-05-01T09:30:00","area":1})"));
  const Json out = m.toJson();
  EXPECT_FALSE(out.contains("id"));
  EXPECT_EQ(json::dump(out), QByteArray(R"({"type":"linear","description":"","value":0.0,"unit":"cm","area":1.0,)"
                                        R"("perimeter":4.0,"edgeLengths":[1.0,2.5],"createdAt":"2024-05-01T09:30:00.000"})"));
  EXPECT_TRUE(m.toMap().contains("id"));
  // Indexing covers fewer keys than toJson: perimeter is set to 4 yet yields an invalid variant,
  // while area can be reached.
  EXPECT_FALSE(m["perimeter"].isValid());
  EXPECT_FALSE(m["edgeLengths"].isValid());
  EXPECT_DOUBLE_EQ(m["area"].toDouble(), 1.0);
}

TEST(MeasurementResult, ResultsWithoutIdNeverShareOne) {
  auto clock = std::make_shared<testsupport::FakeClock>(DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000, true));
  Clock::setGlobal(clock);
  const auto a = ImageMeasurementResult::fromJson(parseMeasurementResult("{}"));
  const auto b = ImageMeasurementResult::fromJson(parseMeasurementResult("{}"));  // same millisecond
  const auto c = MeasurementResult::fromJson(parseMeasurementResult("{}"));
  Clock::setGlobal(nullptr);
  EXPECT_NE(a.id, b.id);
  EXPECT_NE(b.id, c.id);
  EXPECT_FALSE(a == b);
  // toLongLong gives 0 for text that is not a number, so this also shows the id is numeric. It is
  // a lower bound because ids made in the same millisecond have to move apart.
  EXPECT_GE(a.id.toLongLong(), 1'700'000'000'000);
  // The generated id is written and read back unchanged.
  EXPECT_EQ(ImageMeasurementResult::fromJson(a.toJson()).id, a.id);
}
