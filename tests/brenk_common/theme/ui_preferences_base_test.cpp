/*
 * Reads, copies and writes interface preferences through JSON. Reading fills absent keys with
 * defaults, copying replaces just the fields that were given, and writing puts out every key, so a
 * written object reads back equal. The last test follows how the accent colour and the gradient
 * are chosen from the same stored fields.
 */
#include <gtest/gtest.h>

#include "brenk_common/error/errors.h"
#include "brenk_common/theme/appearance/ui_preferences_base.h"

using namespace brenk;

namespace {
UIPreferencesBase readUiPreferencesBase(const char* text) {
  return UIPreferencesBase::fromJson(json::parse(std::string_view(text)));
}
}  // namespace

TEST(UIPreferencesBase, ReadsStoredForms) {
  // The stored word "apple" is read as cupertino. The object equals a default one, so cupertino is
  // also the default style.
  const UIPreferencesBase apple = readUiPreferencesBase(R"({"appStyle": "apple"})");
  EXPECT_EQ(apple, UIPreferencesBase());
  EXPECT_EQ(apple.appStyle(), AppStyle::cupertino);
  EXPECT_EQ(apple.accentColor().rgba(), 0xFF009688u);
  EXPECT_EQ(apple.themeMode(), ThemeMode::system);
  EXPECT_FALSE(apple.preferSpeechInput().has_value());

  const UIPreferencesBase accent =
      readUiPreferencesBase(R"({"accentColor": 4281974679, "gradientConfig": null, "themeMode": "dark"})");
  // 4281974679 is 0xFF39BF97, alpha included.
  EXPECT_EQ(accent.accentColor().rgba(), 0xFF39BF97u);
  EXPECT_EQ(accent.toJson()["accentColor"].get<qint64>(), 4281974679);
  EXPECT_FALSE(accent.gradientConfig().has_value());
  EXPECT_EQ(accent.themeMode(), ThemeMode::dark);
  // An unknown word falls back to the system mode, whereas a value of the wrong type, as in the
  // cases below, throws.
  EXPECT_EQ(readUiPreferencesBase(R"({"themeMode": "sepia"})").themeMode(), ThemeMode::system);

  for (const char* bad : {R"({"accentColor": "4281974679"})", R"({"gradientConfig": {"stops": null}})",
                          R"({"useGradient": "yes"})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(readUiPreferencesBase(bad), TypeError);
  }
}

TEST(UIPreferencesBase, WritesAllKeysAndCopiesWithoutClearing) {
  const UIPreferencesBase p = UIPreferencesBase().copyWith({.gradientConfig = GradientPresets::peachy(), .useGradient = true});
  const Json json = p.toJson();
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  // The order counts: keys come out as written, not sorted.
  EXPECT_EQ(keys, (std::vector<std::string>{"accentColor", "themeMode", "useGradient", "gradientConfig",
                                            "preferSpeechInput", "appStyle"}));
  // An unset choice is written as null, not left out.
  EXPECT_TRUE(json["preferSpeechInput"].is_null());
  EXPECT_EQ(UIPreferencesBase::fromJson(json), p);
  // A copy cannot remove the gradient.
  EXPECT_EQ(p.copyWith({.useGradient = false}).gradientConfig(), GradientPresets::peachy());
}

TEST(UIPreferencesBase, ActiveGradientNeedsAValidGradient) {
  const UIPreferencesBase one = UIPreferencesBase().copyWith(
      {.accentColor = QColor(Qt::red), .gradientConfig = GradientConfig({QColor(Qt::green)}), .useGradient = true});
  // One colour is too few for a valid gradient, yet it still supplies the effective accent. The
  // active gradient ignores it and runs from the plain accent to the same red at alpha 200.
  EXPECT_EQ(one.effectiveAccentColor(), QColor(Qt::green));
  const LinearGradient fallback = one.getActiveGradient();
  EXPECT_EQ(fallback.colors, (QList<QColor>{QColor(255, 0, 0), QColor(255, 0, 0, 200)}));
  EXPECT_EQ(fallback.begin, QPointF(0, -1));

  const UIPreferencesBase valid = one.copyWith({.gradientConfig = GradientPresets::coolSky()});
  EXPECT_EQ(valid.getActiveGradient(), GradientPresets::coolSky().toLinearGradient());
  // With the gradient switched off the accent counts again, although the copy still holds the
  // gradient.
  EXPECT_EQ(valid.copyWith({.useGradient = false}).effectiveAccentColor(), QColor(Qt::red));
}
