/*
 * Draws the parts common to selectable objects: guide lines in canvas coordinates, then the object
 * itself inside a painter turned about its position. Subclasses draw unrotated, and the saved
 * painter state is restored afterwards so that neither the turn nor the guide paints reach the
 * next drawable. The guide paints are built once, on first use, and shared by reference.
 */
#include "drawing_engine/controllers/drawables/object_drawable.h"

#include <cmath>

namespace drawing {

QString toString(ObjectDrawableAssist assist) {
  switch (assist) {
    case ObjectDrawableAssist::horizontal: return QStringLiteral("ObjectDrawableAssist.horizontal");
    case ObjectDrawableAssist::vertical: return QStringLiteral("ObjectDrawableAssist.vertical");
    case ObjectDrawableAssist::rotation: return QStringLiteral("ObjectDrawableAssist.rotation");
  }
  return {};
}

// A scale below minimumScale is raised to it, so zero and negative scales become 0.001. Copies
// that pass through this constructor get the same limit.
ObjectDrawable::ObjectDrawable(QPointF position, double rotationAngle, double scale, AssistSet assists)
    : position_(position),
      rotationAngle_(rotationAngle),
      scale_(scale < minimumScale ? minimumScale : scale),
      assists_(std::move(assists)) {}

const Paint& ObjectDrawable::defaultAssistPaint() {
  static const Paint paint = [] {
    Paint p;
    p.color = QColor(0x21, 0x96, 0xF3);
    p.strokeWidth = 1.5;
    p.style = PaintingStyle::stroke;
    return p;
  }();
  return paint;
}

const Paint& ObjectDrawable::defaultRotationAssistPaint() {
  static const Paint paint = [] {
    Paint p;
    p.color = QColor(0xE9, 0x1E, 0x63);
    p.strokeWidth = 1.5;
    p.style = PaintingStyle::stroke;
    return p;
  }();
  return paint;
}

void ObjectDrawable::draw(QPainter& canvas, const QSizeF& size) const {
  drawAssists(canvas, size);
  canvas.save();
  // The painter applies these to a point in reverse order: position to origin, turn, and back.
  // With position (100, 50) and a quarter turn, (110, 50) lands on (100, 60), while the position
  // itself stays put. QPainter::rotate takes degrees, hence the conversion.
  canvas.translate(position_);
  canvas.rotate(qRadiansToDegrees(rotationAngle_));
  canvas.translate(-position_);
  drawObject(canvas, size);
  canvas.restore();
}

std::vector<QPointF> rotationAssistPoints(QPointF p, double theta, const QSizeF& size) {
  const double w = size.width();
  const double h = size.height();
  // Solves the line for each edge in turn and keeps the hits within that edge. For p = (50, 50),
  // tangent 0.5 and size 200 by 100, the top gives x = -50 and the right y = 125, both outside;
  // the bottom gives (150, 100) and the left (0, 25).
  const double t = std::tan(theta);
  std::vector<QPointF> points;
  // Dividing by a zero tangent gives infinities, which fall outside every edge.
  const double topX = p.x() - p.y() / t;
  if (topX >= 0 && topX <= w) points.emplace_back(topX, 0);
  const double bottomX = (h - p.y()) / t + p.x();
  if (bottomX >= 0 && bottomX <= w) points.emplace_back(bottomX, h);
  const double leftY = p.y() - t * p.x();
  if (leftY >= 0 && leftY <= h) points.emplace_back(0, leftY);
  const double rightY = t * (w - p.x()) + p.y();
  if (rightY >= 0 && rightY <= h) points.emplace_back(w, rightY);
  return points;
}

void ObjectDrawable::drawAssists(QPainter& canvas, const QSizeF& size) const {
  canvas.save();
  if (assists_.count(ObjectDrawableAssist::rotation)) {
    const auto points = rotationAssistPoints(position_, rotationAngle_, size);
    if (points.size() == 2) {
      defaultRotationAssistPaint().applyTo(canvas);
      canvas.drawLine(points[0], points[1]);
    }
  }
  if (assists_.count(ObjectDrawableAssist::horizontal)) {
    defaultAssistPaint().applyTo(canvas);
    canvas.drawLine(QPointF(0, position_.y()), QPointF(size.width(), position_.y()));
  }
  if (assists_.count(ObjectDrawableAssist::vertical)) {
    defaultAssistPaint().applyTo(canvas);
    canvas.drawLine(QPointF(position_.x(), 0), QPointF(position_.x(), size.height()));
  }
  canvas.restore();
}

}  // namespace drawing
