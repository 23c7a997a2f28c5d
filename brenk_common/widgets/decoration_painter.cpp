#include "brenk_common/widgets/decoration_painter.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace brenk {

namespace {

QPainterPath roundedPath(const QRectF& r, const BorderRadius& radius) {
  const double limit = std::min(r.width(), r.height()) / 2.0;
  auto clampR = [limit](double v) { return std::clamp(v, 0.0, limit); };
  const double tl = clampR(radius.topLeft), tr = clampR(radius.topRight), br = clampR(radius.bottomRight),
               bl = clampR(radius.bottomLeft);
  QPainterPath p;
  p.moveTo(r.left() + tl, r.top());
  p.lineTo(r.right() - tr, r.top());
  if (tr > 0) p.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
  p.lineTo(r.right(), r.bottom() - br);
  if (br > 0) p.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
  p.lineTo(r.left() + bl, r.bottom());
  if (bl > 0) p.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  p.lineTo(r.left(), r.top() + tl);
  if (tl > 0) p.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
  p.closeSubpath();
  return p;
}

// Three box-blur passes on the alpha channel approximate a Gaussian of the given blur radius.
void blurAlpha(QImage& image, int radius) {
  if (radius < 1) return;
  const int w = image.width(), h = image.height();
  std::vector<int> buf(static_cast<size_t>(std::max(w, h)));
  auto pass = [&](bool horizontal) {
    const int lines = horizontal ? h : w, len = horizontal ? w : h;
    for (int line = 0; line < lines; ++line) {
      auto at = [&](int i) -> uchar& {
        return horizontal ? image.scanLine(line)[i * 4 + 3] : image.scanLine(i)[line * 4 + 3];
      };
      int sum = 0;
      for (int i = -radius; i <= radius; ++i) sum += at(std::clamp(i, 0, len - 1));
      for (int i = 0; i < len; ++i) {
        buf[static_cast<size_t>(i)] = sum / (2 * radius + 1);
        sum += at(std::min(i + radius + 1, len - 1)) - at(std::max(i - radius, 0));
      }
      for (int i = 0; i < len; ++i) at(i) = static_cast<uchar>(buf[static_cast<size_t>(i)]);
    }
  };
  for (int k = 0; k < 3; ++k) {
    pass(true);
    pass(false);
  }
}

void paintShadow(QPainter& painter, const QPainterPath& shape, const BoxShadow& shadow) {
  if (shadow.color.alpha() == 0) return;
  const int blur = static_cast<int>(std::ceil(shadow.blurRadius));
  const int pad = blur * 2 + 2;
  const QRectF bounds = shape.boundingRect().translated(shadow.offset).adjusted(-pad, -pad, pad, pad);
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  QImage image((bounds.size() * dpr).toSize(), QImage::Format_ARGB32);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-bounds.topLeft() + shadow.offset);
    p.fillPath(shape, QColor(0, 0, 0, 255));
  }
  blurAlpha(image, static_cast<int>(std::lround(shadow.blurRadius / 2.0 * dpr)));
  // Colour the blurred mask with the shadow colour.
  {
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(QPointF(0, 0), bounds.size()), shadow.color);
  }
  painter.drawImage(bounds.topLeft(), image);
}

}  // namespace

QPainterPath decorationPath(const BoxDecoration& d, const QRectF& rect) {
  if (d.circle) {
    QPainterPath p;
    const double s = std::min(rect.width(), rect.height());
    p.addEllipse(QRectF(rect.center().x() - s / 2, rect.center().y() - s / 2, s, s));
    return p;
  }
  return roundedPath(rect, d.borderRadius.value_or(BorderRadius{}));
}

double shadowExtent(const BoxDecoration& d) {
  double extent = 0;
  for (const BoxShadow& s : d.boxShadow) {
    extent = std::max(extent, s.blurRadius + std::max(std::abs(s.offset.x()), std::abs(s.offset.y())));
  }
  return extent;
}

void paintDecoration(QPainter& painter, const QRectF& rect, const BoxDecoration& d) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = decorationPath(d, rect);
  for (const BoxShadow& s : d.boxShadow) paintShadow(painter, shape, s);
  painter.fillPath(shape, d.color);
  if (d.border && d.border->width > 0 && d.border->color.alpha() > 0) {
    const double w = d.border->width;
    const QPainterPath inner = decorationPath(d, rect.adjusted(w / 2, w / 2, -w / 2, -w / 2));
    painter.setPen(QPen(d.border->color, w));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(inner);
  }
  painter.restore();
}

QLinearGradient toQGradient(const LinearGradient& g, const QRectF& rect) {
  auto point = [&rect](const QPointF& a) {
    return QPointF(rect.center().x() + a.x() * rect.width() / 2, rect.center().y() + a.y() * rect.height() / 2);
  };
  QLinearGradient out(point(g.begin), point(g.end));
  const QList<double> stops = g.resolvedStops();
  for (qsizetype i = 0; i < g.colors.size() && i < stops.size(); ++i) out.setColorAt(stops[i], g.colors[i]);
  return out;
}

}  // namespace brenk
