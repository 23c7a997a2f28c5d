#pragma once

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QToolButton>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/theme/appearance/ui_preferences_base.h"
#include "brenk_common/theme/gradient_config.h"

class QVBoxLayout;

namespace kestrova {

// The quick appearance panel shared by the app bar's popover and the drawer's dialog: theme
// mode, accent colour, a gradient preset, or a custom gradient of two to six colours. Every
// choice is written at once through the app's preferences (and theme-mode) holders.
class AppearancePanel : public QWidget {
  Q_OBJECT
 public:
  AppearancePanel(brenk::ProviderContainer& container, bool mobile, QWidget* parent = nullptr);

  bool customMode() const { return customMode_; }
  const QList<QColor>& colors() const { return colors_; }
  brenk::GradientDirection direction() const { return direction_; }
  // The popover's width for the current view (320, or 360 in the custom-gradient view).
  int popoverWidth() const { return customMode_ ? 360 : 320; }

 signals:
  void closeRequested();
  void viewChanged();

 private:
  void rebuild();
  void buildMain(QVBoxLayout* column);
  void buildCustom(QVBoxLayout* column);
  void chooseThemeMode(brenk::ThemeMode mode);
  void chooseAccent(const QColor& color);
  void choosePreset(const brenk::GradientConfig& preset);
  void startCustom();
  void editColor(int index);
  void applyCustom();

  brenk::ProviderContainer& container_;
  bool mobile_;
  bool customMode_ = false;
  QList<QColor> colors_;
  brenk::GradientDirection direction_ = brenk::GradientDirection::vertical;
  QWidget* body_ = nullptr;
  brenk::ProviderSubscription preferences_;
  brenk::ProviderSubscription theme_;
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
