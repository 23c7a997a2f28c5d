#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"
#include "brenk_common/widgets/theme_manager.h"

namespace {

// A logo like the product's: a green mark on the left, a dark wordmark on the right.
QString writeLogo(const QTemporaryDir& dir) {
  QImage image(200, 50, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.fillRect(0, 0, 50, 50, QColor(0x2E, 0xA8, 0x7E));
  p.fillRect(70, 10, 120, 30, QColor(0x1A, 0x33, 0x2B));
  p.end();
  const QString path = dir.filePath(QStringLiteral("logo.png"));
  image.save(path);
  return path;
}

QColor pixelAt(brenk::BrandLogo& logo, double fx, double fy) {
  const QImage shot = logo.grab().toImage();
  return shot.pixelColor(static_cast<int>(shot.width() * fx), static_cast<int>(shot.height() * fy));
}

// An opaque picture of fine detail (every pixel its own grey), where scaling it twice or
// drawing it scaled shows.
QImage noisePicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator random(96);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int grey = static_cast<int>(random.bounded(256));
      image.setPixel(x, y, qRgb(grey, grey, grey));
    }
  }
  return image;
}

// The largest difference of one channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return largest;
}

}  // namespace

// The picture is scaled once, from the file to the pixels the logo covers, and drawn as it is;
// a new height scales it again from the file.
TEST(BrandLogo, ThePictureIsScaledOnceFromTheFileToTheHeightItIsShownAt) {
  // On a light theme the picture is drawn as it is (a dark one redraws its dark ink).
  brenk::ThemeManager::instance().apply(
      brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("noise.png"));
  const QImage source = noisePicture(300, 100);
  ASSERT_TRUE(source.save(path));
  brenk::BrandLogo logo(path, 40);
  for (const int height : {40, 24}) {
    if (height != 40) logo.setLogoHeight(height);
    const QImage expected = source.scaledToHeight(height, Qt::SmoothTransformation);
    const QImage shown = logo.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), expected.size()) << height;
    EXPECT_LE(largestDifference(shown, expected), 1) << "at height " << height;
  }
}

// On a dark theme the logo's dark wordmark is drawn in the on-surface colour so that it can be
// read; its coloured mark and the light theme's picture are left as they are.
TEST(BrandLogo, DarkInkFollowsTheThemeOnDarkSurfaces) {
  QTemporaryDir dir;
  const QString path = writeLogo(dir);
  for (brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
    brenk::BrandLogo logo(path, 48);
    ASSERT_TRUE(logo.showsImage());
    const QColor word = pixelAt(logo, 0.65, 0.5);
    const QColor mark = pixelAt(logo, 0.1, 0.5);
    EXPECT_NEAR(mark.green(), 0xA8, 6) << "the mark keeps its colour";
    if (brightness == brenk::Brightness::dark) {
      EXPECT_EQ(word.rgb(), brenk::currentTheme().colorScheme.onSurface.rgb());
    } else {
      EXPECT_EQ(word.rgb(), QColor(0x1A, 0x33, 0x2B).rgb());
    }
  }
  brenk::ThemeManager::instance().apply(
      brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
}
