#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/alpha_blur.h"

#include <QCache>
#include <QHashFunctions>
#include <QImage>
#include <QPaintEngine>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <memory>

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

// The blurred, coloured picture of one shadow, for a box whose top-left corner lies at
// `origin` (only its fraction of a pixel matters).
QImage renderShadow(const QPainterPath& shape, const QPointF& origin, const BoxShadow& shadow, qreal dpr,
                    QRectF* bounds) {
  const int blur = static_cast<int>(std::ceil(shadow.blurRadius));
  const int pad = blur * 2 + 2;
  *bounds = shape.boundingRect().translated(shadow.offset).adjusted(-pad, -pad, pad, pad);
  QImage image((bounds->size() * dpr).toSize(), QImage::Format_ARGB32);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-bounds->topLeft() + shadow.offset);
    p.fillPath(shape, QColor(0, 0, 0, 255));
  }
  blurAlpha(image, static_cast<int>(std::lround(shadow.blurRadius / 2.0 * dpr)));
  // Colour the blurred mask with the shadow colour.
  {
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(QPointF(0, 0), bounds->size()), shadow.color);
  }
  *bounds = bounds->translated(-origin);
  return image;
}

bool onWholePixels(double v) { return v == std::floor(v); }

// Cards repaint far more often than they change size, and the blur is the dearest part of a
// paint: the pictures are kept per box shape, size, shadow and pixel ratio.
struct CachedShadow {
  QImage image;
  QRectF bounds;  // relative to the box's top-left corner
};

QString shadowCacheKey(const BoxDecoration& d, const QRectF& rect, const BoxShadow& s, qreal dpr) {
  const BorderRadius r = d.borderRadius.value_or(BorderRadius{});
  const double fx = rect.x() - std::floor(rect.x()), fy = rect.y() - std::floor(rect.y());
  return QStringLiteral("%1|%2,%3,%4,%5|%6x%7+%8+%9|%10,%11|%12|%13|%14")
      .arg(d.circle ? 1 : 0)
      .arg(r.topLeft)
      .arg(r.topRight)
      .arg(r.bottomRight)
      .arg(r.bottomLeft)
      .arg(rect.width())
      .arg(rect.height())
      .arg(fx)
      .arg(fy)
      .arg(s.offset.x())
      .arg(s.offset.y())
      .arg(s.blurRadius)
      .arg(s.color.rgba(), 0, 16)
      .arg(dpr);
}

// The kept picture of one box's shadow, made and kept when missing; none when it is dearer than
// the whole cache (then `made` holds it for this paint).
const CachedShadow& keptShadow(const BoxDecoration& d, const QRectF& rect, const QPainterPath& shape, const BoxShadow& shadow,
                               qreal dpr, CachedShadow& made) {
  // Costs are in KiB: at most 24 MiB of pictures.
  thread_local QCache<QString, CachedShadow> cache(24 * 1024);
  const QString key = shadowCacheKey(d, rect, shadow, dpr);
  if (const CachedShadow* hit = cache.object(key)) return *hit;
  made.image = renderShadow(shape, rect.topLeft(), shadow, dpr, &made.bounds);
  const qsizetype cost = std::max<qsizetype>(1, made.image.sizeInBytes() / 1024);
  if (cost > cache.maxCost()) return made;
  auto entry = std::make_unique<CachedShadow>(made);
  const CachedShadow* kept = entry.get();
  cache.insert(key, entry.release(), cost);
  return *kept;
}

// The rows at each end of a shadow's picture that the box's corners and the blur reach: every row
// between them is the same, so a tall box's shadow is the picture of a short one with its middle
// row stretched.
int shadowEndRows(const BoxDecoration& d, const BoxShadow& shadow, qreal dpr) {
  const BorderRadius r = d.borderRadius.value_or(BorderRadius{});
  const double corner = std::max({r.topLeft, r.topRight, r.bottomRight, r.bottomLeft, 0.0});
  const int pad = static_cast<int>(std::ceil(shadow.blurRadius)) * 2 + 2;
  const int blurReach = 3 * static_cast<int>(std::lround(shadow.blurRadius / 2.0 * dpr));
  return static_cast<int>(std::ceil((pad + corner) * dpr)) + blurReach + 2;
}

// Copies `count` rows of `picture` from row `from`, to `origin` moved down by `from + shift` rows,
// in bands of at most kRasterLinesOnOneThread rows: each copy stays on the painting thread. For a
// picture landing on whole device pixels of a raster device, where the bands meet without a seam.
void copyRowsInBands(QPainter& painter, const QPointF& origin, const QImage& picture, int from, int count, int shift,
                     qreal dpr) {
  const int width = picture.width();
  for (int band = from; band < from + count; band += kRasterLinesOnOneThread) {
    const int rows = std::min(kRasterLinesOnOneThread, from + count - band);
    painter.drawImage(QRectF(origin.x(), origin.y() + (band + shift) / dpr, width / dpr, rows / dpr), picture,
                      QRectF(0, band, width, rows));
  }
}

// Whether a picture copied to `origin` lands on whole device pixels of a raster device that
// scales by `dpr` alone: there, pieces of it copied one under another meet without a seam.
bool landsOnWholeDevicePixels(QPainter& painter, const QPointF& origin, qreal dpr) {
  if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster) return false;
  const QTransform device = painter.deviceTransform();
  if (device.type() > QTransform::TxScale || device.m11() != dpr || device.m22() != dpr) return false;
  const QPointF onDevice = device.map(origin);
  return onWholePixels(onDevice.x()) && onWholePixels(onDevice.y());
}

// Boxes taller than this many device pixels beyond their shadow's ends are painted from a short
// box's picture: a scrolled page's card can be tens of thousands of pixels tall, and blurring a
// picture that size (too large to keep) on every paint stalls each frame.
constexpr int kShadowStretchFrom = 256;

// Paints the shadow of a tall box from the kept picture of the same box cut short: its ends as
// they are, its middle row stretched over the rows cut. Only where the picture lands on whole
// device pixels of a raster device, so that the pieces meet without a seam; false otherwise.
bool paintTallShadow(QPainter& painter, const BoxDecoration& d, const QRectF& rect, const BoxShadow& shadow, qreal dpr) {
  if (d.circle || !painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster) return false;
  const QTransform device = painter.deviceTransform();
  if (device.type() > QTransform::TxScale || device.m11() != dpr || device.m22() != dpr) return false;
  const int ends = shadowEndRows(d, shadow, dpr);
  const int cut = static_cast<int>(std::floor(rect.height() * dpr)) - 2 * ends - kShadowStretchFrom;
  if (cut <= 0) return false;
  const QRectF shortBox(rect.topLeft(), QSizeF(rect.width(), rect.height() - cut / dpr));
  CachedShadow made;
  const CachedShadow& kept = keptShadow(d, shortBox, decorationPath(d, shortBox), shadow, dpr, made);
  const QPointF origin = kept.bounds.topLeft() + rect.topLeft();
  if (!landsOnWholeDevicePixels(painter, origin, dpr)) return false;
  const QImage& picture = kept.image;
  const int rows = picture.height();
  const int middle = rows / 2;
  copyRowsInBands(painter, origin, picture, 0, middle, 0, dpr);
  // The middle row stretched in bands, each copy staying on the painting thread.
  const int width = picture.width();
  for (int done = 0; done < cut + 1; done += kRasterLinesOnOneThread) {
    const int count = std::min(kRasterLinesOnOneThread, cut + 1 - done);
    painter.drawImage(QRectF(origin.x(), origin.y() + (middle + done) / dpr, width / dpr, count / dpr), picture,
                      QRectF(0, middle, width, 1));
  }
  copyRowsInBands(painter, origin, picture, middle + 1, rows - middle - 1, cut, dpr);
  return true;
}

void paintShadow(QPainter& painter, const BoxDecoration& d, const QRectF& rect, const QPainterPath& shape,
                 const BoxShadow& shadow) {
  if (shadow.color.alpha() == 0) return;
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  if (paintTallShadow(painter, d, rect, shadow, dpr)) return;
  CachedShadow made;
  const CachedShadow& kept = keptShadow(d, rect, shape, shadow, dpr, made);
  const QPointF origin = kept.bounds.topLeft() + rect.topLeft();
  if (kept.image.height() > kRasterLinesOnOneThread && landsOnWholeDevicePixels(painter, origin, dpr)) {
    copyRowsInBands(painter, origin, kept.image, 0, kept.image.height(), 0, dpr);
  } else {
    painter.drawImage(origin, kept.image);
  }
}

// Fill and border as the outline gives them.
void paintOutlinedBox(QPainter& painter, const QRectF& rect, const BoxDecoration& d, const QPainterPath& shape) {
  painter.fillPath(shape, d.color);
  if (d.border && d.border->width > 0 && d.border->color.alpha() > 0) {
    const double w = d.border->width;
    const QPainterPath inner = decorationPath(d, rect.adjusted(w / 2, w / 2, -w / 2, -w / 2));
    painter.setPen(QPen(d.border->color, w));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(inner);
  }
}

// A box whose edges fall on whole device pixels is painted (over its shadows) from pictures of the
// same box: its four corners are copied, its edges copied from a straight stretch of edge in
// pieces as long as the box needs, the inside filled. Rows of cards are painted many times a
// second, and filling and stroking a rounded outline costs far more (the raster engine even hands
// large outlines to worker threads) than these copies; copies at the picture's own scale cost
// far less than one pixel of edge stretched along the box.
struct DecorationTilesKey {
  QRgb fill = 0;
  QRgb border = 0;
  double borderWidth = 0;
  BorderRadius radius;
  bool operator==(const DecorationTilesKey&) const = default;
};

size_t qHash(const DecorationTilesKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.fill, k.border, k.borderWidth, k.radius.topLeft, k.radius.topRight, k.radius.bottomRight,
                    k.radius.bottomLeft);
}

// The width of the pictures' corner pieces: the largest radius and the border, and a pixel more.
int decorationTileCorner(const BoxDecoration& d) {
  const BorderRadius r = d.borderRadius.value_or(BorderRadius{});
  const double border = d.border ? d.border->width : 0.0;
  return static_cast<int>(std::ceil(std::max({r.topLeft, r.topRight, r.bottomRight, r.bottomLeft, border, 0.0}))) + 1;
}

// The length of straight edge the pictures hold between their corners: each copy of a side's
// piece stays on the painting thread.
constexpr int kDecorationTileStretch = kRasterLinesOnOneThread;

// The box painted wide (its corners, and its top and bottom edges between them) and tall (its
// left and right edges), each one pixel across in the other direction beyond its corners.
struct DecorationTiles {
  QImage wide;
  QImage tall;
};

QImage paintedDecorationTile(const BoxDecoration& d, int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0, 0, width, height);
  paintOutlinedBox(p, box, d, decorationPath(d, box));
  return image;
}

bool paintDecorationFromTiles(QPainter& painter, const QRectF& rect, const BoxDecoration& d) {
  // Only for pixels: a document or picture recorder keeps the outline itself.
  if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster) return false;
  if (d.circle || painter.opacity() != 1.0 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
    return false;
  }
  const QTransform device = painter.deviceTransform();
  if (device.type() > QTransform::TxTranslate || !onWholePixels(device.dx()) || !onWholePixels(device.dy())) return false;
  if (!onWholePixels(rect.x()) || !onWholePixels(rect.y()) || !onWholePixels(rect.width()) || !onWholePixels(rect.height())) {
    return false;
  }
  const int c = decorationTileCorner(d);
  const int side = 2 * c + 1;
  // Smaller boxes clamp their radii, which the pictures would not show.
  if (rect.width() < side || rect.height() < side) return false;
  const bool bordered = d.border && d.border->width > 0 && d.border->color.alpha() > 0;
  const DecorationTilesKey key{d.color.rgba(), bordered ? d.border->color.rgba() : 0, bordered ? d.border->width : 0,
                               d.borderRadius.value_or(BorderRadius{})};
  thread_local QCache<DecorationTilesKey, DecorationTiles> cache(256);
  const DecorationTiles* tiles = cache.object(key);
  if (!tiles) {
    auto made = std::make_unique<DecorationTiles>();
    made->wide = paintedDecorationTile(d, 2 * c + kDecorationTileStretch, side);
    made->tall = paintedDecorationTile(d, side, 2 * c + kDecorationTileStretch);
    tiles = made.get();
    cache.insert(key, made.release());
  }
  const int x = static_cast<int>(rect.x()), y = static_cast<int>(rect.y());
  const int w = static_cast<int>(rect.width()), h = static_cast<int>(rect.height());
  const QImage& wide = tiles->wide;
  const QImage& tall = tiles->tall;
  const int farColumn = wide.width() - c;
  painter.drawImage(QPoint(x, y), wide, QRect(0, 0, c, c));
  painter.drawImage(QPoint(x + w - c, y), wide, QRect(farColumn, 0, c, c));
  painter.drawImage(QPoint(x, y + h - c), wide, QRect(0, c + 1, c, c));
  painter.drawImage(QPoint(x + w - c, y + h - c), wide, QRect(farColumn, c + 1, c, c));
  for (int along = c; along < w - c; along += kDecorationTileStretch) {
    const int length = std::min(kDecorationTileStretch, w - c - along);
    painter.drawImage(QPoint(x + along, y), wide, QRect(c, 0, length, c));
    painter.drawImage(QPoint(x + along, y + h - c), wide, QRect(c, c + 1, length, c));
  }
  for (int down = c; down < h - c; down += kDecorationTileStretch) {
    const int length = std::min(kDecorationTileStretch, h - c - down);
    painter.drawImage(QPoint(x, y + down), tall, QRect(0, c, c, length));
    painter.drawImage(QPoint(x + w - c, y + down), tall, QRect(c + 1, c, c, length));
  }
  const QRect middle(x + c, y + c, w - 2 * c, h - 2 * c);
  if (d.color.alpha() == 255) {
    painter.fillRect(middle, d.color);  // an opaque fill is a plain copy of the colour
  } else {
    fillRectInBands(painter, middle, d.color);
  }
  return true;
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

void fillRectInBands(QPainter& painter, const QRect& rect, const QColor& color) {
  for (int y = rect.top(); y <= rect.bottom(); y += kRasterLinesOnOneThread) {
    painter.fillRect(QRect(rect.left(), y, rect.width(), std::min(kRasterLinesOnOneThread, rect.bottom() + 1 - y)), color);
  }
}

void paintDecoration(QPainter& painter, const QRectF& rect, const BoxDecoration& d) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The shadows first; the box over them from its pictures where it can be.
  if (!d.boxShadow.empty()) {
    const QPainterPath shape = decorationPath(d, rect);
    for (const BoxShadow& s : d.boxShadow) paintShadow(painter, d, rect, shape, s);
  }
  if (!paintDecorationFromTiles(painter, rect, d)) paintOutlinedBox(painter, rect, d, decorationPath(d, rect));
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
