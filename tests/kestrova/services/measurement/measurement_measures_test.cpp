/*
 * Checks the way from a shape's geometry to the text and the fields shown for it. measuresOf turns
 * fractions into pixel lengths and areas, a MeasurementScale derives metres per pixel from a
 * reference line with a known length, and MeasurementFormatter prints metres, feet or, without a
 * scale, plain pixels. measureLabels and measurementResultFields combine these for labels and for
 * the saved result. ReferenceLength reads the length typed for the reference.
 */
#include <gtest/gtest.h>

#include "kestrova/services/measurement/measurement_shapes.h"
#include "kestrova/services/measurement/measurement_units.h"

using namespace kestrova;
using brenk::AnnotationPaint;
using brenk::AnnotationRect;
using brenk::FreeformAnnotation;
using brenk::LinearAnnotation;
using brenk::RectangleAnnotation;

namespace {

// A 1000 × 1000 px photo: fractions are thousandths of a pixel count.
const QSizeF kMeasuresImage(1000, 1000);

// The line is level and starts at 0.1, so its length comes from the x fractions alone: 250 px ends
// at 0.35. Up to 900 px stay inside the picture.
std::shared_ptr<LinearAnnotation> lineOf(double pixels) {
  return std::make_shared<LinearAnnotation>(QStringLiteral("l"), brenk::AnnotationType::line, AnnotationPaint{},
                                            QPointF(0.1, 0.2), QPointF(0.1 + pixels / 1000, 0.2));
}

}  // namespace

TEST(MeasurementMeasuresTest, LabelsFollowTheReferenceAndTheUnitSystem) {
  // A reference of 400 px given 2.00 m.
  const MeasurementScale scale{measuresOf(*lineOf(400), kMeasuresImage).length, ReferenceLength{2, QStringLiteral("m")}};
  // 2 m over 400 px is 0.005 m per pixel, the factor behind the metric rows below.
  ASSERT_TRUE(scale.metresPerPixel());
  const MeasurementFormatter metric(scale.metresPerPixel(), MeasurementUnitSystem::metric);
  const MeasurementFormatter imperial(scale.metresPerPixel(), MeasurementUnitSystem::imperial);
  const MeasurementFormatter pixels(std::nullopt, MeasurementUnitSystem::metric);

  const RectangleAnnotation rect(QStringLiteral("r"), AnnotationPaint{}, AnnotationRect{0.1, 0.1, 0.3, 0.2});
  const FreeformAnnotation triangle(QStringLiteral("t"), AnnotationPaint{}, {{0, 0}, {0.4, 0}, {0, 0.3}}, true);

  struct Row {
    const char* name;
    // The rows hold references, so shapes and formatters must outlive the table.
    const brenk::Annotation& shape;
    const MeasurementFormatter& formatter;
    QStringList expected;
  };
  // Kept in a variable because a row refers to the line itself; a temporary would be gone before
  // the loop reads it.
  const auto line = lineOf(250);
  // Lengths take the factor once and areas twice. The triangle has sides of 400, 300 and 500 px,
  // so 1200 × 0.005 = 6.00 m around, and 60000 px² × 0.005² = 1.50 m². In feet the line is 1.25 /
  // 0.3048 = 4.10.
  const std::vector<Row> rows{
      {"line, metric", *line, metric, {QStringLiteral("1.25 m")}},
      {"line, imperial", *line, imperial, {QStringLiteral("4.10 ft")}},
      {"line, no reference", *line, pixels, {QStringLiteral("250 px")}},
      {"rectangle", rect, metric, {QStringLiteral("1.00 m × 0.50 m"), QStringLiteral("0.50 m²")}},
      {"rectangle, no reference", rect, pixels, {QStringLiteral("200 px × 100 px"), QStringLiteral("20000 px²")}},
      {"triangle", triangle, metric, {QStringLiteral("6.00 m"), QStringLiteral("1.50 m²")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(measureLabels(measuresOf(row.shape, kMeasuresImage), row.formatter), row.expected);
  }
}

TEST(MeasurementMeasuresTest, FormatsMetresFeetAndPixels) {
  const MeasurementFormatter metric(0.01, MeasurementUnitSystem::metric);
  const MeasurementFormatter imperial(0.01, MeasurementUnitSystem::imperial);
  // Without metres per pixel the unit system has no effect: even imperial prints px.
  const MeasurementFormatter pixels(std::nullopt, MeasurementUnitSystem::imperial);
  EXPECT_EQ(metric.formatLength(300), QStringLiteral("3.00 m"));
  EXPECT_EQ(metric.formatArea(5000), QStringLiteral("0.50 m²"));
  EXPECT_EQ(imperial.formatLength(300), QStringLiteral("9.84 ft"));
  // 150000 px² × 0.01² = 15 m², and dividing by 0.3048² gives 161.46 ft².
  EXPECT_EQ(imperial.formatArea(150000), QStringLiteral("161.46 ft²"));
  EXPECT_EQ(pixels.formatLength(300), QStringLiteral("300 px"));
  EXPECT_EQ(pixels.formatArea(60000), QStringLiteral("60000 px²"));
  EXPECT_EQ(measurementUnitSystemFromText(QStringLiteral("imperial")), MeasurementUnitSystem::imperial);
  EXPECT_EQ(measurementUnitSystemFromText(QStringLiteral("metric")), MeasurementUnitSystem::metric);
  // With no stored text the system is metric.
  EXPECT_EQ(measurementUnitSystemFromText(std::nullopt), MeasurementUnitSystem::metric);
}

TEST(MeasurementMeasuresTest, ReadsReferenceLengths) {
  // A bare number takes the unit given as second argument, or metres without one. A unit in the
  // text is read from there, and a comma counts as the decimal sign.
  EXPECT_EQ(ReferenceLength::parse(QStringLiteral("2")), (ReferenceLength{2, QStringLiteral("m")}));
  EXPECT_EQ(ReferenceLength::parse(QStringLiteral("6,5 ft")), (ReferenceLength{6.5, QStringLiteral("ft")}));
  EXPECT_EQ(ReferenceLength::parse(QStringLiteral("3"), QStringLiteral("ft")), (ReferenceLength{3, QStringLiteral("ft")}));
  // Zero and negative lengths are refused along with unreadable text, since a scale can't be
  // derived from them.
  for (const char* bad : {"", "0", "-2 m", "2 yd", "two"}) EXPECT_FALSE(ReferenceLength::parse(QString::fromLatin1(bad))) << bad;
  const ReferenceLength feet{10, QStringLiteral("ft")};
  EXPECT_DOUBLE_EQ(feet.metres(), 3.048);
  // The text form must parse back to an equal value, because it is also what the result fields
  // store.
  EXPECT_EQ(ReferenceLength::parse(feet.text()), feet);
}

TEST(MeasurementMeasuresTest, ResultFieldsCarryUnitsExpectedMeasuresAndTheReference) {
  const MeasurementScale scale{400, ReferenceLength{2, QStringLiteral("m")}};
  const MeasurementFormatter metric(scale.metresPerPixel(), MeasurementUnitSystem::metric);
  auto reference = lineOf(400);
  auto other = lineOf(250);
  other->label = QStringLiteral("Door");
  // The flag beside each shape marks the reference line.
  const brenk::Json fields = measurementResultFields({{reference, true}, {other, false}}, kMeasuresImage, metric, scale);
  ASSERT_EQ(fields["annotations"].size(), 2u);
  EXPECT_EQ(fields["annotations"][0]["metadata"]["isReference"], true);
  EXPECT_EQ(fields["annotations"][1]["label"], "Door");
  EXPECT_EQ(fields["annotations"][1]["unit"], "m");
  // The field holds the unrounded number in the unit named next to it: 250 × 2 / 400 = 1.25.
  EXPECT_NEAR(fields["annotations"][1]["expectedLength"].get<double>(), 1.25, 1e-12);
  // The reference line is listed among the measurements too.
  EXPECT_EQ(fields["measurements"].size(), 2u);
  EXPECT_EQ(fields["scaleReferenceDetected"], true);
  EXPECT_EQ(fields["scaleReferenceType"], "reference_line");
  EXPECT_EQ(fields["scaleReferenceValue"], "2 m");

  const brenk::Json unscaled = measurementResultFields({{lineOf(250), false}}, kMeasuresImage,
                                                       MeasurementFormatter(std::nullopt, MeasurementUnitSystem::metric),
                                                       std::nullopt);
  EXPECT_TRUE(unscaled["annotations"][0]["unit"].is_null());
  // Without a reference the key is absent and not false, while the unit is present as null.
  EXPECT_FALSE(unscaled.contains("scaleReferenceDetected"));
}
