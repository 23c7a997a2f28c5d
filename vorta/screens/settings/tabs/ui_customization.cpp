/*
 * Switches a stacked widget between a spinner, an error line and the appearance panel, following
 * the state of the preferences provider. The constructor builds the frame, subscribes to the
 * provider and calls rebuild() once for the present value; later notifications call it again. The
 * panel is made when the first value arrives and is then kept, so an update only hands it new
 * preferences. Edits run the other way: the panel's callbacks start writes on the provider
 * notifiers, and a changed preference reaches the panel through the subscription.
 */
#include "vorta/screens/settings/tabs/ui_customization.h"

#include <QVBoxLayout>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/theme_provider.h"
#include "vorta/providers/ui_preferences_provider.h"
#include "vorta/screens/settings/settings_parts.h"
#include "vorta/widgets/shell_parts.h"
#include "vorta/widgets/snack_bar_host.h"

namespace vorta {

UICustomization::UICustomization(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("vorta_ui_customization"));
  const auto& cs = brenk::themeFor(this).colorScheme;
  const int inset = isMobile(this) ? 12 : 24;
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(8);
  column->addWidget(settingsText(QStringLiteral("Appearance"), 18, QFont::Bold, cs.onSurface, inner));
  column->addWidget(settingsText(QStringLiteral("Customize the look and feel of your application."), 13, QFont::Normal,
                                 brenk::theme::withAlpha(cs.onSurface, 0.7), inner));
  states_ = new QStackedWidget(inner);
  spinner_ = new QWidget(states_);
  auto* centre = new QVBoxLayout(spinner_);
  centre->addWidget(new brenk::ProgressRing(32, 3, cs.primary, spinner_), 0, Qt::AlignCenter);
  states_->addWidget(spinner_);
  error_ = settingsText(QString(), 13, QFont::Normal, cs.error, states_);
  error_->setObjectName(QStringLiteral("ui_preferences_error"));
  error_->setWordWrap(true);
  states_->addWidget(error_);
  column->addSpacing(8);
  column->addWidget(states_);

  auto* page = new QWidget;
  auto* pageColumn = new QVBoxLayout(page);
  pageColumn->setContentsMargins(16, 0, 16, 16);
  pageColumn->addWidget(new ContentCard(inner, QMargins(), page));
  pageColumn->addStretch(1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(settingsScroll(page, this));

  // Subscribed after the pages exist, because rebuild() uses states_, spinner_ and error_ without
  // null checks. The direct call below shows the value that is already there.
  preferences_ = container_.listen(uIPreferencesControllerProvider, this, [this](const auto&) { rebuild(); });
  rebuild();
}

void UICustomization::rebuild() {
  const auto value = container_.read(uIPreferencesControllerProvider);
  // The error is tested first, so it wins even if a value is present too. An existing panel stays
  // in the stack and comes back with the next good value.
  if (value.hasError()) {
    error_->setText(QStringLiteral("Error: ") + value.errorText());
    states_->setCurrentWidget(error_);
    return;
  }
  if (value.isLoading() || !value.valueOrNull()) {
    states_->setCurrentWidget(spinner_);
    return;
  }
  // Reusing the panel keeps the pointer returned by panel() the same across updates.
  if (panel_) {
    panel_->setPreferences(*value.valueOrNull());
    states_->setCurrentWidget(panel_);
    return;
  }
  // The callbacks copy this pointer, so the container must outlive the panel. Just the gradient
  // callback needs the tab itself, for its toast, and checks that through a QPointer.
  brenk::ProviderContainer* holders = &container_;
  QPointer<UICustomization> self(this);
  brenk::AppearanceSettingsPanel::Callbacks callbacks;
  // The mode is written to two providers, the stored preferences and the theme provider; the other
  // callbacks write to the preferences alone.
  callbacks.themeMode = [holders](brenk::ThemeMode mode) {
    brenk::spawn(holders->notifier(uIPreferencesControllerProvider).setThemeMode(mode));
    brenk::spawn(holders->notifier(themeControllerProvider).setThemeMode(mode));
  };
  callbacks.accentColor = [holders](QColor color) {
    brenk::spawn(holders->notifier(uIPreferencesControllerProvider).setAccentColor(color));
  };
  callbacks.useGradient = [holders](bool on) {
    brenk::spawn(holders->notifier(uIPreferencesControllerProvider).setUseGradient(on));
  };
  callbacks.gradient = [holders, self](brenk::GradientConfig gradient) {
    brenk::spawn(holders->notifier(uIPreferencesControllerProvider).setGradient(std::move(gradient)));
    if (self) showInfoToast(self, QStringLiteral("Gradient applied!"));
  };
  callbacks.style = [holders](brenk::AppStyle style) {
    brenk::spawn(holders->notifier(uIPreferencesControllerProvider).setAppStyle(style));
  };
  panel_ = new brenk::AppearanceSettingsPanel(*value.valueOrNull(), std::move(callbacks), states_);
  panel_->setObjectName(QStringLiteral("appearance_settings_panel"));
  states_->addWidget(panel_);
  states_->setCurrentWidget(panel_);
}

}  // namespace vorta
