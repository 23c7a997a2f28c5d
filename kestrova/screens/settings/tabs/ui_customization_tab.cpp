/*
 * Connects the user's stored appearance preferences to a settings panel, in both directions.
 * Changes arrive through a container subscription that calls rebuild, which shows a spinner, an
 * error text or the panel in one stack. Choices made in the panel come back through callbacks to
 * the choose methods, which hand them to the preferences notifier as spawned tasks. The panel is
 * created on the first usable value and then kept, with later values pushed into it.
 */
#include "kestrova/screens/settings/tabs/ui_customization_tab.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/appearance/appearance_settings_panel.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/services/providers/theme_provider.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/small_views.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

UICustomizationTab::UICustomizationTab(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(pageText(QStringLiteral("Appearance"), 18, 700, scheme.onSurface, inner));
  QColor faded = scheme.onSurface;
  faded.setAlphaF(0.7);
  column->addWidget(pageText(QStringLiteral("Customize the look and feel of your application."), 13, 400, faded, inner));
  // Holds the three states of the tab. The spinner and the error text are added here; the panel
  // joins later, since it needs preferences to be constructed.
  states_ = new QStackedWidget(inner);
  spinner_ = pageSpinner(nullptr, 28);
  states_->addWidget(spinner_);
  error_ = pageText(QString(), 13, 400, scheme.error);
  error_->setObjectName(QStringLiteral("uiPreferencesError"));
  error_->setWordWrap(true);
  states_->addWidget(error_);
  column->addWidget(states_);

  auto* content = new QWidget;
  auto* page = new QVBoxLayout(content);
  page->setContentsMargins(0, 0, 0, 0);
  const bool narrow = ResponsiveBreakpoints::isMobile(window() ? window()->width() : 1280);
  page->addWidget(new ContentCard(inner, QMargins(24, 24, 24, 24), narrow ? std::optional<QMargins>(QMargins()) : std::nullopt));
  page->addStretch(1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(settingsScrollPage(content));

  // The subscription is stored in a member so that it lasts as long as the tab. The direct call
  // after it draws the current value, so the first view does not depend on a change arriving.
  preferences_ = container_.listen(uIPreferencesControllerProvider, this, [this](const auto&) { rebuild(); });
  rebuild();
}

// Tests loading first, then error or missing value, then data. A reload therefore shows the
// spinner even if the panel exists already; the panel stays in the stack and comes back with the
// next usable value.
void UICustomizationTab::rebuild() {
  const auto value = container_.read(uIPreferencesControllerProvider);
  if (value.isLoading()) {
    states_->setCurrentWidget(spinner_);
    return;
  }
  // A value that is neither loading nor failed can still be empty. It ends up here too, because
  // the code below dereferences it.
  if (value.hasError() || !value.valueOrNull()) {
    error_->setText(QStringLiteral("Error: ") + (value.hasError() ? brenk::errorText(value.error()) : QString()));
    states_->setCurrentWidget(error_);
    return;
  }
  // Updating the existing panel keeps the widget and its callbacks; building another one per
  // change would pile up pages in the stack.
  if (panel_) {
    panel_->setPreferences(*value.valueOrNull());
    states_->setCurrentWidget(panel_);
    return;
  }
  // The callbacks are handed over to the panel, so they hold a guarded pointer and do nothing once
  // the tab is gone.
  QPointer<UICustomizationTab> self(this);
  brenk::AppearanceSettingsPanel::Callbacks callbacks;
  callbacks.themeMode = [self](brenk::ThemeMode mode) {
    if (self) self->chooseThemeMode(mode);
  };
  callbacks.accentColor = [self](QColor color) {
    if (self) self->chooseAccentColor(color);
  };
  callbacks.useGradient = [self](bool on) {
    if (self) self->chooseUseGradient(on);
  };
  callbacks.gradient = [self](brenk::GradientConfig gradient) {
    if (self) self->chooseGradient(std::move(gradient));
  };
  callbacks.style = [self](brenk::AppStyle style) {
    if (self) self->chooseStyle(style);
  };
  panel_ = new brenk::AppearanceSettingsPanel(*value.valueOrNull(), std::move(callbacks));
  panel_->setObjectName(QStringLiteral("appearancePanel"));
  states_->addWidget(panel_);
  states_->setCurrentWidget(panel_);
}

void UICustomizationTab::chooseThemeMode(brenk::ThemeMode mode) {
  // The preference first, then the theme controller with the same mode.
  auto storing = [](brenk::ProviderContainer* holders, brenk::ThemeMode mode) -> QCoro::Task<> {
    // The second step begins after the first has finished. If storing the preference throws, the
    // theme controller is not called.
    QCoro::Task<> preference = holders->notifier(uIPreferencesControllerProvider).setThemeMode(mode);
    co_await std::move(preference);
    QCoro::Task<> theme = holders->notifier(themeControllerProvider).setThemeMode(mode);
    co_await std::move(theme);
  };
  // The lambda captures nothing and takes its inputs as parameters, because a coroutine copies
  // parameters into its frame, while captures would vanish with the local lambda when this method
  // returns. The container is passed as a pointer and must outlive the task.
  brenk::spawn(storing(&container_, mode));
}

void UICustomizationTab::chooseAccentColor(QColor color) {
  brenk::spawn(container_.notifier(uIPreferencesControllerProvider).setAccentColor(color));
}

void UICustomizationTab::chooseUseGradient(bool on) {
  brenk::spawn(container_.notifier(uIPreferencesControllerProvider).setUseGradient(on));
}

void UICustomizationTab::chooseGradient(brenk::GradientConfig gradient) {
  brenk::spawn(container_.notifier(uIPreferencesControllerProvider).setGradient(std::move(gradient)));
  showInfoToast(this, QStringLiteral("Gradient applied!"));
}

void UICustomizationTab::chooseStyle(brenk::AppStyle style) {
  brenk::spawn(container_.notifier(uIPreferencesControllerProvider).setAppStyle(style));
}

}  // namespace kestrova
