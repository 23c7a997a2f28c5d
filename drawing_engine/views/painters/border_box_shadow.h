#pragma once

#include <QColor>
#include <QPointF>

#include "drawing_engine/controllers/drawables/paint.h"

namespace drawing {

// A box shadow whose paint uses its own blur style: the object layer's frame shadow, painted
// outside the frame only.
struct BorderBoxShadow {
  QColor color = Qt::black;
  QPointF offset;
  double blurRadius = 0;
  double spreadRadius = 0;
  BlurStyle blurStyle = BlurStyle::normal;
  BlurStyle paintBlurStyle = BlurStyle::normal;

  // The shadow's colour with a blur of `paintBlurStyle` (sigma blurRadius × 0.57735 + 0.5, or 0
  // without blur).
  Paint toPaint() const;
};

// Sigma of a blur of `radius`.
inline double blurSigma(double radius) { return radius > 0 ? radius * 0.57735 + 0.5 : 0; }

}  // namespace drawing
