/*
 * Translates style sheets from one theme's colours to another's and compares the resulting text.
 * Each translation is built from a source and a target theme, then applied to sheets assembled
 * from the source's colour roles. The expected text comes from the same roles in the target, so
 * the cases do not depend on particular palette values.
 */
#include <gtest/gtest.h>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/theme/style_sheet_recolor.h"

using namespace brenk;

namespace {

ThemeData lightTheme() { return AppTheme::build(std::nullopt, Brightness::light, AppStyle::material); }
ThemeData darkTheme() { return AppTheme::build(std::nullopt, Brightness::dark, AppStyle::material); }

// Alpha is passed as text so that a spelling such as 0.500 reaches the sheet unchanged; a number
// could be formatted differently.
QString rgba(const QColor& c, const QString& alpha) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

}  // namespace

TEST(StyleSheetRecolor, EachWayOfWritingAThemeColourTakesTheOtherThemesRole) {
  const ThemeData light = lightTheme();
  const ThemeData dark = darkTheme();
  const ColorScheme& l = light.colorScheme;
  const ColorScheme& d = dark.colorScheme;
  // Alpha 0x40 makes name(QColor::HexArgb) write eight digits starting with 40, and only the six
  // after them may change.
  QColor translucentLight = l.primary;
  translucentLight.setAlpha(0x40);
  QColor translucentDark = d.primary;
  translucentDark.setAlpha(0x40);
  struct Case {
    QString sheet;
    QString expected;
  };
  const Case cases[] = {
      // Inline declarations, hexadecimal.
      {QStringLiteral("color: %1;").arg(l.onSurfaceVariant.name()), QStringLiteral("color: %1;").arg(d.onSurfaceVariant.name())},
      // rgba() keeps its alpha text as written.
      {QStringLiteral("QLabel { background: %1; }").arg(rgba(l.primaryContainer, QStringLiteral("0.500"))),
       QStringLiteral("QLabel { background: %1; }").arg(rgba(d.primaryContainer, QStringLiteral("0.500")))},
      // #aarrggbb keeps its alpha.
      {QStringLiteral("#badge { background: %1; border-radius: 4px; }").arg(translucentLight.name(QColor::HexArgb)),
       QStringLiteral("#badge { background: %1; border-radius: 4px; }").arg(translucentDark.name(QColor::HexArgb))},
      // One value, two roles: a text colour reads as the text role, a fill as the surface. The
      // light scheme's white is both its surface and the text on primary.
      {QStringLiteral("QPushButton { background: %1; color: %2; }").arg(l.primary.name(), l.onPrimary.name()),
       QStringLiteral("QPushButton { background: %1; color: %2; }").arg(d.primary.name(), d.onPrimary.name())},
      {QStringLiteral("QFrame { background-color: %1; border: 1px solid %2; }").arg(l.surface.name(), l.outlineVariant.name()),
       QStringLiteral("QFrame { background-color: %1; border: 1px solid %2; }").arg(d.surface.name(), d.outlineVariant.name())},
      // Pseudo-states and object names in selectors are no colours, named colours and colours of
      // no role stay.
      {QStringLiteral("#fab:hover { color: white; background: #123457; }"), QStringLiteral("#fab:hover { color: white; background: #123457; }")},
      {QStringLiteral("QPushButton#add { border: none; }"), QStringLiteral("QPushButton#add { border: none; }")},
  };
  const ThemeColorTranslation toDark(light, dark);
  // Compared as std::string so that a failure prints readable text.
  for (const Case& c : cases) EXPECT_EQ(toDark.recolor(c.sheet).toStdString(), c.expected.toStdString()) << c.sheet.toStdString();
  // And back again.
  const ThemeColorTranslation toLight(dark, light);
  // Runs the table backwards, with the expected sheet as input. A new case therefore has to be
  // reversible: its target colour must lead back to the same role under the same property.
  for (const Case& c : cases) EXPECT_EQ(toLight.recolor(c.expected).toStdString(), c.sheet.toStdString()) << c.expected.toStdString();
}

TEST(StyleSheetRecolor, TheSameThemeChangesNothing) {
  const ThemeData light = lightTheme();
  const ThemeColorTranslation same(light, light);
  EXPECT_TRUE(same.isIdentity());
  const QString sheet = QStringLiteral("color: %1;").arg(light.colorScheme.primary.name());
  EXPECT_EQ(same.recolor(sheet), sheet);
  // Light and dark differ in their roles, so this pair must not be taken for an identity and skip
  // the translation.
  EXPECT_FALSE(ThemeColorTranslation(light, darkTheme()).isIdentity());
}

TEST(StyleSheetRecolor, AnAccentChangeMovesTheAccentRolesOnly) {
  const ThemeData green = lightTheme();
  // Only the seed differs here. The light surface is white for either accent, so the background
  // must come out as it went in while the text colour moves to the new primary.
  const ThemeData red = AppTheme::build(QColor(0xE5, 0x39, 0x35), Brightness::light, AppStyle::material);
  const ThemeColorTranslation toRed(green, red);
  const QString sheet = QStringLiteral("QLabel { color: %1; background: %2; }").arg(green.colorScheme.primary.name(), green.colorScheme.surface.name());
  EXPECT_EQ(toRed.recolor(sheet), QStringLiteral("QLabel { color: %1; background: %2; }").arg(red.colorScheme.primary.name(), red.colorScheme.surface.name()));
}
