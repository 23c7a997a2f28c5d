#include "brenk_common/widgets/alpha_blur.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>

using namespace brenk;

namespace {

// A picture whose colours differ from pixel to pixel, with no alpha but a square of `side`
// opaque pixels around (x, y).
QImage pictureWithASquare(int width, int height, int x0, int y0, int side) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool inside = std::abs(x - x0) <= side / 2 && std::abs(y - y0) <= side / 2;
      image.setPixel(x, y, qRgba(x * 7 % 256, y * 11 % 256, (x + y) % 256, inside ? 255 : 0));
    }
  }
  return image;
}

}  // namespace

// A square spreads alike across and down (within the rounding of each pass) as far as the three
// passes reach and no further, and the colours stay as they were; the picture is taller than
// wide, so rows and columns cannot be mixed up unseen.
TEST(AlphaBlur, ASquareSpreadsAlikeEveryWayAsFarAsThePassesReachAndTheColoursStay) {
  constexpr int kWidth = 15, kHeight = 23, kX = 7, kY = 12, kSide = 5, kRadius = 1;
  constexpr int kReach = kSide / 2 + 3 * kRadius;
  const QImage before = pictureWithASquare(kWidth, kHeight, kX, kY, kSide);
  QImage blurred = before;
  blurAlpha(blurred, kRadius);
  const auto alphaAt = [&](int dx, int dy) { return qAlpha(blurred.pixel(kX + dx, kY + dy)); };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(blurred.pixel(x, y) & 0xFFFFFF, before.pixel(x, y) & 0xFFFFFF) << x << "," << y;
      const int dx = x - kX, dy = y - kY;
      if (std::abs(dx) > kReach || std::abs(dy) > kReach) {
        EXPECT_EQ(qAlpha(blurred.pixel(x, y)), 0) << x << "," << y;
        continue;
      }
      EXPECT_EQ(alphaAt(dx, dy), alphaAt(-dx, dy)) << dx << "," << dy;
      EXPECT_EQ(alphaAt(dx, dy), alphaAt(dx, -dy)) << dx << "," << dy;
      EXPECT_LE(std::abs(alphaAt(dx, dy) - alphaAt(dy, dx)), 1) << dx << "," << dy;
      EXPECT_LE(alphaAt(dx, dy), alphaAt(0, 0)) << dx << "," << dy;
    }
  }
  EXPECT_GT(alphaAt(kReach, 0), 0);
  EXPECT_GT(alphaAt(0, kReach), 0);
  EXPECT_LT(alphaAt(0, 0), 255);
  EXPECT_GT(alphaAt(0, 0), 200);
}

// Edges repeat their pixels: an even alpha stays even up to the picture's edges, whatever the
// radius against the picture's size; no radius leaves the picture as it was.
TEST(AlphaBlur, AnEvenAlphaStaysEvenToTheEdgesAndNoRadiusChangesNothing) {
  struct Case {
    int width, height, radius;
  } cases[] = {{9, 5, 1}, {5, 9, 3}, {1, 12, 4}, {40, 3, 25}};
  for (const Case& c : cases) {
    QImage even(c.width, c.height, QImage::Format_ARGB32);
    even.fill(qRgba(30, 60, 90, 200));
    blurAlpha(even, c.radius);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        ASSERT_EQ(even.pixel(x, y), qRgba(30, 60, 90, 200)) << c.width << "x" << c.height << " r" << c.radius << " at " << x << "," << y;
      }
    }
  }
  const QImage square = pictureWithASquare(6, 6, 2, 3, 3);
  QImage unblurred = square;
  blurAlpha(unblurred, 0);
  EXPECT_EQ(unblurred, square);
}
