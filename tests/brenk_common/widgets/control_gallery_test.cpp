/*
 * Renders the gallery once for each pairing of three styles with two brightnesses, saves the
 * picture and compares sampled pixels with the theme that was applied. Each round builds a theme,
 * applies it, and only then constructs the gallery, which reads its icon colours while being
 * built. Sample points are given in widget coordinates and converted to image pixels by a helper.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/theme_manager.h"
#include "tests/brenk_common/widgets/control_gallery.h"
#include "tests/brenk_common/widgets/theme_restorer.h"
#include "tests/support/run_sync.h"

using namespace brenk;

namespace {

// Colours compared within a small tolerance (anti-aliasing, rounding of alpha blends).
bool near(const QColor& a, const QColor& b, int tolerance = 3) {
  // The limit is inclusive and holds for each channel by itself: with 3, a red of 250 matches 253
  // but not 254. Alpha is not compared.
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// The root must be an ancestor of the widget, as mapTo requires. Widget coordinates are logical
// while the image counts device pixels: at a ratio of 2, the point (100, 50) is read at (200,
// 100).
QColor pixelAtControlGallery(const QImage& image, QWidget* root, QWidget* widget, QPoint local) {
  const QPoint p = widget->mapTo(root, local) * image.devicePixelRatio();
  return image.pixelColor(p);
}

struct GalleryCase {
  AppStyle style;
  Brightness brightness;
  const char* file;
};

}  // namespace

// Grabs the control gallery in every style and brightness. With KESTROVA_GALLERY_DIR set, the
// pictures are kept there for looking at (material-light.png, ...).
TEST(ControlGallery, EveryStyleAndBrightnessDrawsTheThemesColours) {
  // Declared first, so it is destroyed last, after the galleries are gone.
  const testsupport::ThemeRestorer restoreTheme;
  QTemporaryDir temp;
  const QString dir = qEnvironmentVariableIsSet("KESTROVA_GALLERY_DIR") ? qEnvironmentVariable("KESTROVA_GALLERY_DIR")
                                                                         : temp.path();
  QDir().mkpath(dir);
  const GalleryCase cases[] = {
      {AppStyle::material, Brightness::light, "material-light.png"},
      {AppStyle::material, Brightness::dark, "material-dark.png"},
      {AppStyle::cupertino, Brightness::light, "cupertino-light.png"},
      {AppStyle::cupertino, Brightness::dark, "cupertino-dark.png"},
      {AppStyle::neumorphic, Brightness::light, "neumorphic-light.png"},
      {AppStyle::neumorphic, Brightness::dark, "neumorphic-dark.png"},
  };
  for (const GalleryCase& c : cases) {
    SCOPED_TRACE(c.file);
    const ThemeData theme = AppTheme::build(std::nullopt, c.brightness, c.style);
    ThemeManager::instance().apply(theme);
    testsupport::ControlGallery gallery(QStringLiteral("%1 · %2").arg(appStyleName(c.style),
                                                                      c.brightness == Brightness::light ? "light" : "dark"));
    gallery.resize(1280, 900);
    gallery.show();
    // Gives the layout and paint events that follow show() time to run, so the widget sizes read
    // below are settled.
    testsupport::processEventsFor(std::chrono::milliseconds(50));
    const QImage image = gallery.grab().toImage();
    // Saved before the colour checks, so a case that fails them still leaves its picture. A failed
    // save ends the whole test, the remaining cases included.
    ASSERT_TRUE(image.save(dir + QLatin1Char('/') + QString::fromLatin1(c.file)));

    // The window ground, the filled button and the card fill come from the theme.
    EXPECT_TRUE(near(image.pixelColor(4, image.height() - 4), theme.scaffoldBackground));
    // Near the left edge at half height, to meet the fill and not the centred label.
    const QPoint insideButton(6, gallery.filledButton->height() / 2);
    EXPECT_TRUE(
        near(pixelAtControlGallery(image, &gallery, gallery.filledButton, insideButton), theme.colorScheme.primary))
        << pixelAtControlGallery(image, &gallery, gallery.filledButton, insideButton).name().toStdString();
    // The card's shadow extent is taken off the widget's width, rounded up so that a fraction
    // cannot push the sample outwards. With an extent of 18.2 and a width of 200, x is 200 - 19 -
    // 6 = 175.
    const int room = static_cast<int>(std::ceil(shadowExtent(dec(theme).card())));
    const QPoint insideCard(gallery.plainCard->width() - room - 6, gallery.plainCard->height() / 2);
    EXPECT_TRUE(near(pixelAtControlGallery(image, &gallery, gallery.plainCard, insideCard), dec(theme).card().color));
  }
}
