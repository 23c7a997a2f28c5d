#pragma once

#include <QColor>
#include <QPainter>
#include <optional>

namespace drawing {

// How a paint covers a shape: the inside, or a line along its outline.
enum class PaintingStyle { fill, stroke };

// The blur styles of a mask filter.
enum class BlurStyle { normal, solid, outer, inner };

struct MaskFilter {
  BlurStyle style = BlurStyle::normal;
  double sigma = 0;
  bool operator==(const MaskFilter&) const = default;
};

// Everything that decides how a shape is painted. A value: copies are independent.
struct Paint {
  QColor color = Qt::black;
  double strokeWidth = 0;
  PaintingStyle style = PaintingStyle::fill;
  Qt::PenCapStyle strokeCap = Qt::FlatCap;
  Qt::PenJoinStyle strokeJoin = Qt::MiterJoin;
  double strokeMiterLimit = 4;
  QPainter::CompositionMode blendMode = QPainter::CompositionMode_SourceOver;
  bool isAntiAlias = true;
  std::optional<MaskFilter> maskFilter;

  bool operator==(const Paint&) const = default;

  // Sets pen, brush, composition mode and anti-aliasing of `painter` for this paint.
  void applyTo(QPainter& painter) const;
};

}  // namespace drawing
