// The forms in which the assistant receives annotations: geometry with pixel measures and a
// one-line English description.
#include <cmath>

#include "brenk_common/models/annotation.h"

namespace brenk {

namespace {

// One decimal, fixed-point: 2.0, 440.5.
QString fixed(double v) { return QString::number(v, 'f', 1); }
// Truncated toward zero, as a plain integer.
QString whole(double v) { return QString::number(static_cast<qint64>(std::trunc(v))); }
// Keeps the place of a missing half in a pair, so an expected width of 2.5 with no height reads
// "2.5 x ?".
QString fixedOrQuestion(const std::optional<double>& v) { return v ? fixed(*v) : QStringLiteral("?"); }

// The values go out as given. The callers pass the annotation's own coordinates, not pixels.
Json point(double x, double y) { return Json{{"x", x}, {"y", y}}; }
// An absent number becomes an explicit null, so the key is still present in the output and "not
// set" can be told from 0.
Json optionalNumberAnnotationDescription(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// later. The return after it covers a value outside the enum and gives the same kind that an
// unknown type reads as.
const char* displayName(AnnotationType t) {
  switch (t) {
    case AnnotationType::line: return "Line";
    case AnnotationType::arrow: return "Arrow";
    case AnnotationType::doubleArrow: return "Double Arrow";
    case AnnotationType::rectangle: return "Rectangle";
    case AnnotationType::oval: return "Oval";
    case AnnotationType::freeform: return "Freeform";
  }
  return "Line";
}

// Only the linear description calls this; the other shapes write their own opening words. The
// phrases must stay plain Latin-1, because the caller converts them with fromLatin1.
const char* openingPhrase(AnnotationType t) {
  switch (t) {
    case AnnotationType::line: return "Linear measurement between two points";
    case AnnotationType::arrow: return "Directional measurement with arrow";
    case AnnotationType::doubleArrow: return "Bidirectional measurement";
    case AnnotationType::rectangle: return "Rectangular area measurement";
    case AnnotationType::oval: return "Circular or elliptical measurement";
    case AnnotationType::freeform: return "Custom drawn measurement outline";
  }
  return "";
}

// The precision shows in the results: with both pixel radii at 1000 the area reads 3141590.0,
// while a full-precision pi would give 3141592.7.
constexpr double kPi = 3.14159;

}  // namespace

// ---- line

double LinearAnnotation::pixelLength() const {
  // Each axis is scaled before the distance is taken, because a fraction of the width and a
  // fraction of the height are different lengths on an image that is not square. From (0.1, 0.1)
  // to (0.4, 0.9) on 1000 x 500, dx is 300 and dy is 400, so the length is 500.
  const double dx = endPoint.x() * refW() - startPoint.x() * refW();
  const double dy = endPoint.y() * refH() - startPoint.y() * refH();
  return std::sqrt(dx * dx + dy * dy);
}

// Mixes two scales on purpose of the keys: the end points stay in the annotation's own
// coordinates, while "length" is in pixels. "type" names the shape family and "annotationType" the
// kind within it, such as an arrow.
Json LinearAnnotation::toAIAnalysisFormat() const {
  Json out = Json::object();
  out["type"] = "linear";
  out["annotationType"] = displayName(type);
  out["startPoint"] = point(startPoint.x(), startPoint.y());
  out["endPoint"] = point(endPoint.x(), endPoint.y());
  out["length"] = pixelLength();
  out["expectedLength"] = optionalNumberAnnotationDescription(expectedLength);
  out["unit"] = unitOrPixels();
  out["label"] = labelJson();
  // toStdString gives UTF-8, so a label with non-ASCII letters survives the step from QString.
  out["description"] = getAIDescription().toStdString();
  return out;
}

QString LinearAnnotation::getAIDescription() const {
  // Coordinates are cut to whole pixels but the distance comes from the uncut values, so
  // recomputing it from the printed points can differ slightly. An x of 0.5 on a width of 1001
  // prints as 500, not 500.5.
  QString text = QString::fromLatin1(openingPhrase(type)) + QStringLiteral(" from (") +
                 whole(startPoint.x() * refW()) + QStringLiteral(", ") + whole(startPoint.y() * refH()) +
                 QStringLiteral(") to (") + whole(endPoint.x() * refW()) + QStringLiteral(", ") +
                 whole(endPoint.y() * refH()) + QStringLiteral("), pixel distance: ") + fixed(pixelLength());
  // The expected length is printed as stored, in the annotation's unit; it is not scaled by the
  // reference size like the measured one.
  if (expectedLength) text += QStringLiteral(" (expected: ") + fixed(*expectedLength) + ' ' + unitOrUnits() + ')';
  return text + labelPart();
}

// ---- rectangle

Json RectangleAnnotation::toAIAnalysisFormat() const {
  const auto& r = rectangle;
  // Sides are subtracted without reordering, so the measures are positive only when left is below
  // right and top is below bottom. Sides 0.1 to 0.5 and 0.2 to 0.6 on 1000 x 500 give 400 by 200
  // pixels and an area of 80000.
  const double pw = (r.right - r.left) * refW();
  const double ph = (r.bottom - r.top) * refH();
  Json out = Json::object();
  out["type"] = "rectangular";
  out["annotationType"] = displayName(type);
  out["topLeft"] = point(r.left, r.top);
  out["topRight"] = point(r.right, r.top);
  out["bottomLeft"] = point(r.left, r.bottom);
  out["bottomRight"] = point(r.right, r.bottom);
  // These two are fractions of different lengths, so they can't be compared or multiplied for a
  // true size; "area" below is built from the pixel pair instead.
  out["width"] = r.right - r.left;
  out["height"] = r.bottom - r.top;
  out["pixelWidth"] = pw;
  out["pixelHeight"] = ph;
  out["area"] = pw * ph;
  out["expectedWidth"] = optionalNumberAnnotationDescription(expectedWidth);
  out["expectedHeight"] = optionalNumberAnnotationDescription(expectedHeight);
  out["unit"] = unitOrPixels();
  out["label"] = labelJson();
  out["description"] = getAIDescription().toStdString();
  return out;
}

QString RectangleAnnotation::getAIDescription() const {
  const auto& r = rectangle;
  // The same formulas as in toAIAnalysisFormat, which embeds this text; change both together or
  // the numbers and the sentence will disagree.
  const double pw = (r.right - r.left) * refW();
  const double ph = (r.bottom - r.top) * refH();
  QString text = QStringLiteral("Rectangle from (") + whole(r.left * refW()) + QStringLiteral(", ") +
                 whole(r.top * refH()) + QStringLiteral(") to (") + whole(r.right * refW()) + QStringLiteral(", ") +
                 whole(r.bottom * refH()) + QStringLiteral("), dimensions: ") + fixed(pw) + QStringLiteral(" x ") +
                 fixed(ph) + QStringLiteral(" pixels, area: ") + fixed(pw * ph) + QStringLiteral(" sq pixels");
  // One expected side is enough to print the pair.
  if (expectedWidth || expectedHeight) {
    text += QStringLiteral(" (expected: ") + fixedOrQuestion(expectedWidth) + QStringLiteral(" x ") +
            fixedOrQuestion(expectedHeight) + ' ' + unitOrUnits() + ')';
  }
  return text + labelPart();
}

// ---- oval

Json OvalAnnotation::toAIAnalysisFormat() const {
  const auto& r = boundingRect;
  // Half the box sides are the ellipse's semi-axes. A box 0.2 wide and 0.4 high on 1000 x 500 has
  // radii 0.1 and 0.2 but pixel radii 100 and 100, a circle in the image.
  const double rx = (r.right - r.left) / 2, ry = (r.bottom - r.top) / 2;
  const double prx = rx * refW(), pry = ry * refH();
  Json out = Json::object();
  out["type"] = "elliptical";
  out["annotationType"] = displayName(type);
  out["center"] = point((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  out["boundingBox"] = Json{{"left", r.left}, {"top", r.top}, {"right", r.right}, {"bottom", r.bottom}};
  out["radiusX"] = rx;
  out["radiusY"] = ry;
  out["pixelRadiusX"] = prx;
  out["pixelRadiusY"] = pry;
  // The mean of the normalised radii, not of the pixel ones: 0.15 in the example above.
  out["averageRadius"] = (rx + ry) / 2;
  // Ellipse area from the pixel radii, so it is in square pixels.
  out["area"] = kPi * prx * pry;
  out["expectedRadius"] = optionalNumberAnnotationDescription(expectedRadius);
  out["unit"] = unitOrPixels();
  out["label"] = labelJson();
  out["description"] = getAIDescription().toStdString();
  return out;
}

QString OvalAnnotation::getAIDescription() const {
  const auto& r = boundingRect;
  // Must match the pixel radii in toAIAnalysisFormat. The centre is cut to whole pixels below,
  // while radii and area keep one decimal.
  const double prx = (r.right - r.left) / 2 * refW(), pry = (r.bottom - r.top) / 2 * refH();
  QString text = QStringLiteral("Oval centered at (") + whole((r.left + r.right) / 2 * refW()) + QStringLiteral(", ") +
                 whole((r.top + r.bottom) / 2 * refH()) + QStringLiteral(") with radii ") + fixed(prx) +
                 QStringLiteral(" x ") + fixed(pry) + QStringLiteral(" pixels, area: ") + fixed(kPi * prx * pry) +
                 QStringLiteral(" sq pixels");
  if (expectedRadius) {
    text += QStringLiteral(" (expected radius: ") + fixed(*expectedRadius) + ' ' + unitOrUnits() + ')';
  }
  return text + labelPart();
}

// ---- free-hand

namespace {

// Sum of the segment lengths with x scaled by w and y by h; the closing segment for a closed
// path of three or more points.
double pathLength(const QList<QPointF>& points, bool closed, double w, double h) {
  const qsizetype n = points.size();
  // Also covers an empty list, so the indexing below has at least two points to work on.
  if (n < 2) return 0;
  auto seg = [&](const QPointF& a, const QPointF& b) {
    const double dx = (b.x() - a.x()) * w, dy = (b.y() - a.y()) * h;
    return std::sqrt(dx * dx + dy * dy);
  };
  double sum = 0;
  for (qsizetype i = 0; i + 1 < n; ++i) sum += seg(points[i], points[i + 1]);
  // With two points the closing segment would run back over the only one and double the length.
  if (closed && n >= 3) sum += seg(points[n - 1], points[0]);
  return sum;
}

}  // namespace

// Scales of 1 leave the points in their own coordinates.
double FreeformAnnotation::perimeter() const { return pathLength(points, isClosed, 1, 1); }

double FreeformAnnotation::pixelPerimeter() const { return pathLength(points, isClosed, refW(), refH()); }

double FreeformAnnotation::area() const {
  const qsizetype n = points.size();
  // Needed before the loop: an open path encloses nothing, and fewer than three points span no
  // surface.
  if (!isClosed || n < 3) return 0;
  double sum = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const QPointF& a = points[i];
    // The modulo pairs the last point with the first, which closes the outline.
    const QPointF& b = points[(i + 1) % n];
    sum += a.x() * b.y() - b.x() * a.y();
  }
  // The sum is negative for one drawing direction and positive for the other, hence the absolute
  // value. The triangle (0, 0), (0.4, 0), (0, 0.5) sums to 0.2, which gives 0.1.
  return std::abs(sum) / 2;
}

Json FreeformAnnotation::toAIAnalysisFormat() const {
  Json pts = Json::array();
  for (const QPointF& p : points) pts.push_back(point(p.x(), p.y()));
  Json out = Json::object();
  out["type"] = "freeform";
  out["annotationType"] = displayName(type);
  out["points"] = std::move(pts);
  out["pointCount"] = points.size();
  out["isClosed"] = isClosed;
  out["perimeter"] = perimeter();
  out["pixelPerimeter"] = pixelPerimeter();
  // An area can be scaled after the fact by width times height, which a length can't; that is why
  // pixelPerimeter measures each segment anew. The area 0.1 on 1000 x 500 becomes 50000 square
  // pixels.
  out["area"] = isClosed ? area() * refW() * refH() : 0.0;
  out["expectedPerimeter"] = optionalNumberAnnotationDescription(expectedPerimeter);
  out["expectedArea"] = optionalNumberAnnotationDescription(expectedArea);
  out["unit"] = unitOrPixels();
  out["label"] = labelJson();
  out["description"] = getAIDescription().toStdString();
  return out;
}

QString FreeformAnnotation::getAIDescription() const {
  const AnnotationRect box = getBoundingBox();
  // arg is applied to this literal alone, before the label is appended, so a "%1" typed in a label
  // stays as it is.
  QString text = QStringLiteral("Freeform path with %1 points, ").arg(points.size()) +
                 (isClosed ? QStringLiteral("closed") : QStringLiteral("open")) + QStringLiteral(" shape, perimeter: ") +
                 fixed(pixelPerimeter()) + QStringLiteral(" pixels");
  // An open path has no area clause here, while the JSON form still carries "area" as 0.
  if (isClosed) text += QStringLiteral(", area: ") + fixed(area() * refW() * refH()) + QStringLiteral(" sq pixels");
  // The box is in the annotation's own coordinates, so it is scaled here before being cut to whole
  // pixels.
  text += QStringLiteral(", bounding box: (") + whole(box.left * refW()) + QStringLiteral(", ") +
          whole(box.top * refH()) + QStringLiteral(") to (") + whole(box.right * refW()) + QStringLiteral(", ") +
          whole(box.bottom * refH()) + ')';
  if (expectedPerimeter || expectedArea) {
    text += QStringLiteral(" (expected perimeter: ") + fixedOrQuestion(expectedPerimeter) + QStringLiteral(", area: ") +
            fixedOrQuestion(expectedArea) + ' ' + unitOrUnits() + ')';
  }
  return text + labelPart();
}

}  // namespace brenk
