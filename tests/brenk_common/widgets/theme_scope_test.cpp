// A part of the window in a theme of its own carries only the rules of its theme's sheet that the
// application's sheet does not decide alike. Its controls must look exactly as under the whole
// sheet of its theme, whatever the application's theme is and after the application's theme
// changes.
#include <gtest/gtest.h>

#include <QImage>
#include <QVBoxLayout>
#include <memory>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/style_sheet_rules.h"
#include "tests/brenk_common/widgets/control_gallery.h"

using namespace brenk;

namespace {

// A light theme with fields and buttons of its own shapes, as a sign-in page has.
ThemeData scopedTheme() {
  ThemeData theme = AppTheme::build(std::nullopt, Brightness::light, AppStyle::material);
  const ColorScheme& cs = theme.colorScheme;
  theme.components.input.radius = 8;
  theme.components.input.enabledBorder = BorderSide{cs.outline, 1};
  theme.components.input.focusedBorder = BorderSide{cs.primary, 2};
  theme.components.input.fill = cs.surface;
  theme.components.buttons.filled.shape = ShapeSpec::rounded(8);
  theme.components.buttons.filled.padding = EdgeInsets::symmetric(24, 16);
  return theme;
}

// A scope holding the control gallery, shown at a fixed size.
std::unique_ptr<ThemeScope> scopeWithGallery(const ThemeData& theme) {
  auto scope = std::make_unique<ThemeScope>(theme);
  auto* column = new QVBoxLayout(scope.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new testsupport::ControlGallery(QStringLiteral("scope"), scope.get()));
  scope->resize(1280, 900);
  scope->show();
  return scope;
}

}  // namespace

TEST(ThemeScope, ItsShortSheetDrawsAsTheWholeSheetOfItsTheme) {
  const ThemeData own = scopedTheme();
  const ThemeData applicationThemes[] = {
      AppTheme::build(std::nullopt, Brightness::light, AppStyle::cupertino),
      AppTheme::build(std::nullopt, Brightness::light, AppStyle::neumorphic),
  };
  for (const ThemeData& application : applicationThemes) {
    ThemeManager::instance().apply(application);
    const QString whole = ThemeManager::instance().styleSheetFor(own);
    auto shortSheet = scopeWithGallery(own);
    auto wholeSheet = scopeWithGallery(own);
    wholeSheet->setStyleSheet(whole);
    EXPECT_LT(shortSheet->styleSheet().size(), whole.size() * 3 / 4) << "the application's sheet decides most alike";
    EXPECT_EQ(shortSheet->grab().toImage(), wholeSheet->grab().toImage());

    // The application goes dark under both: the short sheet follows, the look stays.
    ThemeManager::instance().apply(AppTheme::build(std::nullopt, Brightness::dark, AppStyle::material));
    EXPECT_EQ(shortSheet->grab().toImage(), wholeSheet->grab().toImage()) << "after the application's theme changed";
  }
  ThemeManager::instance().apply(AppTheme::build(std::nullopt, Brightness::light, AppStyle::material));
}

// A rule the application's sheet holds alike is left out unless it could outweigh a rule that is
// carried, on the same widget and property family; a rule only the application's sheet has draws
// in the own rules it meets.
TEST(ThemeScope, RulesOverridingCarriesWhatCouldDecideOtherwise) {
  const StyleSheetRule differs{QStringLiteral("QPushButton"), {QStringLiteral("border-radius: 8px")}};
  const StyleSheetRule differsInApp{QStringLiteral("QPushButton"), {QStringLiteral("border-radius: 17px")}};
  const StyleSheetRule moreSpecific{QStringLiteral("QPushButton:hover"), {QStringLiteral("border-color: red")}};
  const StyleSheetRule earlierLessSpecific{QStringLiteral("QAbstractButton"), {QStringLiteral("border: none")}};
  const StyleSheetRule otherFamily{QStringLiteral("QPushButton:hover"), {QStringLiteral("color: red")}};
  const StyleSheetRule otherWidget{QStringLiteral("QLineEdit:focus"), {QStringLiteral("border: 2px solid red")}};
  const StyleSheetRule subControl{QStringLiteral("QPushButton::menu-indicator:hover"), {QStringLiteral("border: none")}};
  const StyleSheetRule anyWidget{QStringLiteral("[role=\"x\"]"), {QStringLiteral("border-width: 2px")}};
  const StyleSheetRule onlyInApp{QStringLiteral("QLabel#title"), {QStringLiteral("border: none")}};
  const StyleSheetRule hoverInk{QStringLiteral("QPushButton:hover"), {QStringLiteral("border-color: red"), QStringLiteral("color: blue")}};
  const StyleSheetRule focusInk{QStringLiteral("QPushButton:hover:focus"), {QStringLiteral("color: green")}};

  struct Case {
    const char* what;
    QList<StyleSheetRule> own;
    QList<StyleSheetRule> inherited;
    QList<StyleSheetRule> carried;
  };
  const Case cases[] = {
      {"all alike", {earlierLessSpecific, differs}, {earlierLessSpecific, differs}, {}},
      {"a more specific rule of the family stays", {differs, moreSpecific, otherFamily}, {differsInApp, moreSpecific, otherFamily}, {differs, moreSpecific}},
      {"an earlier less specific one goes", {earlierLessSpecific, differs}, {earlierLessSpecific, differsInApp}, {differs}},
      {"another widget or sub-control goes", {differs, otherWidget, subControl}, {differsInApp, otherWidget, subControl}, {differs}},
      {"a more specific rule on any widget stays", {differs, anyWidget}, {differsInApp, anyWidget}, {differs, anyWidget}},
      {"drawn in by a rule drawn in", {differs, hoverInk, focusInk}, {differsInApp, hoverInk, focusInk}, {differs, hoverInk, focusInk}},
      {"a rule only the application has", {anyWidget, earlierLessSpecific}, {anyWidget, earlierLessSpecific, onlyInApp}, {anyWidget}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rulesOverriding(c.own, c.inherited), c.carried);
  }
}
