#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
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

}  // namespace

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
