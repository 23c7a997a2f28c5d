#pragma once

#include <QCoroTask>

#include "brenk_common/providers/providers.h"
#include "brenk_common/providers/preferences_store_provider.h"
#include "brenk_common/storage/preferences_store.h"
#include "brenk_common/theme/appearance/ui_preferences_base.h"
#include "brenk_common/theme/gradient_config.h"

namespace brenk {

inline constexpr const char* kUiPreferencesKey = "ui_preferences";

// The loading, saving and change operations every appearance controller shares, over a record
// type P (UIPreferencesBase or a subclass with fromJson, toJson and copyWith). Its state holds
// the last good record while an update runs and after one failed.
//
// Saving merges the record's keys into the object already stored, so keys another controller
// wrote (the app's own fields next to the module's shared ones) survive.
template <typename P>
class UIPreferencesControllerMixin : public AsyncController<P> {
 public:
  virtual P defaultPreferences() const = 0;
  virtual P readPreferences(const Json& json) const { return P::fromJson(json); }

  QCoro::Task<P> build(Ref&) override { co_return loadPreferences(); }

  // The stored record, or the defaults when nothing usable is stored (the stored text is left
  // as it is).
  P loadPreferences() {
    try {
      const auto text = store()->getString(QString::fromLatin1(kUiPreferencesKey));
      if (!text) return defaultPreferences();
      const Json json = json::parse(text->toUtf8());
      if (!json.is_object()) return defaultPreferences();
      return readPreferences(json);
    } catch (...) {
      return defaultPreferences();
    }
  }

  // Saves the record, then publishes it; a failed save gives the error state and keeps the last
  // good record as the current value.
  QCoro::Task<> updatePreferences(P record) {
    this->setState(this->state().asLoading());
    try {
      savePreferences(record);
      this->setState(AsyncValue<P>::data(std::move(record)));
    } catch (...) {
      const P* last = this->state().valueOrNull();
      this->setState(AsyncValue<P>::error(std::current_exception(), last ? std::optional<P>(*last) : std::nullopt));
    }
    co_return;
  }

  QCoro::Task<> setThemeMode(ThemeMode mode) { return change({.themeMode = mode}); }
  QCoro::Task<> setAccentColor(QColor color) { return change({.accentColor = color}); }
  QCoro::Task<> setAppStyle(AppStyle style) { return change({.appStyle = style}); }
  QCoro::Task<> setGradient(GradientConfig gradient) {
    return change({.gradientConfig = std::move(gradient), .useGradient = true});
  }
  // On: the current gradient, or Vibrant Mesh when none was chosen; off: the gradient is kept.
  QCoro::Task<> setUseGradient(bool on) {
    const P* current = this->state().valueOrNull();
    if (!current) return noop();
    if (!on) return change({.useGradient = false});
    return change({.gradientConfig = current->gradientConfig().value_or(GradientPresets::vibrantMesh()),
                   .useGradient = true});
  }

  // The record currently shown (the last good one), or null before the first load.
  const P* current() const { return this->state().valueOrNull(); }

 protected:
  std::shared_ptr<PreferencesStore> store() const { return this->container().read(preferencesStoreProvider); }

 private:
  static QCoro::Task<> noop() { co_return; }

  QCoro::Task<> change(UIPreferencesChanges changes) {
    const P* current = this->state().valueOrNull();
    if (!current) return noop();
    return updatePreferences(current->copyWith(changes));
  }

  void savePreferences(const P& record) {
    auto target = store();
    const QString key = QString::fromLatin1(kUiPreferencesKey);
    Json merged = Json::object();
    if (const auto text = target->getString(key)) {
      try {
        Json stored = json::parse(text->toUtf8());
        if (stored.is_object()) merged = std::move(stored);
      } catch (const std::exception&) {
        // An unreadable stored text is replaced as a whole.
      }
    }
    const Json fields = record.toJson();
    for (auto it = fields.begin(); it != fields.end(); ++it) merged[it.key()] = it.value();
    target->setString(key, QString::fromUtf8(json::dump(merged)));
  }
};

}  // namespace brenk
