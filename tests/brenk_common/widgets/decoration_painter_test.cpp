#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "brenk_common/widgets/decoration_painter.h"

using namespace brenk;

namespace {

BoxDecoration shadowedBox(const QColor& shadow, double radius) {
  BoxDecoration d;
  d.color = Qt::white;
  d.borderRadius = BorderRadius{radius, radius, radius, radius};
  d.boxShadow = {BoxShadow{shadow, QPointF(0, 6), 12}};
  return d;
}

QImage paintOnce(const BoxDecoration& d, const QRectF& box) {
  QImage image(200, 160, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paintDecoration(painter, box, d);
  return image;
}

}  // namespace

// Shadows are kept between paints; a kept picture must look exactly like a fresh one, and a box
// of another size, place within a pixel, radius or shadow colour must never be handed one that
// was made for another.
TEST(DecorationPainter, AKeptShadowEqualsAFreshOneAndNeverStandsInForAnotherBox) {
  const BoxDecoration red = shadowedBox(QColor(255, 0, 0, 200), 8);
  const QImage first = paintOnce(red, QRectF(40, 30, 100, 60));
  EXPECT_EQ(paintOnce(red, QRectF(40, 30, 100, 60)), first);
  // The same box moved by whole pixels paints the same picture moved.
  const QImage moved = paintOnce(red, QRectF(50, 40, 100, 60));
  EXPECT_EQ(moved.copy(10, 10, 190, 150), first.copy(0, 0, 190, 150));

  struct Case {
    const char* name;
    BoxDecoration decoration;
    QRectF box;
  };
  const Case others[] = {
      {"another colour", shadowedBox(QColor(0, 0, 255, 200), 8), QRectF(40, 30, 100, 60)},
      {"another size", red, QRectF(40, 30, 110, 60)},
      {"half a pixel over", red, QRectF(40.5, 30, 100, 60)},
      {"another radius", shadowedBox(QColor(255, 0, 0, 200), 2), QRectF(40, 30, 100, 60)},
  };
  for (const Case& c : others) {
    SCOPED_TRACE(c.name);
    const QImage kept = paintOnce(c.decoration, c.box);
    // The first paint of each box is fresh, the second takes the kept picture.
    EXPECT_EQ(paintOnce(c.decoration, c.box), kept);
    EXPECT_NE(kept, first);
  }
  // Below the box, the shadow shows its own colour.
  const QImage blue = paintOnce(shadowedBox(QColor(0, 0, 255, 200), 8), QRectF(40, 30, 100, 60));
  const QColor under = blue.pixelColor(90, 94);
  EXPECT_GT(under.blue(), 0);
  EXPECT_EQ(under.red(), 0);
}
