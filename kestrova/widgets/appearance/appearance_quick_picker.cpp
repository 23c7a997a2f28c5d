/*
 * Ties the program's preference and theme providers to the shared appearance panel and offers it
 * as a popover under the app bar's button and as a dialog for narrow windows. Both take their
 * holders from programAppearanceHolders(), so they act on the same state.
 */
#include "kestrova/widgets/appearance/appearance_quick_picker.h"

#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/popup_placement.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/providers/theme_provider.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "kestrova/widgets/app_bar/unified_app_bar.h"

namespace kestrova {

brenk::AppearanceHolders programAppearanceHolders(brenk::ProviderContainer& container) {
  return brenk::appearanceHolders(container, uIPreferencesControllerProvider, themeControllerProvider);
}

AppearancePanel::AppearancePanel(brenk::ProviderContainer& container, bool mobile, QWidget* parent)
    : brenk::AppearancePanel(programAppearanceHolders(container), mobile, parent) {}

AppearanceQuickPicker::AppearanceQuickPicker(brenk::ProviderContainer& container, QWidget* parent)
    : QToolButton(parent), container_(container) {
  setObjectName(QStringLiteral("appearanceQuickPicker"));
  setAutoRaise(true);
  setToolTip(QStringLiteral("Appearance"));
  setIconSize(QSize(16, 16));
  // The icon's colour is fixed when it is made, so this runs once now and again on each theme
  // change. The parent must already be inside the bar for inkFor() to find it.
  auto refresh = [this] { setIcon(brenk::iconFontIcon(0xE40A, UnifiedAppBar::inkFor(this), 16)); };
  refresh();
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, refresh);
  connect(this, &QToolButton::clicked, this, &AppearanceQuickPicker::showPicker);
}

void AppearanceQuickPicker::showPicker() {
  // A second press closes the popover still open before making a new one; the guarded pointer is
  // null once the old one is destroyed.
  if (popover_) popover_->close();
  // Right edges lined up with the button's, inside the screen.
  popover_ = brenk::openAppearancePopover(this, programAppearanceHolders(container_), [this](const QSize& size) {
    return brenk::popupPositionFor(this, size, 1, brenk::PopupAlign::end);
  });
}

MobileAppearanceDialog::MobileAppearanceDialog(brenk::ProviderContainer& container, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("mobileAppearanceDialog"));
  setWindowTitle(QStringLiteral("Appearance"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  panel_ = new AppearancePanel(container, true, this);
  layout->addWidget(panel_);
  // The panel cannot close its frame itself, so its request is what ends the dialog.
  connect(panel_, &AppearancePanel::closeRequested, this, &QDialog::accept);
}

}  // namespace kestrova
