/*
 * Drives the appearance tab and the stand-alone sidebar as real widgets, with the preferences kept
 * in memory by the shared fixture. The first test clicks a gradient tile and reads the choice back
 * from the preferences controller. The second goes the other way: it writes an accent through the
 * controller and waits for the sidebar's gradient to follow. Both sign in before building a view
 * and poll for state that arrives later.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QStackedWidget>

#include "brenk_common/widgets/appearance/appearance_parts.h"
#include "tests/vorta/screens/settings/settings_test_support.h"
#include "tests/vorta/src/installed_views_guard.h"
#include "tests/vorta/widgets/fake_navigation.h"
#include "vorta/providers/ui_preferences_provider.h"
#include "vorta/screens/settings/tabs/ui_customization.h"
#include "vorta/src/vorta_routes.h"
#include "vorta/widgets/sidebar.h"

namespace {

class VortaAppearanceViewTest : public testsupport::SettingsViewTest {};

TEST_F(VortaAppearanceViewTest, ChoosingAGradientSaysSoAtOnce) {
  signIn(kAnn);
  auto* tab = mount(new vorta::UICustomization(container()), 1200);
  ASSERT_TRUE(testsupport::waitUntil([&] { return tab->showsPanel(); }));
  brenk::GradientTile* tile = nullptr;
  for (auto* candidate : tab->panel()->findChildren<brenk::GradientTile*>()) {
    if (candidate->gradient().presetName() == QStringLiteral("Vibrant Mesh")) tile = candidate;
  }
  ASSERT_TRUE(tile);
  tile->click();
  // Read without waiting: the toast has to be up when click() returns, while the stored preference
  // may follow later and is polled.
  EXPECT_EQ(toast(), QStringLiteral("Gradient applied!"));
  ASSERT_TRUE(testsupport::waitUntil([&] {
    const auto state = container().read(vorta::uIPreferencesControllerProvider);
    const auto* prefs = state.valueOrNull();
    return prefs && prefs->gradientConfig() && prefs->gradientConfig()->presetName() == QStringLiteral("Vibrant Mesh");
  }));
}

TEST_F(VortaAppearanceViewTest, TheStandAloneSidebarRepaintsWithTheModulesAccent) {
  signIn(kAnn);
  vortatest::FakeNavigation navigation(QStringLiteral("/projects"));
  // Must exist before the routes are built; its destructor resets the factories even when an
  // ASSERT leaves the test early.
  const vortatest::InstalledViewsGuard views;
  const vorta::VortaRoutes routes = vorta::buildVortaRoutes(vorta::VortaConfig{});
  auto* stack = new QStackedWidget;
  stack->addWidget(new QLabel(QStringLiteral("Page")));
  QWidget* frame = routes.shell.frame(stack, vorta::VortaPageContext{container(), navigation.navigation()});
  mount(frame, 1280);
  auto* sidebar = frame->findChild<vorta::VortaSidebar*>(QStringLiteral("sidebar_permanent"));
  ASSERT_TRUE(sidebar);
  ASSERT_TRUE(frame->findChild<QWidget*>(QStringLiteral("nav_appearance")));
  // current() is dereferenced below, so the controller needs a value first.
  ASSERT_TRUE(testsupport::waitUntil([&] { return container().read(vorta::uIPreferencesControllerProvider).hasValue(); }));
  auto& controller = container().notifier(vorta::uIPreferencesControllerProvider);
  testsupport::runSync(controller.updatePreferences(controller.current()->copyWith(
      {.accentColor = QColor::fromRgba(0xFFE91E63), .useGradient = false})));
  // rgb() yields an opaque value on both sides, so only red, green and blue are compared.
  ASSERT_TRUE(testsupport::waitUntil([&] { return sidebar->gradient().colors.first().rgb() == QColor(0xE91E63).rgb(); }));
}

}  // namespace
