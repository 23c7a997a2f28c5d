/*
 * Starts from the standard light material theme and overrides its inputs, texts and buttons. The
 * order matters: the button styles are copies of labelLarge, so its size and weight must be set
 * before them.
 */
#include "kestrova/screens/auth/sign_in_theme.h"

#include "brenk_common/theme/app_theme.h"

namespace kestrova {

brenk::ThemeData buildSignInTheme() {
  using namespace brenk;
  ThemeData theme =
      brenk::AppTheme::build(QColor::fromRgba(brenk::AppTheme::kDefaultSeed), Brightness::light, AppStyle::material);
  // This and the references below point into theme, so writing through them changes the returned
  // object.
  const ColorScheme& cs = theme.colorScheme;
  InputTheme& input = theme.components.input;
  input.radius = AppShape::sm;
  input.enabledBorder = BorderSide{cs.outline, 1};
  input.focusedBorder = BorderSide{cs.primary, 2};
  input.contentPadding = EdgeInsets::symmetric(16, 12);
  input.fill = cs.surface;
  theme.textTheme.bodyMedium.fontSize = 14;
  theme.textTheme.labelLarge.fontSize = 14;
  theme.textTheme.labelLarge.fontWeight = 500;
  ButtonThemes& buttons = theme.components.buttons;
  const ShapeSpec small = ShapeSpec::rounded(AppShape::sm);
  buttons.filled.shape = small;
  buttons.filled.padding = EdgeInsets::symmetric(24, 16);
  // Starts from 14 at weight 500 and ends at 16 and 600; labelLarge itself stays unchanged.
  buttons.filled.textStyle = theme.textTheme.labelLarge.withWeight(600);
  buttons.filled.textStyle.fontSize = 16;
  buttons.raised.shape = small;
  buttons.outlined.shape = ShapeSpec::rounded(AppShape::sm, buttons.outlined.side);
  buttons.text.textStyle = theme.textTheme.labelLarge;
  buttons.labelStyle = theme.textTheme.labelLarge;
  return theme;
}

}  // namespace kestrova
