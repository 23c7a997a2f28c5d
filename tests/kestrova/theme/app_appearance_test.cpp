/*
 * Tests the appearance settings from the pure colour helpers up to the controllers that load and
 * save them. Records are built from JSON text, changed through copyWith and written back, which
 * fixes the stored format. The controller tests run on a provider container whose preferences
 * store lives in memory, so a test can plant text before the first load, inspect what a save wrote
 * and make writes fail. The general preferences and the theme mode sit under separate keys, and
 * their controllers treat a failed write differently.
 */
#include <gtest/gtest.h>

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/preferences_store_provider.h"
#include "brenk_common/storage/preferences_store.h"
#include "brenk_common/theme/color_utils.h"
#include "kestrova/services/providers/theme_provider.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "kestrova/theme/app_theme.h"
#include "tests/support/run_sync.h"

using namespace kestrova;
using brenk::Json;
using testsupport::runSync;

namespace {

AppUIPreferences read(const char* text) { return AppUIPreferences::fromJson(brenk::json::parse(std::string_view(text))); }

// Call this only once a record is stored, because the optional text is dereferenced directly.
Json storedJson(brenk::MemoryPreferencesStore& store) {
  return brenk::json::parse(store.getString(QStringLiteral("ui_preferences"))->toUtf8());
}

// The module's appearance controller writes the shared keys only.
class SharedOnlyController : public brenk::UIPreferencesControllerMixin<brenk::UIPreferencesBase> {
 public:
  // The default record is all this controller supplies; loading, saving and the setters come from
  // the mixin.
  brenk::UIPreferencesBase defaultPreferences() const override { return brenk::UIPreferencesBase(); }
};

// The stored texts are planted in the constructor, before a provider is read, so the first load of
// a controller already sees them. Passing nullopt leaves the key absent, which is a different case
// from unreadable text.
struct Fixture {
  brenk::ProviderContainer container;
  std::shared_ptr<brenk::MemoryPreferencesStore> store = std::make_shared<brenk::MemoryPreferencesStore>();
  explicit Fixture(std::optional<QString> uiPreferences = std::nullopt, std::optional<QString> themeMode = std::nullopt) {
    if (uiPreferences) store->setString(QStringLiteral("ui_preferences"), *uiPreferences);
    if (themeMode) store->setString(QStringLiteral("themeMode"), *themeMode);
    container.set(brenk::preferencesStoreProvider, store);
  }
  // Drives the load to its end. The tests call this before they change anything through
  // controller(), so that a change starts from the loaded record.
  AppUIPreferences preferences() { return runSync(container.future(uIPreferencesControllerProvider)); }
  UIPreferencesController& controller() { return container.notifier(uIPreferencesControllerProvider); }
};

}  // namespace

TEST(AppThemeHelpers, HeaderGradientScalesLightness) {
  // Black has lightness 0, and scaling leaves it there, so both stops stay black. White has
  // lightness 1, so its stops show the factors themselves: 0.6 and 0.8. The tolerance leaves room
  // for rounding in the colour channels.
  const QList<QColor> black = kestrova::AppTheme::getHeaderGradientFromColor(QColor(Qt::black));
  EXPECT_EQ(black, (QList<QColor>{QColor(Qt::black), QColor(Qt::black)}));
  const QList<QColor> white = kestrova::AppTheme::getHeaderGradientFromColor(QColor(Qt::white));
  EXPECT_NEAR(brenk::theme::hslLightness(white[0]), 0.6, 0.005);
  EXPECT_NEAR(brenk::theme::hslLightness(white[1]), 0.8, 0.005);
  // Without a style the theme falls back to cupertino; the last argument asks for the dark
  // variant.
  EXPECT_EQ(kestrova::AppTheme::getTheme(std::nullopt, std::nullopt, true).style, brenk::AppStyle::cupertino);
  EXPECT_EQ(kestrova::AppTheme::getTheme(std::nullopt, brenk::AppStyle::material, true).brightness, brenk::Brightness::dark);
}

TEST(AppUIPreferences, ReadsStoredForms) {
  EXPECT_EQ(read("{}"), AppUIPreferences());
  EXPECT_EQ(AppUIPreferences().accentColor().rgba(), 0xFF39BF97u);
  const AppUIPreferences big = read(R"({"fontSize": 18, "compactMode": true, "personaTheme": null})");
  EXPECT_DOUBLE_EQ(big.fontSize(), 18.0);
  // The scale is the font size relative to 16: 18 / 16 = 1.125.
  EXPECT_DOUBLE_EQ(big.textScale(), 1.125);
  EXPECT_TRUE(big.compactMode());
  // A stored null does not fail the read; the field gets a usable name instead.
  EXPECT_EQ(big.personaTheme(), QStringLiteral("teal"));
  // The stored word "apple" is read as cupertino, and the unknown mode "dim" is tolerated rather
  // than thrown on.
  EXPECT_EQ(read(R"({"appStyle": "apple", "themeMode": "dim"})").appStyle(), brenk::AppStyle::cupertino);
  // A wrong type is not tolerated as an unknown word is: text in place of a number throws. The
  // controller turns such a failure into the default record.
  EXPECT_THROW(read(R"({"fontSize": "18"})"), brenk::TypeError);
  // A base record never equals the app's record.
  EXPECT_FALSE(AppUIPreferences() == brenk::UIPreferencesBase(AppUIPreferences()));
}

TEST(AppUIPreferences, WritesSharedKeysThenAppKeysAndReadsBackEqual) {
  // Sets values from both halves of the record, app keys through the JSON and shared keys through
  // copyWith, so a half lost on writing would break the comparison below. The size 20.5 also shows
  // that fractions survive.
  const AppUIPreferences p = read(R"({"fontSize": 20.5, "defaultView": "files", "reduceMotion": true})")
                                 .copyWith({.appStyle = brenk::AppStyle::neumorphic,
                                            .gradientConfig = brenk::GradientPresets::raspberry(), .useGradient = true});
  const Json json = p.toJson();
  std::vector<std::string> keys;
  // Iteration follows the order in which toJson inserted the keys, so this checks the order of the
  // stored text and not just the set of names.
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"accentColor", "themeMode", "useGradient", "gradientConfig",
                                            "preferSpeechInput", "appStyle", "compactMode", "showSidebarIconsOnly",
                                            "autoHideSidebar", "defaultView", "fontSize", "highContrastMode",
                                            "reduceMotion", "enableKeyboardShortcuts", "personaTheme"}));
  // Goes through real text, as a save and a later load would.
  EXPECT_EQ(AppUIPreferences::fromJson(brenk::json::parse(brenk::json::dump(json))), p);
  // Equal records must hash equally.
  EXPECT_EQ(p.hash(), AppUIPreferences::fromJson(json).hash());
  EXPECT_TRUE(p.toString().startsWith(QStringLiteral("AppUIPreferences(compactMode: false, showSidebarIconsOnly: false")));
}

TEST(AppUIPreferences, FallbackGradientIsTheHeaderGradientOfTheAccent) {
  // The gradient is switched on without one being chosen, so the colours have to be derived from
  // the accent.
  const AppUIPreferences on = AppUIPreferences().copyWith({.useGradient = true});
  EXPECT_EQ(on.getActiveGradient().colors, kestrova::AppTheme::getHeaderGradientFromColor(on.accentColor()));
}

TEST(UIPreferencesController, LoadsDefaultsForMissingOrUnreadableText) {
  // Four ways to have no usable record: nothing stored, text that is not JSON, JSON that is not an
  // object, and an object with a field of the wrong type.
  const std::optional<QString> stored[] = {std::nullopt, QStringLiteral("not json"), QStringLiteral("[1]"),
                                           QStringLiteral(R"({"fontSize": "18"})")};
  for (const auto& text : stored) {
    Fixture f(text);
    EXPECT_EQ(f.preferences(), AppUIPreferences());
    EXPECT_EQ(f.store->getString(QStringLiteral("ui_preferences")), text);  // left as it was
  }
  // A record holding shared keys only is still readable, and the app's own fields take their
  // defaults. The number 4294901760 is 0xFFFF0000, opaque red.
  Fixture module(QStringLiteral(R"({"accentColor": 4294901760, "appStyle": "material"})"));
  EXPECT_EQ(module.preferences().appStyle(), brenk::AppStyle::material);
  EXPECT_TRUE(module.preferences().autoHideSidebar());
}

TEST(UIPreferencesController, SavingKeepsKeysItDoesNotKnow) {
  // compactMode is known to the app but not to the module's controller below, while boardColumns
  // is a key the app's record does not have. Both have to outlive saves by a controller that does
  // not know them.
  Fixture f(QStringLiteral(R"({"compactMode": true, "boardColumns": ["todo", "done"]})"));
  f.preferences();
  runSync(f.controller().setAccentColor(QColor(Qt::red)));
  Json stored = storedJson(*f.store);
  // Read as 64 bits, because 4294901760 is above 2147483647, the largest signed 32-bit value.
  EXPECT_EQ(stored["accentColor"].get<qint64>(), 4294901760);
  EXPECT_EQ(stored["boardColumns"], Json::parse(R"(["todo", "done"])"));
  EXPECT_TRUE(stored["compactMode"].get<bool>());

  // The module's controller writes fewer keys; the app's own keys survive its save.
  brenk::ProviderContainer& container = f.container;
  const brenk::ControllerProvider<SharedOnlyController> moduleProvider(
      QStringLiteral("moduleUiPreferencesProvider"), [] { return std::make_unique<SharedOnlyController>(); });
  // Keeps the module's controller subscribed from its load through its save.
  auto hold = container.subscribe(moduleProvider);
  runSync(container.future(moduleProvider));
  runSync(container.notifier(moduleProvider).setAppStyle(brenk::AppStyle::neumorphic));
  stored = storedJson(*f.store);
  EXPECT_EQ(stored["appStyle"], "neumorphic");
  EXPECT_TRUE(stored["compactMode"].get<bool>());
  EXPECT_EQ(AppUIPreferences::fromJson(stored).compactMode(), true);
}

TEST(UIPreferencesController, GradientSwitchRestoresTheChosenGradient) {
  Fixture f;
  f.preferences();
  auto& c = f.controller();
  // No gradient has been chosen yet, so switching on picks the vibrant mesh.
  runSync(c.setUseGradient(true));
  EXPECT_EQ(c.current()->gradientConfig(), brenk::GradientPresets::vibrantMesh());
  runSync(c.setGradient(brenk::GradientPresets::amethyst()));
  // Switching off must clear the flag only: the choice has to stay in the record, or the next
  // switch would bring back the vibrant mesh instead of amethyst.
  runSync(c.setUseGradient(false));
  EXPECT_FALSE(c.current()->useGradient());
  runSync(c.setUseGradient(true));
  EXPECT_EQ(c.current()->gradientConfig(), brenk::GradientPresets::amethyst());
  // The record in memory and the one in the store must agree after the whole sequence.
  EXPECT_EQ(AppUIPreferences::fromJson(storedJson(*f.store)), *c.current());
  const int writes = f.store->writeCount();
  runSync(c.setThemeMode(c.current()->themeMode()));  // no comparison: every call saves
  EXPECT_EQ(f.store->writeCount(), writes + 1);
}

TEST(UIPreferencesController, FailedSaveKeepsTheLastRecordAndTheStoredText) {
  Fixture f(QStringLiteral(R"({"appStyle": "material"})"));
  f.preferences();
  // Writes start to fail only after the load, so there is a good record to fall back on.
  f.store->setFailWrites(true);
  // The call itself ends normally; the failure shows up in the provider's state, unlike in the
  // theme controller, whose setter throws.
  runSync(f.controller().setAppStyle(brenk::AppStyle::neumorphic));
  const auto state = f.container.read(uIPreferencesControllerProvider);
  EXPECT_TRUE(state.hasError());
  // The error state still carries the previous record, so the interface can go on showing
  // material. The assertion guards the dereference that follows.
  ASSERT_TRUE(state.valueOrNull());
  EXPECT_EQ(state.valueOrNull()->appStyle(), brenk::AppStyle::material);
  EXPECT_EQ(f.store->getString(QStringLiteral("ui_preferences")), QStringLiteral(R"({"appStyle": "material"})"));
}

TEST(ThemeController, ReadsStoresAndKeepsTheLastGoodModeOnAFailedWrite) {
  // Matching is case-sensitive: "Dark" is not a known mode and reads as system, just like a
  // missing entry.
  const std::pair<std::optional<QString>, brenk::ThemeMode> reads[] = {
      {std::nullopt, brenk::ThemeMode::system},
      {QStringLiteral("dark"), brenk::ThemeMode::dark},
      {QStringLiteral("light"), brenk::ThemeMode::light},
      {QStringLiteral("Dark"), brenk::ThemeMode::system},
  };
  for (const auto& [text, mode] : reads) {
    Fixture f(std::nullopt, text);
    EXPECT_EQ(runSync(f.container.future(themeControllerProvider)).themeMode, mode);
  }

  Fixture f(std::nullopt, QStringLiteral("light"));
  runSync(f.container.future(themeControllerProvider));
  auto& controller = f.container.notifier(themeControllerProvider);
  runSync(controller.setThemeMode(brenk::ThemeMode::dark));
  EXPECT_EQ(f.store->getString(QStringLiteral("themeMode")), QStringLiteral("dark"));
  EXPECT_EQ(controller.value().themeMode, brenk::ThemeMode::dark);

  f.store->setFailWrites(true);
  // Here the caller gets the exception, while the state stays a plain value with neither error nor
  // loading mark. Mode and stored text both remain dark, so the two cannot drift apart.
  EXPECT_THROW(runSync(controller.setThemeMode(brenk::ThemeMode::system)), brenk::StateError);
  const auto state = f.container.read(themeControllerProvider);
  EXPECT_FALSE(state.hasError());
  EXPECT_FALSE(state.isLoading());
  EXPECT_EQ(state.value().themeMode, brenk::ThemeMode::dark);
  EXPECT_EQ(f.store->getString(QStringLiteral("themeMode")), QStringLiteral("dark"));
}
