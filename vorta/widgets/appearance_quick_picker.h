#pragma once

#include <QFrame>
#include <QPointer>
#include <QToolButton>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/appearance/appearance_panel.h"

namespace vorta {

// The module's preferences and theme-mode holders for the shared appearance panel.
brenk::AppearanceHolders moduleAppearanceHolders(brenk::ProviderContainer& container);

// The palette button of the stand-alone sidebar's footer ("Appearance", 18 px in the
// on-primary colour at 70 %): opens the shared appearance panel over the module's holders in a
// popover whose left edge is the button's and whose bottom edge is the button's top, so it
// opens upwards; a click outside closes it.
class AppearanceQuickPicker : public QToolButton {
  Q_OBJECT
 public:
  explicit AppearanceQuickPicker(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  QFrame* popover() const { return popover_; }
  void showPicker();

 private:
  brenk::ProviderContainer& container_;
  QPointer<QFrame> popover_;
};

}  // namespace vorta
