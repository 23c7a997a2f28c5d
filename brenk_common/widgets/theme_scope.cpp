#include "brenk_common/widgets/theme_scope.h"

#include <QApplication>

#include "brenk_common/widgets/style_sheet_rules.h"
#include "brenk_common/widgets/theme_manager.h"

namespace brenk {

namespace {

// The rules of the application's sheet, read again only when it is given another sheet: every
// scope made or re-styled under one application theme compares its sheet with the same rules.
const QList<StyleSheetRule>& applicationSheetRules() {
  static QString read;
  static QList<StyleSheetRule> rules;
  const QString sheet = qApp->styleSheet();
  if (sheet != read) {
    rules = styleRulesOf(sheet);
    read = sheet;
  }
  return rules;
}

// The rules of the theme's sheet that the application's sheet does not decide alike (the whole
// sheet before the program has a theme).
QString scopeStyleSheetFor(const ThemeData& theme) {
  const QString whole = ThemeManager::instance().styleSheetFor(theme);
  if (!ThemeManager::instance().hasTheme()) return whole;
  return styleSheetText(rulesOverriding(styleRulesOf(whole), applicationSheetRules()));
}

}  // namespace

ThemeScope::ThemeScope(ThemeData theme, QWidget* parent) : QWidget(parent), theme_(std::move(theme)) {
  setObjectName(QStringLiteral("themeScope"));
  setAutoFillBackground(true);
  setPalette(ThemeManager::paletteFor(theme_));
  // Its own sheet holds only what the application's sheet does not already decide alike (each
  // sheet a widget carries is parsed and kept for it); a new application theme changes that.
  setStyleSheet(scopeStyleSheetFor(theme_));
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
    const QString sheet = scopeStyleSheetFor(theme_);
    if (sheet != styleSheet()) setStyleSheet(sheet);
  });
}

const ThemeData& themeFor(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* scope = qobject_cast<const ThemeScope*>(w)) return scope->theme();
  }
  return currentTheme();
}

}  // namespace brenk
