#pragma once

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/appearance/appearance_settings_panel.h"

namespace vorta {

// The "UI" tab of the module's settings: the shared appearance panel over the module's own
// preferences and theme mode. Writes are not awaited; choosing a gradient says "Gradient
// applied!" at once.
class UICustomization : public QWidget {
  Q_OBJECT
 public:
  explicit UICustomization(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  brenk::AppearanceSettingsPanel* panel() const { return panel_; }
  QString errorText() const { return error_->text(); }
  bool showsPanel() const { return panel_ && states_->currentWidget() == panel_; }

 private:
  void rebuild();

  brenk::ProviderContainer& container_;
  QStackedWidget* states_ = nullptr;
  QWidget* spinner_ = nullptr;
  QLabel* error_ = nullptr;
  brenk::AppearanceSettingsPanel* panel_ = nullptr;
  brenk::ProviderSubscription preferences_;
};

}  // namespace vorta
