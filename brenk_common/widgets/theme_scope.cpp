#include "brenk_common/widgets/theme_scope.h"

#include "brenk_common/widgets/theme_manager.h"

namespace brenk {

ThemeScope::ThemeScope(ThemeData theme, QWidget* parent) : QWidget(parent), theme_(std::move(theme)) {
  setObjectName(QStringLiteral("themeScope"));
  setAutoFillBackground(true);
  setPalette(ThemeManager::paletteFor(theme_));
  setStyleSheet(ThemeManager::instance().styleSheetFor(theme_));
}

const ThemeData& themeFor(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* scope = qobject_cast<const ThemeScope*>(w)) return scope->theme();
  }
  return currentTheme();
}

}  // namespace brenk
