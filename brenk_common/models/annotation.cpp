#include "brenk_common/models/annotation.h"

#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/json_writer.h"

#include <QDebug>
#include <QRectF>

namespace brenk {

namespace {

QPointF readPoint(const Json& json, const char* key) {
  const Json* p = json::find(json, key);
  if (!p) throw TypeError(QStringLiteral("Missing point \"%1\"").arg(QLatin1String(key)));
  json::requireObject(*p, key);
  return QPointF(json::requireDouble(*p, "x"), json::requireDouble(*p, "y"));
}

AnnotationRect readRect(const Json& json, const char* key) {
  const Json* r = json::find(json, key);
  if (!r) throw TypeError(QStringLiteral("Missing rectangle \"%1\"").arg(QLatin1String(key)));
  json::requireObject(*r, key);
  return AnnotationRect{json::requireDouble(*r, "left"), json::requireDouble(*r, "top"),
                        json::requireDouble(*r, "right"), json::requireDouble(*r, "bottom")};
}

Json pointJson(const QPointF& p) { return Json{{"x", p.x()}, {"y", p.y()}}; }

Json rectJson(const AnnotationRect& r) {
  return Json{{"left", r.left}, {"top", r.top}, {"right", r.right}, {"bottom", r.bottom}};
}

Json optionalNumber(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

QVariant opt(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }
QVariant opt(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }

QRectF toQRect(const AnnotationRect& r) { return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)); }

// The kind whose text form equals "type" exactly; anything else (absent, null, another text or
// kind) reads as a line.
AnnotationType kindOf(const Json& json) {
  const Json* t = json::find(json, "type");
  if (!t || !t->is_string()) return AnnotationType::line;
  return annotationTypeFromText(json::toQString(t->get<std::string>())).value_or(AnnotationType::line);
}

AnnotationPaint readPaint(const Json& json) {
  const Json* p = json::find(json, "paint");
  if (!p) throw TypeError(QStringLiteral("Missing \"paint\""));
  json::requireObject(*p, "paint");
  AnnotationPaint paint;
  const quint32 argb = static_cast<quint32>(json::requireInt(*p, "color") & 0xFFFFFFFFLL);
  paint.color = QColor::fromRgba(argb);
  // Every annotation read is fully opaque whatever alpha was stored.
  paint.color.setAlpha(255);
  paint.strokeWidth = static_cast<float>(json::requireDouble(*p, "strokeWidth"));
  const Json* style = json::find(*p, "style");
  paint.style = (style && style->is_string() && style->get<std::string>() == "fill") ? PaintStyle::fill
                                                                                      : PaintStyle::stroke;
  return paint;
}

}  // namespace

// ---- Annotation

void Annotation::readCommon(const Json& json) {
  const Json* rs = json::find(json, "referenceSize");
  if (rs) {
    json::requireObject(*rs, "referenceSize");
    referenceSize = QSizeF(json::requireDouble(*rs, "width"), json::requireDouble(*rs, "height"));
  }
  id = json::requireString(json, "id");
  unit = json::optionalString(json, "unit");
  label = json::optionalString(json, "label");
  if (const Json* m = json::optionalObject(json, "metadata")) metadata = *m;
  createdAt = parseDateTime(json::optionalString(json, "createdAt"));
  updatedAt = parseDateTime(json::optionalString(json, "updatedAt"));
  deletedAt = parseDateTime(json::optionalString(json, "deletedAt"));
}

std::shared_ptr<Annotation> Annotation::fromJson(const Json& json) {
  json::requireObject(json, "annotation");
  auto meta = json.find("metadata");
  if (meta != json.end() && meta->is_string()) {
    try {
      Json inner = json::parse(std::string_view(meta->get_ref<const std::string&>()));
      json::requireObject(inner, "metadata");
      if (json.contains("id")) inner["id"] = json["id"];
      return fromJson(inner);
    } catch (...) {
      logError(QStringLiteral("Failed to parse annotation metadata: ") + errorText(std::current_exception()));
    }
  }
  switch (kindOf(json)) {
    case AnnotationType::line:
    case AnnotationType::arrow:
    case AnnotationType::doubleArrow: return LinearAnnotation::fromJson(json);
    case AnnotationType::rectangle: return RectangleAnnotation::fromJson(json);
    case AnnotationType::oval: return OvalAnnotation::fromJson(json);
    case AnnotationType::freeform: return FreeformAnnotation::fromJson(json);
  }
  return LinearAnnotation::fromJson(json);
}

Json Annotation::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  out["type"] = toString(type).toStdString();
  writeShape(out);
  out["unit"] = unit ? Json(unit->toStdString()) : Json(nullptr);
  out["referenceSize"] = referenceSize
                             ? Json{{"width", referenceSize->width()}, {"height", referenceSize->height()}}
                             : Json(nullptr);
  out["label"] = labelJson();
  out["metadata"] = metadata.is_object() ? metadata : Json::object();
  out["paint"] = Json{{"color", static_cast<quint32>(paint.color.rgba())},
                      {"strokeWidth", static_cast<double>(paint.strokeWidth)},
                      {"style", paint.style == PaintStyle::fill ? "fill" : "stroke"}};
  writeTimestamps(out);
  return out;
}

FieldMap Annotation::toMap() const {
  FieldMap out = BaseModel::toMap();
  out.insert(QStringLiteral("type"), QVariant::fromValue(type));
  mapShape(out);
  out.insert(QStringLiteral("unit"), opt(unit));
  out.insert(QStringLiteral("referenceSize"), referenceSize ? QVariant(*referenceSize) : QVariant());
  out.insert(QStringLiteral("label"), opt(label));
  out.insert(QStringLiteral("metadata"), QVariant(QString::fromUtf8(json::dump(metadata))));
  out.insert(QStringLiteral("paint"), QVariantMap{{QStringLiteral("color"), paint.color},
                                                  {QStringLiteral("strokeWidth"), paint.strokeWidth},
                                                  {QStringLiteral("style"), paint.style == PaintStyle::fill
                                                                                ? QStringLiteral("fill")
                                                                                : QStringLiteral("stroke")}});
  return out;
}

QString Annotation::labelPart() const {
  if (!label) return QString();
  return QStringLiteral(" labeled \"%1\"").arg(*label);
}

Json Annotation::unitOrPixels() const { return unit.value_or(QStringLiteral("pixels")).toStdString(); }

Json Annotation::labelJson() const { return label ? Json(label->toStdString()) : Json(nullptr); }

// ---- LinearAnnotation

std::shared_ptr<LinearAnnotation> LinearAnnotation::fromJson(const Json& json) {
  json::requireObject(json, "annotation");
  AnnotationPaint paint = readPaint(json);
  const QPointF start = readPoint(json, "startPoint");
  const QPointF end = readPoint(json, "endPoint");
  auto a = std::make_shared<LinearAnnotation>(QString(), kindOf(json), std::move(paint), start, end);
  a->readCommon(json);
  a->expectedLength = json::optionalDouble(json, "expectedLength");
  return a;
}

void LinearAnnotation::writeShape(Json& out) const {
  out["startPoint"] = pointJson(startPoint);
  out["endPoint"] = pointJson(endPoint);
  out["expectedLength"] = optionalNumber(expectedLength);
}

void LinearAnnotation::mapShape(FieldMap& out) const {
  out.insert(QStringLiteral("startPoint"), startPoint);
  out.insert(QStringLiteral("endPoint"), endPoint);
  out.insert(QStringLiteral("expectedLength"), opt(expectedLength));
}

QList<QPointF> LinearAnnotation::toAbsoluteCoordinates(const QSizeF& size) const {
  return {QPointF(startPoint.x() * size.width(), startPoint.y() * size.height()),
          QPointF(endPoint.x() * size.width(), endPoint.y() * size.height())};
}

AnnotationRect LinearAnnotation::getBoundingBox() const {
  return AnnotationRect{std::min(startPoint.x(), endPoint.x()), std::min(startPoint.y(), endPoint.y()),
                        std::max(startPoint.x(), endPoint.x()), std::max(startPoint.y(), endPoint.y())};
}

// ---- RectangleAnnotation

std::shared_ptr<RectangleAnnotation> RectangleAnnotation::fromJson(const Json& json) {
  json::requireObject(json, "annotation");
  AnnotationPaint paint = readPaint(json);
  auto a = std::make_shared<RectangleAnnotation>(QString(), std::move(paint), readRect(json, "rectangle"));
  a->readCommon(json);
  a->expectedWidth = json::optionalDouble(json, "expectedWidth");
  a->expectedHeight = json::optionalDouble(json, "expectedHeight");
  return a;
}

void RectangleAnnotation::writeShape(Json& out) const {
  out["rectangle"] = rectJson(rectangle);
  out["expectedWidth"] = optionalNumber(expectedWidth);
  out["expectedHeight"] = optionalNumber(expectedHeight);
}

void RectangleAnnotation::mapShape(FieldMap& out) const {
  out.insert(QStringLiteral("rectangle"), toQRect(rectangle));
  out.insert(QStringLiteral("expectedWidth"), opt(expectedWidth));
  out.insert(QStringLiteral("expectedHeight"), opt(expectedHeight));
}

QList<QPointF> RectangleAnnotation::toAbsoluteCoordinates(const QSizeF& size) const {
  const double w = size.width(), h = size.height();
  const auto& r = rectangle;
  return {QPointF(r.left * w, r.top * h), QPointF(r.right * w, r.top * h), QPointF(r.left * w, r.bottom * h),
          QPointF(r.right * w, r.bottom * h)};
}

AnnotationRect RectangleAnnotation::getBoundingBox() const {
  const auto& r = rectangle;
  return AnnotationRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                        std::max(r.top, r.bottom)};
}

// ---- OvalAnnotation

std::shared_ptr<OvalAnnotation> OvalAnnotation::fromJson(const Json& json) {
  json::requireObject(json, "annotation");
  AnnotationPaint paint = readPaint(json);
  auto a = std::make_shared<OvalAnnotation>(QString(), std::move(paint), readRect(json, "boundingRect"));
  a->readCommon(json);
  a->expectedRadius = json::optionalDouble(json, "expectedRadius");
  return a;
}

void OvalAnnotation::writeShape(Json& out) const {
  out["boundingRect"] = rectJson(boundingRect);
  out["expectedRadius"] = optionalNumber(expectedRadius);
}

void OvalAnnotation::mapShape(FieldMap& out) const {
  out.insert(QStringLiteral("boundingRect"), toQRect(boundingRect));
  out.insert(QStringLiteral("expectedRadius"), opt(expectedRadius));
}

QList<QPointF> OvalAnnotation::toAbsoluteCoordinates(const QSizeF& size) const {
  const double w = size.width(), h = size.height();
  const auto& r = boundingRect;
  return {QPointF(r.left * w, r.top * h),
          QPointF(r.right * w, r.top * h),
          QPointF(r.left * w, r.bottom * h),
          QPointF(r.right * w, r.bottom * h),
          QPointF((r.left + r.right) / 2 * w, (r.top + r.bottom) / 2 * h)};
}

AnnotationRect OvalAnnotation::getBoundingBox() const {
  const auto& r = boundingRect;
  return AnnotationRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                        std::max(r.top, r.bottom)};
}

// ---- FreeformAnnotation

std::shared_ptr<FreeformAnnotation> FreeformAnnotation::fromJson(const Json& json) {
  json::requireObject(json, "annotation");
  AnnotationPaint paint = readPaint(json);
  const Json* arr = json::find(json, "points");
  if (!arr) throw TypeError(QStringLiteral("Missing \"points\""));
  if (!arr->is_array()) throw TypeError(QStringLiteral("\"points\" is not a list"));
  QList<QPointF> points;
  for (const Json& p : *arr) {
    json::requireObject(p, "points");
    points.push_back(QPointF(json::requireDouble(p, "x"), json::requireDouble(p, "y")));
  }
  const bool closed = json::optionalBool(json, "isClosed").value_or(false);
  auto a = std::make_shared<FreeformAnnotation>(QString(), std::move(paint), std::move(points), closed);
  a->readCommon(json);
  a->expectedPerimeter = json::optionalDouble(json, "expectedPerimeter");
  a->expectedArea = json::optionalDouble(json, "expectedArea");
  return a;
}

void FreeformAnnotation::writeShape(Json& out) const {
  Json arr = Json::array();
  for (const QPointF& p : points) arr.push_back(pointJson(p));
  out["points"] = std::move(arr);
  out["isClosed"] = isClosed;
  out["expectedPerimeter"] = optionalNumber(expectedPerimeter);
  out["expectedArea"] = optionalNumber(expectedArea);
}

void FreeformAnnotation::mapShape(FieldMap& out) const {
  QVariantList list;
  for (const QPointF& p : points) list.push_back(p);
  out.insert(QStringLiteral("points"), list);
  out.insert(QStringLiteral("isClosed"), isClosed);
  out.insert(QStringLiteral("expectedPerimeter"), opt(expectedPerimeter));
  out.insert(QStringLiteral("expectedArea"), opt(expectedArea));
}

QList<QPointF> FreeformAnnotation::toAbsoluteCoordinates(const QSizeF& size) const {
  QList<QPointF> out;
  out.reserve(points.size());
  for (const QPointF& p : points) out.push_back(QPointF(p.x() * size.width(), p.y() * size.height()));
  return out;
}

AnnotationRect FreeformAnnotation::getBoundingBox() const {
  if (points.isEmpty()) return AnnotationRect{};
  AnnotationRect r{points[0].x(), points[0].y(), points[0].x(), points[0].y()};
  for (const QPointF& p : points) {
    r.left = std::min(r.left, p.x());
    r.right = std::max(r.right, p.x());
    r.top = std::min(r.top, p.y());
    r.bottom = std::max(r.bottom, p.y());
  }
  return r;
}

}  // namespace brenk
