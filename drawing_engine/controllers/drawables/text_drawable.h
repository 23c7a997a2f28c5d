#pragma once

#include <QString>

#include "drawing_engine/controllers/drawables/object_drawable.h"
#include "drawing_engine/controllers/drawables/text_style.h"

namespace drawing {

// Lays a text out left to right, centred, in one style and a text scale factor, and keeps its
// last layout.
class TextPainter {
 public:
  TextPainter(QString text, TextStyle style, double textScaleFactor);
  // Lays the text out no wider than `maxWidth` (infinity: no wrapping); gives the laid-out size.
  QSizeF layout(double maxWidth) const;
  // Paints the last layout with its top left at `topLeft`.
  void paint(QPainter& canvas, QPointF topLeft) const;

 private:
  QString text_;
  TextStyle style_;
  double factor_;
  mutable double laidOutWidth_ = -1;
  mutable QSizeF size_;  // unscaled
};

// A text centred at the position.
class TextDrawable : public ObjectDrawable {
 public:
  TextDrawable(QPointF position, TextStyle style, QString text, double rotation = 0, double scale = 1,
               AssistSet assists = {});

  const QString& text() const { return text_; }
  const TextStyle& style() const { return style_; }
  Qt::LayoutDirection direction() const { return Qt::LeftToRight; }
  const TextPainter& textPainter() const { return painter_; }

  void drawObject(QPainter& canvas, const QSizeF& size) const override;
  QSizeF getSize(double maxWidth = std::numeric_limits<double>::infinity()) const override;
  // Accepts assists, position, rotation, scale, style and text.
  ObjectDrawablePtr copyWith(const ObjectChanges& changes) const override;

 private:
  QString text_;
  TextStyle style_;
  TextPainter painter_;
};

}  // namespace drawing
