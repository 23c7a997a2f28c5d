// Views built in one theme's colours take the next theme's colours of the same roles when the
// theme changes while they are shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_scope.h"

namespace {

// The two themes differ only in the brightness passed in, so each role in one has its counterpart
// in the other.
brenk::ThemeData themeOf(brenk::Brightness brightness) {
  return brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material);
}

}  // namespace

TEST(ThemeRecolor, OwnSheetsAndPalettesTakeTheNewThemesRolesAndScopesKeepTheirs) {
  const brenk::ThemeData light = themeOf(brenk::Brightness::light);
  const brenk::ThemeData dark = themeOf(brenk::Brightness::dark);
  // Light has to be the applied theme before the views are built, because their colours are
  // translated from the outgoing theme's roles to the incoming one's.
  brenk::ThemeManager::instance().apply(light);
  auto window = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(window.get());
  auto* label = new QLabel(QStringLiteral("Title"));
  // The sheet holds plain colour names and no trace of the roles they came from, so the new
  // colours can only be found by matching these values.
  label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; }")
                           .arg(light.colorScheme.onSurfaceVariant.name(), light.colorScheme.surfaceContainerLow.name()));
  auto* pane = new QWidget;
  pane->setAutoFillBackground(true);
  QPalette palette = pane->palette();
  // Only the Window colour is set on the pane; its other colours stay inherited, which the
  // WindowText check below relies on.
  palette.setColor(QPalette::Window, light.colorScheme.surfaceContainerLowest);
  pane->setPalette(palette);
  // The scope is given the light theme explicitly, and its label is a child from construction, so
  // the label's sheet belongs to the scope when the application's theme changes.
  auto* scope = new brenk::ThemeScope(light);
  auto* scoped = new QLabel(QStringLiteral("Sign in"), scope);
  const QString scopedSheet = QStringLiteral("color: %1;").arg(light.colorScheme.primary.name());
  scoped->setStyleSheet(scopedSheet);
  // Adding the widgets to the layout makes the window their parent, so the raw pointers are valid
  // until the window is reset.
  column->addWidget(label);
  column->addWidget(pane);
  column->addWidget(scope);
  window->show();
  QApplication::processEvents();

  brenk::ThemeManager::instance().apply(dark);
  EXPECT_EQ(label->styleSheet(), QStringLiteral("QLabel { color: %1; background: %2; }")
                                     .arg(dark.colorScheme.onSurfaceVariant.name(), dark.colorScheme.surfaceContainerLow.name()));
  // The pane was filled from surfaceContainerLowest, but the colour compared here, and again after
  // the return to light, is surface.
  EXPECT_EQ(pane->palette().color(QPalette::Window).name(), dark.colorScheme.surface.name());
  EXPECT_EQ(scoped->styleSheet(), scopedSheet) << "a part in a theme of its own keeps it";
  // Colours the pane inherits follow the application's palette, untouched by the translation.
  EXPECT_EQ(pane->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));

  // Switching back checks the translation in the other direction too, and leaves the light theme
  // applied when the test ends.
  brenk::ThemeManager::instance().apply(light);
  EXPECT_EQ(pane->palette().color(QPalette::Window).name(), light.colorScheme.surface.name());
  window.reset();
}
