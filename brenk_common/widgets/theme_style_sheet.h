#pragma once

#include <QString>

#include "brenk_common/theme/theme_data.h"

namespace brenk {

// Where the style sheet finds its generated images (chevrons, check marks).
struct StyleSheetAssets {
  QString chevronDown;
  QString chevronUp;
};

// The application style sheet for a theme: every standard control of the program.
// Buttons take their kind from the dynamic property "buttonKind" ("filled", "outlined", "text",
// "raised", "fab", "segment", "chip"); a field with the property "error" true shows the error
// border.
QString buildStyleSheet(const ThemeData& theme, const StyleSheetAssets& assets = {});

// Text of a colour for style sheets: rgba(r, g, b, a).
QString cssColor(const QColor& color);

}  // namespace brenk
