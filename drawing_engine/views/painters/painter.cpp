/*
 * Draws the background straight on the canvas, then the drawables in list order into an image that
 * is composited on top. Repaint checks compare list elements by pointer, in order, so a drawable
 * changed in place would go unnoticed.
 */
#include "drawing_engine/views/painters/painter.h"

#include <QImage>
#include <QPaintDevice>

namespace drawing {

void Painter::paint(QPainter& canvas, const QSizeF& size) const {
  if (background_) background_->draw(canvas, size);

  // The layer covers the whole device: nothing the device shows is clipped away.
  QPaintDevice* device = canvas.device();
  const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
  // For a widget of 800 × 600 at ratio 2 the layer has 1600 × 1200 pixels.
  const QSize pixels = device ? QSize(device->width(), device->height()) * ratio : (size * ratio).toSize();
  if (pixels.isEmpty()) return;
  QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  {
    QPainter layerPainter(&layer);
    layerPainter.setRenderHints(canvas.renderHints());
    layerPainter.setTransform(canvas.transform());
    for (const auto& d : drawables_) d->draw(layerPainter, size);
  }
  canvas.save();
  // The layer was painted with the canvas's transformation already; without the reset it would
  // apply twice.
  canvas.resetTransform();
  canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
  canvas.drawImage(QPointF(0, 0), layer);
  canvas.restore();
}

bool Painter::shouldRepaint(const Painter* previous) const {
  if (!previous || previous->background_ != background_) return true;
  if (previous->drawables_.size() != drawables_.size()) return true;
  for (size_t i = 0; i < drawables_.size(); ++i)
    if (previous->drawables_[i] != drawables_[i]) return true;
  return false;
}

}  // namespace drawing
