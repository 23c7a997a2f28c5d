#include "brenk_common/widgets/themed_glyph.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "tests/support/run_sync.h"

using namespace brenk;

namespace {

QImage pictureOf(const QIcon& icon, int size) { return icon.pixmap(size, size).toImage(); }

void applyTheme(Brightness brightness) {
  ThemeManager::instance().apply(AppTheme::build(std::nullopt, brightness, AppStyle::material));
}

}  // namespace

// A glyph made in one theme is drawn in the next theme's colour after a live switch, on a button,
// on a line edit's action and as a label's picture, in a scheme colour or one made from the
// scheme, and a later glyph replaces the first for good.
TEST(ThemedGlyph, IsDrawnAgainInTheNewThemesColourAfterASwitch) {
  if (iconFontFamily().isEmpty()) GTEST_SKIP() << "the icon font is not installed";
  applyTheme(Brightness::light);
  QToolButton button;
  QLineEdit field;
  QAction* search = field.addAction(QIcon(), QLineEdit::LeadingPosition);
  setThemedGlyph(&button, IconGlyph::add, &ColorScheme::primary, 20);
  setThemedGlyph(search, &field, IconGlyph::search, &ColorScheme::onSurfaceVariant, 20);
  QLabel label;
  setThemedGlyph(&label, IconGlyph::close, &ColorScheme::error, 24);
  // A colour made from the scheme: its primary at half its alpha.
  const auto halfPrimary = [](const ColorScheme& scheme) {
    QColor color = scheme.primary;
    color.setAlphaF(color.alphaF() / 2);
    return color;
  };
  QToolButton faded;
  setThemedGlyph(&faded, IconGlyph::add, halfPrimary, 20);
  button.show();
  field.show();
  label.show();
  faded.show();
  const ColorScheme light = currentTheme().colorScheme;
  EXPECT_EQ(pictureOf(button.icon(), 20), pictureOf(iconFontIcon(IconGlyph::add, light.primary, 20), 20));
  EXPECT_EQ(pictureOf(search->icon(), 20), pictureOf(iconFontIcon(IconGlyph::search, light.onSurfaceVariant, 20), 20));
  EXPECT_EQ(label.pixmap().toImage(), pictureOf(iconFontIcon(IconGlyph::close, light.error, 24), 24));
  EXPECT_EQ(pictureOf(faded.icon(), 20), pictureOf(iconFontIcon(IconGlyph::add, halfPrimary(light), 20), 20));

  applyTheme(Brightness::dark);
  const ColorScheme dark = currentTheme().colorScheme;
  ASSERT_NE(dark.primary.rgba(), light.primary.rgba());
  const QImage darkAdd = pictureOf(iconFontIcon(IconGlyph::add, dark.primary, 20), 20);
  const QImage darkSearch = pictureOf(iconFontIcon(IconGlyph::search, dark.onSurfaceVariant, 20), 20);
  const QImage darkClose = pictureOf(iconFontIcon(IconGlyph::close, dark.error, 24), 24);
  const QImage darkFaded = pictureOf(iconFontIcon(IconGlyph::add, halfPrimary(dark), 20), 20);
  ASSERT_TRUE(testsupport::waitUntil([&] {
    return pictureOf(button.icon(), 20) == darkAdd && pictureOf(search->icon(), 20) == darkSearch &&
           label.pixmap().toImage() == darkClose && pictureOf(faded.icon(), 20) == darkFaded;
  }));

  // The close glyph replaces the add glyph: a switch back draws only the close glyph.
  setThemedGlyph(&button, IconGlyph::close, &ColorScheme::onSurface, 20);
  applyTheme(Brightness::light);
  const QImage lightClose = pictureOf(iconFontIcon(IconGlyph::close, currentTheme().colorScheme.onSurface, 20), 20);
  ASSERT_TRUE(testsupport::waitUntil([&] { return pictureOf(button.icon(), 20) == lightClose; }));
  QApplication::processEvents();
  EXPECT_EQ(pictureOf(button.icon(), 20), lightClose);
}

// A colour is named by the scheme member that holds it; a colour of no member has no name.
TEST(ThemedGlyph, ASchemeColourIsFoundByItsValue) {
  const ColorScheme scheme = AppTheme::build(std::nullopt, Brightness::light, AppStyle::material).colorScheme;
  const auto primary = schemeColorOf(scheme, scheme.primary);
  ASSERT_TRUE(primary.has_value());
  EXPECT_EQ(scheme.**primary, scheme.primary);
  EXPECT_FALSE(schemeColorOf(scheme, QColor(1, 2, 3)).has_value());
  EXPECT_FALSE(schemeColorOf(scheme, QColor()).has_value());
}

// A dimmed scheme colour is found by its red, green and blue and keeps its alpha in another scheme;
// a colour of no member has none.
TEST(ThemedGlyph, ADimmedSchemeColourFollowsItsMemberIntoAnotherScheme) {
  const ColorScheme light = AppTheme::build(std::nullopt, Brightness::light, AppStyle::material).colorScheme;
  const ColorScheme dark = AppTheme::build(std::nullopt, Brightness::dark, AppStyle::material).colorScheme;
  struct Case {
    QColor ColorScheme::*member;
    int alpha;
  };
  for (const Case& c : {Case{&ColorScheme::onSurface, 140}, Case{&ColorScheme::primary, 30}, Case{&ColorScheme::outline, 255}}) {
    QColor dimmed = light.*c.member;
    dimmed.setAlpha(c.alpha);
    const auto pick = schemeColorPickOf(light, dimmed);
    ASSERT_TRUE(pick.has_value()) << c.alpha;
    QColor expected = dark.*c.member;
    expected.setAlpha(c.alpha);
    EXPECT_EQ((*pick)(dark).rgba(), expected.rgba()) << c.alpha;
    EXPECT_EQ((*pick)(light).rgba(), dimmed.rgba()) << c.alpha;
  }
  EXPECT_FALSE(schemeColorPickOf(light, QColor(1, 2, 3, 100)).has_value());
  EXPECT_FALSE(schemeColorPickOf(light, QColor()).has_value());
}
