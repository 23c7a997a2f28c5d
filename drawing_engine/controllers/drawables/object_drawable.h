#pragma once

#include <QPointF>
#include <QString>
#include <limits>
#include <optional>
#include <set>

#include "drawing_engine/controllers/drawables/drawable.h"
#include "drawing_engine/controllers/drawables/paint.h"
#include "drawing_engine/controllers/drawables/text_style.h"

namespace drawing {

// Guide lines drawn with an object while a layout assist holds it.
enum class ObjectDrawableAssist { horizontal, vertical, rotation };
QString toString(ObjectDrawableAssist assist);

using AssistSet = std::set<ObjectDrawableAssist>;

class ObjectDrawable;
using ObjectDrawablePtr = std::shared_ptr<const ObjectDrawable>;

// Members replaced by ObjectDrawable::copyWith; an empty member keeps the receiver's value.
// Members a kind does not accept are ignored (see each kind).
struct ObjectChanges {
  std::optional<AssistSet> assists;
  std::optional<QPointF> position;
  std::optional<double> rotation;
  std::optional<double> scale;
  std::optional<double> length;   // lines and arrows
  std::optional<QSizeF> size;     // rectangles and ovals
  std::optional<Paint> paint;     // arrows
  std::optional<TextStyle> style; // texts
  std::optional<QString> text;    // texts
};

// A drawable that can be selected, moved, scaled and rotated. `position` is its centre and
// the point it turns about; the rotation is clockwise on screen, in radians.
class ObjectDrawable : public Drawable {
 public:
  static constexpr double minimumScale = 0.001;

  ObjectDrawable(QPointF position, double rotationAngle = 0, double scale = 1, AssistSet assists = {});

  QPointF position() const { return position_; }
  double rotationAngle() const { return rotationAngle_; }
  double scale() const { return scale_; }
  const AssistSet& assists() const { return assists_; }

  // Assist lines in canvas coordinates, then the object turned about its position.
  void draw(QPainter& canvas, const QSizeF& size) const override;
  virtual void drawAssists(QPainter& canvas, const QSizeF& size) const;
  // The kind's own drawing, unrotated around `position`.
  virtual void drawObject(QPainter& canvas, const QSizeF& size) const = 0;
  // The size of the object's box; only texts use `maxWidth`.
  virtual QSizeF getSize(double maxWidth = std::numeric_limits<double>::infinity()) const = 0;
  // A new drawable of the same kind with the given members replaced.
  virtual ObjectDrawablePtr copyWith(const ObjectChanges& changes) const = 0;

  static const Paint& defaultAssistPaint();
  static const Paint& defaultRotationAssistPaint();

 protected:
  // The members of `changes` common to every kind, filled from the receiver where empty.
  QPointF changedPosition(const ObjectChanges& c) const { return c.position.value_or(position_); }
  double changedRotation(const ObjectChanges& c) const { return c.rotation.value_or(rotationAngle_); }
  double changedScale(const ObjectChanges& c) const { return c.scale.value_or(scale_); }
  AssistSet changedAssists(const ObjectChanges& c) const { return c.assists.value_or(assists_); }

 private:
  QPointF position_;
  double rotationAngle_;
  double scale_;
  AssistSet assists_;
};

// Where the line through `p` at angle `theta` meets the border of the rectangle (0,0)-(size):
// the points on the top, bottom, left and right edges in that order (ends included).
std::vector<QPointF> rotationAssistPoints(QPointF p, double theta, const QSizeF& size);

}  // namespace drawing
