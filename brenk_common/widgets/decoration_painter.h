#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include "brenk_common/theme/extensions/app_decorations.h"
#include "brenk_common/theme/gradient_config.h"

namespace brenk {

// The outline of a decoration's box in `rect`.
QPainterPath decorationPath(const BoxDecoration& decoration, const QRectF& rect);
// Paints shadows, fill and border of the decoration in `rect` (shadows spill outside it).
void paintDecoration(QPainter& painter, const QRectF& rect, const BoxDecoration& decoration);
// The most lines one fill or picture copy of the raster engine may cover to stay on the painting
// thread: a translucent fill or a copy of more lines is split among the engine's thread pool and
// the painting thread waits for the pool, which on a busy machine costs most of a frame for a
// few thousand pixels.
inline constexpr int kRasterLinesOnOneThread = 64;
// Fills `rect` with `color` in bands of at most kRasterLinesOnOneThread lines.
void fillRectInBands(QPainter& painter, const QRect& rect, const QColor& color);
// The room shadows need around a box, to leave as margin.
double shadowExtent(const BoxDecoration& decoration);
// A Qt gradient for `rect` from alignment points.
QLinearGradient toQGradient(const LinearGradient& gradient, const QRectF& rect);

}  // namespace brenk
