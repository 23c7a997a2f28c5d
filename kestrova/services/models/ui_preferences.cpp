/*
 * Holds the program's appearance settings and moves them between memory and JSON. The base class
 * reads, writes, compares and hashes the shared fields, and each method here calls the base first
 * and then adds the nine fields of its own. A field added to the class therefore has to be carried
 * through reading, writing, comparing, hashing and the text form together.
 */
#include "kestrova/services/models/ui_preferences.h"

#include "brenk_common/theme/color_utils.h"
#include "kestrova/theme/app_theme.h"

namespace kestrova {

using brenk::Json;
namespace json = brenk::json;

// Only the shared fields are passed here; the app's own fields start from the initialisers in the
// class. Those initialisers and the fallbacks in fromJson hold the same values, so a new object
// equals one read without any app keys only while both places agree.
AppUIPreferences::AppUIPreferences()
    : brenk::UIPreferencesBase(QColor::fromRgba(kDefaultAccent), brenk::ThemeMode::system, false, std::nullopt,
                               std::nullopt, brenk::AppStyle::cupertino) {}

AppUIPreferences AppUIPreferences::fromJson(const Json& j) {
  // The shared part is read first and wrapped by the private constructor; the default accent is
  // handed along for it.
  AppUIPreferences p(readShared(j, QColor::fromRgba(kDefaultAccent)));
  p.compactMode_ = json::optionalBool(j, "compactMode").value_or(false);
  p.showSidebarIconsOnly_ = json::optionalBool(j, "showSidebarIconsOnly").value_or(false);
  // This flag and enableKeyboardShortcuts fall back to true, the other flags to false.
  p.autoHideSidebar_ = json::optionalBool(j, "autoHideSidebar").value_or(true);
  p.defaultView_ = json::optionalString(j, "defaultView").value_or(QStringLiteral("dashboard"));
  p.fontSize_ = json::optionalDouble(j, "fontSize").value_or(16.0);
  p.highContrastMode_ = json::optionalBool(j, "highContrastMode").value_or(false);
  p.reduceMotion_ = json::optionalBool(j, "reduceMotion").value_or(false);
  p.enableKeyboardShortcuts_ = json::optionalBool(j, "enableKeyboardShortcuts").value_or(true);
  p.personaTheme_ = json::optionalString(j, "personaTheme").value_or(QStringLiteral("teal"));
  return p;
}

Json AppUIPreferences::toJson() const {
  // Starts from the base's object so that the shared keys and the app's keys end up side by side
  // in one flat object. The key names must match those in fromJson, or a saved value would come
  // back as its default.
  Json out = brenk::UIPreferencesBase::toJson();
  out["compactMode"] = compactMode_;
  out["showSidebarIconsOnly"] = showSidebarIconsOnly_;
  out["autoHideSidebar"] = autoHideSidebar_;
  out["defaultView"] = defaultView_.toStdString();
  out["fontSize"] = fontSize_;
  out["highContrastMode"] = highContrastMode_;
  out["reduceMotion"] = reduceMotion_;
  out["enableKeyboardShortcuts"] = enableKeyboardShortcuts_;
  out["personaTheme"] = personaTheme_.toStdString();
  return out;
}

// The changes are applied to a copy, so this object stays as it was and the app's own fields carry
// over from it.
AppUIPreferences AppUIPreferences::copyWith(const brenk::UIPreferencesChanges& changes) const {
  AppUIPreferences out = *this;
  out.applyChanges(changes);
  return out;
}

QString AppUIPreferences::toString() const {
  auto flag = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
  const QString gradient =
      gradientConfig() ? QString::fromUtf8(json::dump(gradientConfig()->toJson())) : QStringLiteral("null");
  // The first call hands over nine texts for %1 to %9, the second five for %10 to %14, so the
  // order of the arguments must follow the markers. An unset preferSpeechInput prints as false, an
  // absent gradient as null.
  return QStringLiteral(
             "AppUIPreferences(compactMode: %1, showSidebarIconsOnly: %2, autoHideSidebar: %3, defaultView: %4, "
             "fontSize: %5, highContrastMode: %6, reduceMotion: %7, enableKeyboardShortcuts: %8, accentColor: %9, "
             "themeMode: %10, personaTheme: %11, useGradient: %12, gradientConfig: %13, preferSpeechInput: %14)")
      .arg(flag(compactMode_), flag(showSidebarIconsOnly_), flag(autoHideSidebar_), defaultView_,
           QString::number(fontSize_, 'f', 1), flag(highContrastMode_), flag(reduceMotion_),
           flag(enableKeyboardShortcuts_),
           QStringLiteral("Color(0x%1)").arg(brenk::theme::toArgb(accentColor()), 8, 16, QLatin1Char('0')))
      .arg(QStringLiteral("ThemeMode.") + brenk::themeModeName(themeMode()), personaTheme_, flag(useGradient()),
           gradient, flag(preferSpeechInput().value_or(false)));
}

bool AppUIPreferences::equals(const brenk::UIPreferencesBase& other) const {
  // A preferences object of another class is unequal even when its shared fields match. The font
  // size is compared exactly, without tolerance.
  const auto* o = dynamic_cast<const AppUIPreferences*>(&other);
  if (!o || !brenk::UIPreferencesBase::equals(other)) return false;
  return compactMode_ == o->compactMode_ && showSidebarIconsOnly_ == o->showSidebarIconsOnly_ &&
         autoHideSidebar_ == o->autoHideSidebar_ && defaultView_ == o->defaultView_ && fontSize_ == o->fontSize_ &&
         highContrastMode_ == o->highContrastMode_ && reduceMotion_ == o->reduceMotion_ &&
         enableKeyboardShortcuts_ == o->enableKeyboardShortcuts_ && personaTheme_ == o->personaTheme_;
}

size_t AppUIPreferences::hash() const {
  size_t h = brenk::UIPreferencesBase::hash();
  // XOR cancels equal terms, so the flags are shifted by different amounts to keep two set flags
  // from wiping each other out. Only fields that equals compares may go in here, otherwise equal
  // objects could hash differently.
  h ^= qHash(compactMode_) ^ (qHash(showSidebarIconsOnly_) << 1) ^ (qHash(autoHideSidebar_) << 2) ^
       qHash(defaultView_) ^ qHash(fontSize_) ^ (qHash(highContrastMode_) << 3) ^ (qHash(reduceMotion_) << 4) ^
       (qHash(enableKeyboardShortcuts_) << 5) ^ qHash(personaTheme_);
  return h;
}

// Computed from the current accent on each call, so it follows a changed accent. Both points have
// x = 0 and y runs from -1 to 1, which makes the gradient vertical.
brenk::LinearGradient AppUIPreferences::fallbackGradient() const {
  return brenk::LinearGradient{{0, -1}, {0, 1}, AppTheme::getHeaderGradientFromColor(accentColor()), std::nullopt};
}

}  // namespace kestrova
