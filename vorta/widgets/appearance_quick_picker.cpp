/*
 * Puts up a flat tool button that opens the shared appearance panel in a popover above itself. Its
 * icon carries a theme colour, so it is made at construction and again whenever the theme changes.
 * A click runs showPicker, which hands the shared code a function that turns the popover's size
 * into a place on the screen.
 */
#include "vorta/widgets/appearance_quick_picker.h"

#include <QGuiApplication>
#include <QScreen>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/theme_provider.h"
#include "vorta/providers/ui_preferences_provider.h"

namespace vorta {

namespace {
constexpr char16_t kPaletteOutline = 0xE40A;
}  // namespace

brenk::AppearanceHolders moduleAppearanceHolders(brenk::ProviderContainer& container) {
  return brenk::appearanceHolders(container, uIPreferencesControllerProvider, themeControllerProvider);
}

AppearanceQuickPicker::AppearanceQuickPicker(brenk::ProviderContainer& container, QWidget* parent)
    : QToolButton(parent), container_(container) {
  setObjectName(QStringLiteral("nav_appearance"));
  setAutoRaise(true);
  setToolTip(QStringLiteral("Appearance"));
  setAccessibleName(QStringLiteral("Appearance"));
  setCursor(Qt::PointingHandCursor);
  setMinimumSize(32, 32);
  setIconSize(QSize(18, 18));
  auto refresh = [this] {
    setIcon(brenk::iconFontIcon(kPaletteOutline, brenk::theme::withAlpha(brenk::themeFor(this).colorScheme.onPrimary, 0.7), 18));
  };
  refresh();
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, refresh);
  connect(this, &QToolButton::clicked, this, &AppearanceQuickPicker::showPicker);
}

void AppearanceQuickPicker::showPicker() {
  // The QPointer reads null once the popover has been deleted, so close() reaches only one that
  // still exists.
  if (popover_) popover_->close();
  popover_ = brenk::openAppearancePopover(this, moduleAppearanceHolders(container_), [this](const QSize& size) {
    // Upwards from the button, its left edges on the button's, kept on the screen.
    QPoint at = mapToGlobal(QPoint(0, 0)) - QPoint(0, size.height());
    if (const QScreen* screen = this->screen()) {
      const QRect area = screen->availableGeometry();
      // std::clamp needs its upper bound not below its lower one, hence the inner max: a popover
      // wider than the screen is held to the left edge. With left 0, right 999 and a width of 300,
      // x stops at 699.
      at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
      at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    }
    return at;
  });
}

}  // namespace vorta
