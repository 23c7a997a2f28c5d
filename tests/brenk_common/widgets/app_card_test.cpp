/*
 * Follows one card through changes of elevation, selection, fill and theme, comparing its
 * decoration each time with what the current theme's decorations give. The steps build on each
 * other: each state is undone before the next one is checked.
 */
#include <gtest/gtest.h>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/theme_manager.h"

#include "tests/brenk_common/widgets/theme_restorer.h"

using namespace brenk;

TEST(AppCard, DecorationFollowsSelectionElevationAndFill) {
  const testsupport::ThemeRestorer restoreTheme;
  ThemeManager::instance().apply(AppTheme::build(std::nullopt, Brightness::light, AppStyle::neumorphic));
  // Taken from the light neumorphic theme, so it no longer applies after the second theme is set;
  // the last comparison asks for the decorations anew.
  const AppDecorations d = dec(currentTheme());
  AppCard card;
  EXPECT_EQ(card.decoration(), d.card());
  card.setElevated(true);
  EXPECT_EQ(card.decoration(), d.cardElevated());
  card.setSelected(true);  // selected wins over elevated
  EXPECT_EQ(card.decoration(), d.cardSelected());
  card.setSelected(false);
  card.setElevated(false);
  card.setFillColor(QColor(Qt::yellow));
  const BoxDecoration filled = card.decoration();
  EXPECT_EQ(filled.color, QColor(Qt::yellow));
  EXPECT_EQ(filled.boxShadow, d.card().boxShadow);  // the neumorphic shadows stay

  // A new theme restyles the card without touching it.
  ThemeManager::instance().apply(AppTheme::build(std::nullopt, Brightness::dark, AppStyle::material));
  card.setFillColor(std::nullopt);
  EXPECT_EQ(card.decoration(), dec(currentTheme()).card());
  EXPECT_TRUE(card.decoration().border.has_value());
}
