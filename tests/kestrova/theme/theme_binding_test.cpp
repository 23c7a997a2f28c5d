/*
 * Checks how preferences, theme mode and the system's appearance combine into one theme, and how a
 * change reaches the running program. The first test calls the combining function directly with a
 * table of inputs. The second lets a binding listen to both controllers in a container and watches
 * the global theme. Since the binding applies changes on a later turn of the event loop, that test
 * has to wait for an effect instead of reading it straight after a setter.
 */
#include <gtest/gtest.h>

#include "brenk_common/providers/preferences_store_provider.h"
#include "brenk_common/storage/preferences_store.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/theme_binding.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "tests/support/run_sync.h"

using namespace kestrova;
using testsupport::runSync;

TEST(ThemeFor, PreferencesAndModeChooseTheTheme) {
  const AppUIPreferences big =
      AppUIPreferences::fromJson(brenk::json::parse(std::string_view(R"({"fontSize": 18, "appStyle": "material"})")));
  struct Case {
    const AppUIPreferences* preferences;
    brenk::ThemeMode mode;
    bool systemDark;
    brenk::Brightness brightness;
    brenk::AppStyle style;
    double bodyMedium;
  };
  // The last two rows set the mode against the system's appearance, so they fail if the system
  // wins over an explicit choice. Their body size is the base size times the text scale: 14 * 18 /
  // 16 = 15.75.
  const Case cases[] = {
      {nullptr, brenk::ThemeMode::system, false, brenk::Brightness::light, brenk::AppStyle::cupertino, 14},
      {nullptr, brenk::ThemeMode::system, true, brenk::Brightness::dark, brenk::AppStyle::cupertino, 14},
      {&big, brenk::ThemeMode::dark, false, brenk::Brightness::dark, brenk::AppStyle::material, 15.75},
      {&big, brenk::ThemeMode::light, true, brenk::Brightness::light, brenk::AppStyle::material, 15.75},
  };
  for (const Case& c : cases) {
    const brenk::ThemeData t = themeFor(c.preferences, c.mode, c.systemDark);
    EXPECT_EQ(t.brightness, c.brightness);
    EXPECT_EQ(t.style, c.style);
    EXPECT_DOUBLE_EQ(t.textTheme.bodyMedium.fontSize, c.bodyMedium);
  }
}

TEST(ThemeBinding, ChangesRethemeTheRunningProgram) {
  brenk::ProviderContainer container;
  auto store = std::make_shared<brenk::MemoryPreferencesStore>();
  // An explicit mode keeps the starting brightness independent of the machine that runs the test.
  store->setString(QStringLiteral("themeMode"), QStringLiteral("light"));
  container.set(brenk::preferencesStoreProvider, store);
  ThemeBinding binding(container);
  runSync(container.future(uIPreferencesControllerProvider));
  runSync(container.future(themeControllerProvider));
  EXPECT_EQ(brenk::currentTheme().brightness, brenk::Brightness::light);

  // Changes are applied on the next turn, once however many holders changed.
  runSync(container.notifier(uIPreferencesControllerProvider).setAppStyle(brenk::AppStyle::neumorphic));
  EXPECT_TRUE(testsupport::waitUntil([] { return brenk::currentTheme().style == brenk::AppStyle::neumorphic; }));
  // Counting starts after the style change has been applied, so only the switch to dark and what
  // follows it are counted.
  int applied = 0;
  QObject::connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, &binding, [&applied] { ++applied; });
  runSync(container.notifier(themeControllerProvider).setThemeMode(brenk::ThemeMode::dark));
  EXPECT_TRUE(testsupport::waitUntil([] { return brenk::currentTheme().brightness == brenk::Brightness::dark; }));
  EXPECT_EQ(brenk::currentTheme().colorScheme.surface.rgba(), 0xFF0A0A0Au);
  // The appearance picker stores the mode in the preferences too: the theme stays as it is.
  runSync(container.notifier(uIPreferencesControllerProvider).setThemeMode(brenk::ThemeMode::dark));
  // A needless second application would also come on a later turn, so events run for a while
  // before the count is checked.
  testsupport::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_EQ(applied, 1) << "one switch, one application";
}
