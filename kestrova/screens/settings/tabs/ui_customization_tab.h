#pragma once

#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/theme/app_style.h"
#include "brenk_common/theme/gradient_config.h"
#include "brenk_common/theme/appearance/ui_preferences_base.h"

class QStackedWidget;
class QLabel;

namespace brenk {
class AppearanceSettingsPanel;
}

namespace kestrova {

// The "UI" tab: the appearance panel over the user's appearance preferences. Each choice is
// stored at once; the theme mode also goes to the theme controller.
class UICustomizationTab : public QWidget {
  Q_OBJECT
 public:
  explicit UICustomizationTab(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  brenk::AppearanceSettingsPanel* panel() const { return panel_; }
  // The panel's choices.
  void chooseThemeMode(brenk::ThemeMode mode);
  void chooseAccentColor(QColor color);
  void chooseUseGradient(bool on);
  void chooseGradient(brenk::GradientConfig gradient);
  void chooseStyle(brenk::AppStyle style);

 private:
  void rebuild();
  brenk::ProviderContainer& container_;
  QStackedWidget* states_;
  QWidget* spinner_;
  QLabel* error_;
  brenk::AppearanceSettingsPanel* panel_ = nullptr;
  brenk::ProviderSubscription preferences_;
};

}  // namespace kestrova
