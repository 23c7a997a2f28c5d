#pragma once

#include <QColor>
#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/theme/appearance/ui_preferences_base.h"
#include "brenk_common/theme/gradient_config.h"
#include "brenk_common/utils/spawn.h"

class QVBoxLayout;

namespace brenk {

// The holders a quick appearance panel reads and writes (the program's or the module's): the
// current preferences (none while they load), the theme mode (none while it loads or failed),
// a watch of both, and the writes. Writes are not awaited; the last one to finish decides.
struct AppearanceHolders {
  std::function<std::optional<UIPreferencesBase>()> preferences;
  std::function<std::optional<ThemeMode>()> themeMode;
  // Calls `changed` after each change of either holder while the subscriptions live.
  std::function<std::vector<ProviderSubscription>(QObject* context, std::function<void()> changed)> watch;
  // Writes the mode to the theme-mode holder, then to the preferences.
  std::function<void(ThemeMode)> setThemeMode;
  // The accent colour with the gradient off; nothing while the preferences load.
  std::function<void(const QColor&)> chooseAccent;
  std::function<void(const GradientConfig&)> setGradient;
};

namespace detail {
inline QCoro::Task<> logFailure(QCoro::Task<> task, QString what) {
  try {
    co_await std::move(task);
  } catch (...) {
    logWarning(what + QStringLiteral(": ") + errorText(std::current_exception()));
  }
}
}  // namespace detail

// The holders of a preferences controller (over `UIPreferencesControllerMixin`) and a theme-mode
// controller (a `ThemeModeController` with `setThemeMode`) of `container`.
template <typename Preferences, typename Modes>
AppearanceHolders appearanceHolders(ProviderContainer& container, const ControllerProvider<Preferences>& preferences,
                                    const ControllerProvider<Modes>& modes) {
  AppearanceHolders out;
  ProviderContainer* c = &container;
  out.preferences = [c, &preferences]() -> std::optional<UIPreferencesBase> {
    const auto state = c->read(preferences);
    if (const auto* value = state.valueOrNull()) return UIPreferencesBase(*value);
    return std::nullopt;
  };
  out.themeMode = [c, &modes]() -> std::optional<ThemeMode> {
    const auto state = c->read(modes);
    if (state.hasError() || !state.valueOrNull()) return std::nullopt;
    return state.valueOrNull()->themeMode;
  };
  out.watch = [c, &preferences, &modes](QObject* context, std::function<void()> changed) {
    std::vector<ProviderSubscription> subscriptions;
    subscriptions.push_back(c->listen(preferences, context, [changed](const auto&) { changed(); }));
    subscriptions.push_back(c->listen(modes, context, [changed](const auto&) { changed(); }));
    return subscriptions;
  };
  out.setThemeMode = [c, &preferences, &modes](ThemeMode mode) {
    spawn(detail::logFailure(c->notifier(modes).setThemeMode(mode), QStringLiteral("Theme mode not saved")));
    spawn(c->notifier(preferences).setThemeMode(mode));
  };
  out.chooseAccent = [c, &preferences](const QColor& color) {
    auto& controller = c->notifier(preferences);
    if (const auto* current = controller.current()) {
      spawn(controller.updatePreferences(current->copyWith({.accentColor = color, .useGradient = false})));
    }
  };
  out.setGradient = [c, &preferences](const GradientConfig& gradient) {
    spawn(c->notifier(preferences).setGradient(gradient));
  };
  return out;
}

// The quick appearance panel of the popovers and the narrow window's dialog: the theme mode,
// the accent colours, the gradient presets and, after "Customize...", a custom gradient of two
// to six colours. Every choice is written at once through the holders.
class AppearancePanel : public QWidget {
  Q_OBJECT
 public:
  AppearancePanel(AppearanceHolders holders, bool mobile, QWidget* parent = nullptr);

  bool customMode() const { return customMode_; }
  const QList<QColor>& colors() const { return colors_; }
  GradientDirection direction() const { return direction_; }
  // The popover's width for the current view (320, or 360 in the custom-gradient view).
  int popoverWidth() const { return customMode_ ? 360 : 320; }

 signals:
  void closeRequested();
  void viewChanged();

 private:
  void rebuild();
  void buildMain(QVBoxLayout* column);
  void buildCustom(QVBoxLayout* column);
  void chooseAccent(const QColor& color);
  void choosePreset(const GradientConfig& preset);
  void startCustom();
  void editColor(int index);
  void applyCustom();

  AppearanceHolders holders_;
  bool mobile_;
  bool customMode_ = false;
  QList<QColor> colors_;
  GradientDirection direction_ = GradientDirection::vertical;
  QWidget* body_ = nullptr;
  std::vector<ProviderSubscription> watches_;
};

// The panel in a popup card (16 of inner space, rounded, outlined) that closes on a click
// outside and when the panel asks; `place` positions it (given its size) whenever the panel's
// view changes. Deleted when closed.
QFrame* openAppearancePopover(QWidget* anchor, AppearanceHolders holders,
                              std::function<QPoint(const QSize& size)> place);

}  // namespace brenk
