// The logo's copies at the heights the sign-in pages show it are the logo scaled as a page would
// scale it, and a page drawing one looks as a page scaling the logo itself.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/auth/auth_page_parts.h"

namespace {

QImage readPng(const QString& path) {
  QImageReader reader(path, "png");
  return reader.read();
}

}  // namespace

TEST(BrandLogoCopies, EachCopyIsTheLogoScaledToItsHeightAndDrawsAlike) {
  brenk::ThemeManager::instance().apply(
      brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
  const QString builtIn = kestrova::logoAssetPath();
  const QImage logo = readPng(builtIn).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  ASSERT_FALSE(logo.isNull());
  // The same picture as a file on disk, which has no copies: it is always scaled from itself.
  QTemporaryDir dir;
  const QString onDisk = dir.filePath(QStringLiteral("logo.png"));
  ASSERT_TRUE(QFile::copy(builtIn, onDisk));
  for (const int height : {56, 40}) {
    SCOPED_TRACE(height);
    QImage copy = readPng(QStringLiteral(":/assets/images/logo-%1px.png").arg(height));
    ASSERT_EQ(copy.format(), QImage::Format_ARGB32);
    copy.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(copy, logo.scaledToHeight(height, Qt::SmoothTransformation)) << "remake it: scripts/make-logo-copies.sh";

    brenk::BrandLogo fromCopy(builtIn, height);
    brenk::BrandLogo scaled(onDisk, height);
    ASSERT_TRUE(fromCopy.showsImage());
    EXPECT_EQ(fromCopy.size(), scaled.size());
    EXPECT_EQ(fromCopy.grab().toImage(), scaled.grab().toImage());
  }
}
