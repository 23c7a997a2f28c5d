/*
 * Checks how a length or area in pixels on a drawing becomes a real measure once the paper and the
 * scale 1:n are known. A sample PDF gives the page size in points, planPageRenderSize turns it
 * into pixels, pageMillimetresPerPixel or imageMillimetresPerPixel tells how much paper one pixel
 * covers, and metresPerPixelAtScale applies the denominator for MeasurementFormatter. The last
 * three functions return an empty optional when their input can't give a measure.
 */
#include "kestrova/services/measurement/drawing_scale.h"

#include <gtest/gtest.h>

#include <QPdfDocument>

#include "kestrova/services/measurement/measurement_units.h"
#include "kestrova/services/measurement/pdf_document_registry.h"
#include "tests/support/pdf_samples.h"
#include "tests/support/run_sync.h"

using namespace kestrova;

namespace {

// The page's size in points as the renderer reads it, from a PDF of exactly that sheet.
QSizeF drawingScaleTestPageSize(double widthMm, double heightMm) {
  // The file has no stored object, so its id alone tells the sheets apart in the registry; with
  // one fixed id, two sheets held at the same time would share one document.
  brenk::AssessmentFile file = brenk::AssessmentFile::fromJson(
      brenk::Json{{"id", "scale-" + std::to_string(int(widthMm)) + "x" + std::to_string(int(heightMm))}});
  PdfDocumentRef document =
      pdfDocumentRefForFile(file, testsupport::samplePlanPdf(testsupport::millimetresToPoints(widthMm, heightMm)));
  testsupport::runSync(waitUntilLoaded(document));
  // The wait also ends when a load fails, so readiness is tested again before page 0 is read. An
  // ASSERT can't stand here, as the function returns a value.
  EXPECT_TRUE(document->isReady());
  return document->isReady() ? document->document()->pagePointSize(0) : QSizeF();
}

TEST(DrawingScale, PageMeasuresFollowTheSheetAndTheScale) {
  struct Case {
    double pageWidthMm, pageHeightMm;
    QString format;
    double denominator;
    MeasurementUnitSystem system;
    double lineOrWidth, height;  // a line when height is 0, else a rectangle
    QString expected;
  };
  // One pixel at 150 DPI covers 25.4 / 150 = 0.1693 mm of paper, so 1000 px at 1:100 are 16.93 m.
  // A known format replaces the page's own side: 420 mm over the 1754 px of a page 297 mm wide
  // give 23.95 m. A name that is not a known format falls back on the page's points.
  const std::vector<Case> cases = {
      {420, 297, QStringLiteral("Unknown"), 100, MeasurementUnitSystem::metric, 1000, 0, QStringLiteral("16.93 m")},
      {420, 297, QStringLiteral("Unknown"), 100, MeasurementUnitSystem::imperial, 1000, 0, QStringLiteral("55.56 ft")},
      {297, 210, QStringLiteral("A3"), 100, MeasurementUnitSystem::metric, 1000, 0, QStringLiteral("23.95 m")},
      {210, 297, QStringLiteral("a3"), 100, MeasurementUnitSystem::metric, 1000, 0, QStringLiteral("23.95 m")},
      {420, 297, QStringLiteral("B5 custom"), 100, MeasurementUnitSystem::metric, 1000, 0, QStringLiteral("16.93 m")},
      {420, 297, QStringLiteral("A3"), 50, MeasurementUnitSystem::metric, 1000, 0, QStringLiteral("8.47 m")},
      {420, 297, QStringLiteral("Unknown"), 100, MeasurementUnitSystem::metric, 1000, 500, QStringLiteral("143.37 m²")},
  };
  for (const Case& c : cases) {
    const QSizeF points = drawingScaleTestPageSize(c.pageWidthMm, c.pageHeightMm);
    const QSizeF rendered = planPageRenderSize(points);
    const auto perPixel = metresPerPixelAtScale(pageMillimetresPerPixel(c.format, points, rendered.width()), c.denominator);
    ASSERT_TRUE(perPixel) << c.format.toStdString();
    const MeasurementFormatter formatter(perPixel, c.system);
    const QString shown = c.height > 0 ? formatter.formatArea(c.lineOrWidth * c.height) : formatter.formatLength(c.lineOrWidth);
    EXPECT_EQ(shown, c.expected) << c.pageWidthMm << "x" << c.pageHeightMm << " " << c.format.toStdString();
  }
  // 150 DPI: an A3 sheet turned landscape is about 2480 pixels wide.
  EXPECT_NEAR(planPageRenderSize(drawingScaleTestPageSize(420, 297)).width(), 2480, 3);
}

TEST(DrawingScale, ImagesNeedASheetAndNoScaleMeansNoMeasure) {
  // The sheet's long side over a landscape image's width.
  EXPECT_DOUBLE_EQ(*imageMillimetresPerPixel(QStringLiteral("A3"), QSizeF(2000, 1000)), 420.0 / 2000);
  // In portrait the width is the short side, so 215.9 mm is spread over 1000 px.
  EXPECT_DOUBLE_EQ(*imageMillimetresPerPixel(QStringLiteral("Letter"), QSizeF(1000, 2000)), 215.9 / 1000);
  EXPECT_FALSE(imageMillimetresPerPixel(QStringLiteral("Unknown"), QSizeF(2000, 1000)));
  EXPECT_FALSE(imageMillimetresPerPixel(QStringLiteral("A3"), QSizeF()));
  EXPECT_FALSE(metresPerPixelAtScale(0.2, 0));
  EXPECT_FALSE(metresPerPixelAtScale(0.2, -100));
  EXPECT_FALSE(metresPerPixelAtScale(std::nullopt, 100));
  EXPECT_FALSE(pageMillimetresPerPixel(QStringLiteral("A3"), QSizeF(842, 595), 0));
}

TEST(DrawingScale, FormatsAreKnownByNameWhateverTheCase) {
  EXPECT_EQ(paperSizeMillimetres(QStringLiteral("tabloid")), QSizeF(279.4, 431.8));
  EXPECT_EQ(paperSizeMillimetres(QStringLiteral("A0")), QSizeF(841, 1189));
  EXPECT_FALSE(paperSizeMillimetres(QStringLiteral("Unknown")));
  EXPECT_EQ(drawingPaperFormats().first(), QStringLiteral("Unknown"));
  EXPECT_EQ(drawingPaperFormats().size(), 9);
  EXPECT_EQ((DrawingScale{100, QStringLiteral("A3")}.text()), QStringLiteral("1:100 on A3"));
  // The paper is named in the text only when it is known.
  EXPECT_EQ((DrawingScale{50, QStringLiteral("Unknown")}.text()), QStringLiteral("1:50"));
}

}  // namespace
