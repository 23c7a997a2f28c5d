#pragma once

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QToolButton>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/theme/appearance/ui_preferences_base.h"
#include "brenk_common/theme/gradient_config.h"
#include "brenk_common/widgets/appearance/appearance_panel.h"

namespace kestrova {

// The program's preferences and theme-mode holders for the shared appearance panel.
brenk::AppearanceHolders programAppearanceHolders(brenk::ProviderContainer& container);

// The shared quick appearance panel over the program's holders, for the app bar's popover and
// the drawer's dialog.
class AppearancePanel : public brenk::AppearancePanel {
  Q_OBJECT
 public:
  AppearancePanel(brenk::ProviderContainer& container, bool mobile, QWidget* parent = nullptr);
};

// The app bar's palette button (16 px, on-primary, "Appearance"): opens the panel in a popover
// whose top-right corner sits at the button's bottom-right corner; a click outside closes it.
class AppearanceQuickPicker : public QToolButton {
  Q_OBJECT
 public:
  AppearanceQuickPicker(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  // The open popover, if any.
  QFrame* popover() const { return popover_; }
  void showPicker();

 private:
  brenk::ProviderContainer& container_;
  QPointer<QFrame> popover_;
};

// The same panel as a dialog, for narrow windows (opened from the drawer).
class MobileAppearanceDialog : public QDialog {
  Q_OBJECT
 public:
  MobileAppearanceDialog(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  AppearancePanel* panel() const { return panel_; }

 private:
  AppearancePanel* panel_;
};

}  // namespace kestrova
