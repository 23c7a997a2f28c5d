#include <gtest/gtest.h>

#include "brenk_common/models/annotation.h"

using namespace brenk;

namespace {

Json shape(const std::string& body) {
  return json::parse(R"({"id":"a",)" + body + R"(,"paint":{"color":0,"strokeWidth":1}})");
}

const std::string kRef = R"("referenceSize":{"width":1000,"height":500})";

}  // namespace

TEST(AnnotationDescription, TextsByKind) {
  struct Case {
    std::string json;
    const char* description;
  } cases[] = {
      {R"("type":"AnnotationType.line","startPoint":{"x":0.1,"y":0.2},"endPoint":{"x":0.5,"y":0.2},)" + kRef,
       "Linear measurement between two points from (100, 100) to (500, 100), pixel distance: 400.0"},
      {R"("type":"AnnotationType.line","startPoint":{"x":0.1,"y":0.2},"endPoint":{"x":0.5,"y":0.2})",
       "Linear measurement between two points from (0, 0) to (0, 0), pixel distance: 0.4"},
      {R"("type":"AnnotationType.arrow","startPoint":{"x":0,"y":0},"endPoint":{"x":3,"y":4},"expectedLength":2.5)",
       "Directional measurement with arrow from (0, 0) to (3, 4), pixel distance: 5.0 (expected: 2.5 units)"},
      {R"("type":"AnnotationType.doubleArrow","startPoint":{"x":-3.7,"y":0},"endPoint":{"x":0,"y":0},"label":"")",
       "Bidirectional measurement from (-3, 0) to (0, 0), pixel distance: 3.7 labeled \"\""},
      {R"("type":"AnnotationType.rectangle","rectangle":{"left":0.1,"top":0.2,"right":0.5,"bottom":0.6},)" + kRef +
           R"(,"expectedWidth":3,"unit":"m")",
       "Rectangle from (100, 100) to (500, 300), dimensions: 400.0 x 200.0 pixels, area: 80000.0 sq pixels "
       "(expected: 3.0 x ? m)"},
      {R"("type":"AnnotationType.oval","boundingRect":{"left":0,"top":0,"right":20,"bottom":10},"label":"Hole")",
       "Oval centered at (10, 5) with radii 10.0 x 5.0 pixels, area: 157.1 sq pixels labeled \"Hole\""},
      {R"("type":"AnnotationType.oval","boundingRect":{"left":0,"top":0,"right":0.2,"bottom":0.1},)"
       R"("referenceSize":{"width":200,"height":200},"expectedRadius":1,"unit":"cm")",
       "Oval centered at (20, 10) with radii 20.0 x 10.0 pixels, area: 628.3 sq pixels (expected radius: 1.0 cm)"},
      {R"("type":"AnnotationType.freeform","isClosed":true,"points":[{"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1},{"x":0,"y":1}])",
       "Freeform path with 4 points, closed shape, perimeter: 4.0 pixels, area: 1.0 sq pixels, "
       "bounding box: (0, 0) to (1, 1)"},
      {R"("type":"AnnotationType.freeform","points":[{"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1},{"x":0,"y":1}],)"
       R"("expectedArea":2)",
       "Freeform path with 4 points, open shape, perimeter: 3.0 pixels, bounding box: (0, 0) to (1, 1) "
       "(expected perimeter: ?, area: 2.0 units)"},
      {R"("type":"AnnotationType.freeform","isClosed":true,"points":[{"x":0,"y":0},{"x":3,"y":4}])",
       "Freeform path with 2 points, closed shape, perimeter: 5.0 pixels, area: 0.0 sq pixels, "
       "bounding box: (0, 0) to (3, 4)"},
      // Each segment is measured in pixels: across 0.1 of 1000 px and down 0.2 of 500 px.
      {R"("type":"AnnotationType.freeform","isClosed":true,)" + kRef +
           R"(,"points":[{"x":0,"y":0},{"x":0.1,"y":0},{"x":0.1,"y":0.2},{"x":0,"y":0.2}])",
       "Freeform path with 4 points, closed shape, perimeter: 400.0 pixels, area: 10000.0 sq pixels, "
       "bounding box: (0, 0) to (100, 100)"},
  };
  for (const auto& c : cases) {
    auto a = Annotation::fromJson(shape(c.json));
    EXPECT_EQ(a->getAIDescription(), QString::fromUtf8(c.description)) << c.json;
    EXPECT_EQ(a->toAIAnalysisFormat()["description"], c.description);
  }
}

TEST(AnnotationDescription, MapsCarryNormalisedAndPixelMeasures) {
  auto line = Annotation::fromJson(
      shape(R"("type":"AnnotationType.line","startPoint":{"x":0.1,"y":0.2},"endPoint":{"x":0.5,"y":0.2},"expectedLength":2.5,)" + kRef));
  const Json lm = line->toAIAnalysisFormat();
  EXPECT_EQ(json::dump(lm),
            QByteArray(R"({"type":"linear","annotationType":"Line","startPoint":{"x":0.1,"y":0.2},)"
                       R"("endPoint":{"x":0.5,"y":0.2},"length":400.0,"expectedLength":2.5,"unit":"pixels","label":null,)"
                       R"("description":"Linear measurement between two points from (100, 100) to (500, 100), )"
                       R"x(pixel distance: 400.0 (expected: 2.5 units)"})x"));

  auto oval = Annotation::fromJson(shape(R"("type":"AnnotationType.oval","boundingRect":{"left":0,"top":0,"right":20,"bottom":10})"));
  const Json om = oval->toAIAnalysisFormat();
  EXPECT_EQ(om["annotationType"], "Oval");
  EXPECT_DOUBLE_EQ(om["averageRadius"].get<double>(), 7.5);
  EXPECT_NEAR(om["area"].get<double>(), 157.0795, 1e-9);

  auto path = Annotation::fromJson(shape(R"("type":"AnnotationType.freeform","isClosed":true,)" + kRef +
                                         R"(,"points":[{"x":0,"y":0},{"x":0.1,"y":0},{"x":0.1,"y":0.2},{"x":0,"y":0.2}])"));
  const Json pm = path->toAIAnalysisFormat();
  EXPECT_EQ(pm["pointCount"], 4);
  EXPECT_TRUE(pm["pointCount"].is_number_integer());
  EXPECT_NEAR(pm["perimeter"].get<double>(), 0.6, 1e-12);
  EXPECT_NEAR(pm["pixelPerimeter"].get<double>(), 400.0, 1e-9);
  EXPECT_NEAR(pm["area"].get<double>(), 10000.0, 1e-6);

  // Clockwise and anticlockwise give the same positive area; an empty path measures nothing.
  auto cw = Annotation::fromJson(shape(R"("type":"AnnotationType.freeform","isClosed":true,"points":[{"x":0,"y":0},{"x":0,"y":2},{"x":2,"y":2},{"x":2,"y":0}])"));
  EXPECT_DOUBLE_EQ(cw->toAIAnalysisFormat()["area"].get<double>(), 4.0);
  auto empty = Annotation::fromJson(shape(R"("type":"AnnotationType.freeform","points":[])"));
  const Json em = empty->toAIAnalysisFormat();
  EXPECT_EQ(em["pointCount"], 0);
  EXPECT_EQ(em["perimeter"], 0.0);
  EXPECT_EQ(em["description"], "Freeform path with 0 points, open shape, perimeter: 0.0 pixels, bounding box: (0, 0) to (0, 0)");
}
