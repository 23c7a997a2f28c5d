/*
 * Passes the program's theme choices on to the common theme builder, and derives the two stops of
 * a header gradient by darkening one colour.
 */
#include "kestrova/theme/app_theme.h"

#include "brenk_common/theme/color_utils.h"

namespace kestrova {

brenk::ThemeData AppTheme::getTheme(const std::optional<QColor>& accentColor, std::optional<brenk::AppStyle> style,
                                    bool dark, double fontSizeFactor) {
  return brenk::AppTheme::build(accentColor, dark ? brenk::Brightness::dark : brenk::Brightness::light,
                                style.value_or(brenk::AppStyle::cupertino), fontSizeFactor);
}

// A lightness of 0.5 becomes 0.3 for the first stop and 0.4 for the second.
QList<QColor> AppTheme::getHeaderGradientFromColor(const QColor& color) {
  return {brenk::theme::scaleHslLightness(color, 0.6), brenk::theme::scaleHslLightness(color, 0.8)};
}

}  // namespace kestrova
