#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <algorithm>
#include <cstdlib>
#include <optional>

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

namespace {

// A background that shows how a box blends: a colour ramp across and down.
QImage rampBackground(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
  }
  return image;
}

// The box as filling and stroking its outline paints it.
QImage paintedFromOutline(const BoxDecoration& d, const QRectF& box, QImage image) {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(decorationPath(d, box), d.color);
  if (d.border && d.border->width > 0) {
    const double w = d.border->width;
    painter.setPen(QPen(d.border->color, w));
    painter.drawPath(decorationPath(d, box.adjusted(w / 2, w / 2, -w / 2, -w / 2)));
  }
  return image;
}

int largestChannelChange(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                          std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return largest;
}

BoxDecoration roundedBox(const QColor& fill, BorderRadius radius, std::optional<BorderSide> border) {
  BoxDecoration d;
  d.color = fill;
  d.borderRadius = radius;
  d.border = border;
  return d;
}

}  // namespace

// Boxes on whole pixels are painted from kept pictures of their corners and edges: each must look
// as its outline filled and stroked does (within a shade of rounding), whatever the box's size, and
// one box's picture must never stand in for another's colour, border or corners.
TEST(DecorationPainter, BoxesPaintedFromKeptCornersLookAsTheirOutlines) {
  struct Case {
    const char* name;
    BoxDecoration decoration;
    QRectF box;
    QPointF origin;  // where the painter's origin is moved first
  };
  const BoxDecoration tinted = roundedBox(QColor(30, 90, 200, 20), BorderRadius::circular(8), BorderSide{QColor(30, 90, 200, 64), 1});
  const Case cases[] = {
      {"tinted card", tinted, QRectF(24, 6, 150, 70), QPointF()},
      {"the same card, taller and moved", tinted, QRectF(40, 2, 120, 101), QPointF(3, 4)},
      {"another fill", roundedBox(QColor(200, 30, 30, 20), BorderRadius::circular(8), BorderSide{QColor(30, 90, 200, 64), 1}),
       QRectF(24, 6, 150, 70), QPointF()},
      {"another border colour", roundedBox(QColor(30, 90, 200, 20), BorderRadius::circular(8), BorderSide{QColor(0, 160, 60, 255), 1}),
       QRectF(24, 6, 150, 70), QPointF()},
      {"a wider border", roundedBox(QColor(30, 90, 200, 20), BorderRadius::circular(8), BorderSide{QColor(0, 160, 60, 255), 2}),
       QRectF(24, 6, 150, 70), QPointF()},
      {"no border", roundedBox(QColor(30, 90, 200, 20), BorderRadius::circular(8), std::nullopt), QRectF(24, 6, 150, 70), QPointF()},
      {"corners of their own", roundedBox(QColor(250, 250, 250), BorderRadius{4, 12, 0, 8}, BorderSide{QColor(0, 0, 0, 120), 1}),
       QRectF(10, 10, 90, 40), QPointF()},
      {"the smallest box painted so", tinted, QRectF(5, 5, 19, 19), QPointF()},
      {"smaller than that", tinted, QRectF(5, 5, 18, 30), QPointF()},
      {"half a pixel over", tinted, QRectF(24.5, 6, 150, 70), QPointF()},
      {"moved by half a pixel", tinted, QRectF(24, 6, 150, 70), QPointF(0.5, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage background = rampBackground(200, 120);
    QImage painted = background;
    {
      QPainter painter(&painted);
      painter.translate(c.origin);
      paintDecoration(painter, c.box, c.decoration);
    }
    const QImage expected = paintedFromOutline(c.decoration, c.box.translated(c.origin), background);
    EXPECT_LE(largestChannelChange(painted, expected), 2);
    EXPECT_NE(painted, background);
  }
}

// Boxes longer than the straight stretch a picture holds take their edges from it piece by
// piece: the pieces must join without a seam, along the top and bottom and down the sides.
TEST(DecorationPainter, LongBoxesPaintedInPiecesLookAsTheirOutlines) {
  const BoxDecoration card = roundedBox(QColor(250, 250, 250, 230), BorderRadius{6, 12, 8, 4}, BorderSide{QColor(30, 90, 200, 90), 1});
  struct Case {
    const char* name;
    QRectF box;
  };
  const Case cases[] = {
      {"wide", QRectF(3, 5, 1176, 78)},
      {"tall", QRectF(7, 2, 60, 590)},
      {"both, ending one pixel into a piece", QRectF(1, 1, 2 * 128 + 27, 2 * 128 + 27)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage background = rampBackground(static_cast<int>(c.box.right()) + 6, static_cast<int>(c.box.bottom()) + 6);
    QImage painted = background;
    {
      QPainter painter(&painted);
      paintDecoration(painter, c.box, card);
    }
    EXPECT_LE(largestChannelChange(painted, paintedFromOutline(card, c.box, background)), 2);
  }
}

// A card in a scrolled page can be thousands of pixels tall; its shadow, painted from the picture
// of a short box with the middle stretched, must look exactly as the whole box's picture does
// (a picture recorder keeps that one, and its replay paints it), at any height beyond the cut.
// A shorter box's shadow, copied in bands of rows, must look as that one copy too.
TEST(DecorationPainter, AShadowCopiedInPiecesLooksAsTheWholeBoxsPicture) {
  BoxDecoration red = shadowedBox(QColor(200, 0, 0, 160), 4);
  red.boxShadow.push_back(BoxShadow{QColor(0, 0, 0, 60), QPointF(2, 1), 3});
  struct Case {
    const char* name;
    BoxDecoration decoration;
    QRectF box;
    QPointF origin;  // where the painter's origin is moved first
  };
  const Case cases[] = {
      {"a page's card", shadowedBox(QColor(0, 0, 0, 90), 12), QRectF(30, 20, 140, 3000), QPointF()},
      {"moved, two shadows of other sizes", red, QRectF(31, 25, 120, 1203), QPointF(2, 3)},
      {"a row taller than the picture kept", shadowedBox(QColor(0, 0, 0, 90), 12), QRectF(30, 20, 140, 373), QPointF()},
      {"a home page card, in bands", shadowedBox(QColor(0, 0, 0, 90), 12), QRectF(30, 20, 140, 190), QPointF()},
      {"moved, two shadows, in bands", red, QRectF(31, 25, 120, 97), QPointF(2, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage background = rampBackground(200, static_cast<int>(c.box.bottom() + c.origin.y()) + 60);
    QImage painted = background;
    {
      QPainter painter(&painted);
      painter.translate(c.origin);
      paintDecoration(painter, c.box, c.decoration);
    }
    QPicture recorded;
    {
      QPainter painter(&recorded);
      paintDecoration(painter, c.box, c.decoration);
    }
    QImage whole = background;
    {
      QPainter painter(&whole);
      painter.translate(c.origin);
      painter.drawPicture(0, 0, recorded);
    }
    EXPECT_EQ(largestChannelChange(painted, whole), 0);
    EXPECT_NE(painted, background);
  }
}

// A document keeps the outline itself: a box painted into a PDF holds no picture.
TEST(DecorationPainter, BoxesInADocumentStayOutlines) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    QPainter painter(&writer);
    paintDecoration(painter, QRectF(24, 6, 150, 70),
                    roundedBox(QColor(30, 90, 200, 20), BorderRadius::circular(8), BorderSide{QColor(30, 90, 200, 64), 1}));
  }
  EXPECT_FALSE(buffer.data().contains("/Subtype /Image"));
  EXPECT_FALSE(buffer.data().contains("/Subtype/Image"));
}
