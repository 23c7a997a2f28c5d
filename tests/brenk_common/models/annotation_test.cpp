#include <gtest/gtest.h>

#include "brenk_common/models/annotation.h"

using namespace brenk;

namespace {

Json parse(const char* text) { return json::parse(std::string_view(text)); }

const char* kPaint = R"("paint":{"color":4294901760,"strokeWidth":2.5,"style":"stroke"})";

Json withPaint(const std::string& body) { return json::parse("{" + body + "," + kPaint + "}"); }

Json lineJson(double x1, double y1, double x2, double y2, const std::string& extra = "") {
  return withPaint(QStringLiteral(R"("id":"l","type":"AnnotationType.line","startPoint":{"x":%1,"y":%2},)"
                                  R"("endPoint":{"x":%3,"y":%4})")
                       .arg(x1)
                       .arg(y1)
                       .arg(x2)
                       .arg(y2)
                       .toStdString() +
                   extra);
}

}  // namespace

TEST(Annotation, DispatchesOnTheExactTypeText) {
  struct Case {
    const char* type;  // nullptr: no "type" key
    AnnotationType expected;
  } cases[] = {
      {"AnnotationType.doubleArrow", AnnotationType::doubleArrow},
      {"AnnotationType.arrow", AnnotationType::arrow},
      {"AnnotationType.Arrow", AnnotationType::line},
      {"arrow", AnnotationType::line},
      {nullptr, AnnotationType::line},
  };
  for (const auto& c : cases) {
    Json j = lineJson(0, 0, 1, 1);
    if (c.type) {
      j["type"] = c.type;
    } else {
      j.erase("type");
    }
    auto a = Annotation::fromJson(j);
    EXPECT_EQ(a->type, c.expected) << (c.type ? c.type : "none");
    ASSERT_NE(std::dynamic_pointer_cast<LinearAnnotation>(a), nullptr);
    EXPECT_EQ(a->toJson()["type"], toString(c.expected).toStdString());
  }
  // A rectangle type needs a rectangle; a mis-cased one is a line and needs its points.
  EXPECT_ANY_THROW(Annotation::fromJson(withPaint(R"("id":"r","type":"AnnotationType.Rectangle","rectangle":{"left":0,"top":0,"right":1,"bottom":1})")));
}

TEST(Annotation, WritesEveryKeyInOrderAndReadsItBack) {
  const Json in = withPaint(
      R"("id":"f1","type":"AnnotationType.freeform","points":[{"x":0.1,"y":0.2},{"x":0.3,"y":0.4}],"isClosed":true,)"
      R"("expectedPerimeter":5,"expectedArea":null,"unit":"m","referenceSize":{"width":1000,"height":500},)"
      R"("label":"Roof","metadata":{"k":[1,2]},"createdAt":"2024-05-01T09:30:00Z")");
  auto a = Annotation::fromJson(in);
  EXPECT_EQ(json::dump(a->toJson()),
            QByteArray(R"({"id":"f1","type":"AnnotationType.freeform","points":[{"x":0.1,"y":0.2},{"x":0.3,"y":0.4}],)"
                       R"("isClosed":true,"expectedPerimeter":5.0,"expectedArea":null,"unit":"m",)"
                       R"("referenceSize":{"width":1000.0,"height":500.0},"label":"Roof","metadata":{"k":[1,2]},)"
                       R"("paint":{"color":4294901760,"strokeWidth":2.5,"style":"stroke"},)"
                       R"("createdAt":"2024-05-01T09:30:00.000Z"})"));
  // Writing and reading again gives the same JSON.
  EXPECT_EQ(json::dump(Annotation::fromJson(a->toJson())->toJson()), json::dump(a->toJson()));

  auto bare = Annotation::fromJson(parse(
      R"({"id":"o","type":"AnnotationType.oval","boundingRect":{"left":0,"top":0,"right":1,"bottom":1},)"
      R"("paint":{"color":0,"strokeWidth":0.1}})"));
  const Json out = bare->toJson();
  EXPECT_TRUE(out["label"].is_null());
  EXPECT_TRUE(out["unit"].is_null());
  EXPECT_TRUE(out["referenceSize"].is_null());
  EXPECT_FALSE(out.contains("createdAt"));
  EXPECT_EQ(json::dump(out["paint"]), QByteArray(R"({"color":4278190080,"strokeWidth":0.10000000149011612,"style":"stroke"})"));
}

TEST(Annotation, PaintReading) {
  struct Case {
    const char* paint;
    quint32 color;
    const char* style;
  } cases[] = {
      // Half-transparent red reads opaque (every annotation read is opaque).
      {R"({"color":2164195328,"strokeWidth":3,"style":"fill"})", 0xFFFF0000u, "fill"},
      {R"({"color":4278190335,"strokeWidth":1,"style":"Stroke"})", 0xFF0000FFu, "stroke"},
      {R"({"color":4278190335,"strokeWidth":1})", 0xFF0000FFu, "stroke"},
  };
  for (const auto& c : cases) {
    Json j = lineJson(0, 0, 1, 1);
    j["paint"] = parse(c.paint);
    const Json out = Annotation::fromJson(j)->toJson()["paint"];
    EXPECT_EQ(out["color"].get<quint32>(), c.color) << c.paint;
    EXPECT_EQ(out["style"], c.style) << c.paint;
  }
}

TEST(Annotation, MalformedMapsFail) {
  const char* failing[] = {
      R"({"type":"AnnotationType.line","startPoint":{"x":0,"y":0},"endPoint":{"x":1,"y":1},"paint":{"color":0,"strokeWidth":1}})",
      R"({"id":5,"startPoint":{"x":0,"y":0},"endPoint":{"x":1,"y":1},"paint":{"color":0,"strokeWidth":1}})",
      R"({"id":"a","startPoint":{"x":0,"y":0},"endPoint":{"x":1,"y":1}})",
      R"({"id":"a","startPoint":{"x":0,"y":0},"endPoint":{"x":1,"y":1},"paint":{"color":1.5,"strokeWidth":1}})",
      R"({"id":"a","startPoint":{"x":0,"y":0},"endPoint":{"x":1,"y":1},"paint":{"color":0,"strokeWidth":"1"}})",
      R"({"id":"a","startPoint":{"x":0,"y":0},"paint":{"color":0,"strokeWidth":1}})",
      R"({"id":"a","startPoint":{"x":"0","y":0},"endPoint":{"x":1,"y":1},"paint":{"color":0,"strokeWidth":1}})",
      R"({"id":"a","startPoint":{"x":0,"y":0},"endPoint":{"x":1,"y":1},"referenceSize":{"width":1},"paint":{"color":0,"strokeWidth":1}})",
      R"({"id":"a","startPoint":{"x":0,"y":0},"endPoint":{"x":1,"y":1},"metadata":[1],"paint":{"color":0,"strokeWidth":1}})",
      R"({"id":"a","startPoint":{"x":0,"y":0},"endPoint":{"x":1,"y":1},"label":3,"paint":{"color":0,"strokeWidth":1}})",
      R"({"id":"a","type":"AnnotationType.freeform","points":[{"x":0,"y":0}],"isClosed":"yes","paint":{"color":0,"strokeWidth":1}})",
  };
  for (const char* text : failing) EXPECT_ANY_THROW(Annotation::fromJson(parse(text))) << text;
}

TEST(Annotation, MetadataTextHoldsTheWholeAnnotation) {
  const std::string inner = json::dump(lineJson(0.1, 0.2, 0.3, 0.4)).toStdString();  // id "l"
  Json outer = Json::object();
  outer["id"] = "outer";
  outer["metadata"] = inner;
  auto a = Annotation::fromJson(outer);
  EXPECT_EQ(a->id, QStringLiteral("outer"));
  EXPECT_DOUBLE_EQ(std::static_pointer_cast<LinearAnnotation>(a)->endPoint.y(), 0.4);

  outer.erase("id");
  EXPECT_EQ(Annotation::fromJson(outer)->id, QStringLiteral("l"));

  outer["id"] = nullptr;  // the outer id wins also when null: the inner read fails, then the outer one
  EXPECT_ANY_THROW(Annotation::fromJson(outer));

  outer["id"] = "x";
  outer["metadata"] = "not json";
  EXPECT_ANY_THROW(Annotation::fromJson(outer));

  // An object metadata is copied: changing the record leaves the input alone.
  Json in = lineJson(0, 0, 1, 1, R"(,"metadata":{"a":1})");
  auto b = Annotation::fromJson(in);
  b->metadata["a"] = 2;
  EXPECT_EQ(in["metadata"]["a"], 1);
}

TEST(Annotation, GeometryHelpers) {
  auto line = std::static_pointer_cast<LinearAnnotation>(Annotation::fromJson(lineJson(0.8, 0.2, 0.1, 0.6)));
  EXPECT_EQ(line->getBoundingBox(), (AnnotationRect{0.1, 0.2, 0.8, 0.6}));

  auto rect = Annotation::fromJson(
      withPaint(R"("id":"r","type":"AnnotationType.rectangle","rectangle":{"left":0.1,"top":0.2,"right":0.5,"bottom":0.6})"));
  EXPECT_EQ(rect->toAbsoluteCoordinates(QSizeF(1000, 500)),
            (QList<QPointF>{{100, 100}, {500, 100}, {100, 300}, {500, 300}}));

  auto oval = Annotation::fromJson(
      withPaint(R"("id":"o","type":"AnnotationType.oval","boundingRect":{"left":0,"top":0,"right":0.5,"bottom":1})"));
  EXPECT_EQ(oval->toAbsoluteCoordinates(QSizeF(100, 10)),
            (QList<QPointF>{{0, 0}, {50, 0}, {0, 10}, {50, 10}, {25, 5}}));

  auto empty = Annotation::fromJson(withPaint(R"("id":"f","type":"AnnotationType.freeform","points":[])"));
  EXPECT_EQ(empty->getBoundingBox(), AnnotationRect{});
  EXPECT_FALSE(std::static_pointer_cast<FreeformAnnotation>(empty)->isClosed);
}
