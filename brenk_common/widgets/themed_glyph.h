#pragma once

#include <QColor>
#include <functional>
#include <optional>

#include "brenk_common/theme/color_scheme.h"

class QAbstractButton;
class QAction;
class QLabel;
class QWidget;

namespace brenk {

// A colour of the scheme, named by its member.
using SchemeColor = QColor ColorScheme::*;

// Shows one glyph of the icon font on the button in a colour of the theme the button is drawn
// in, and draws it again whenever the button's palette changes (a live theme switch), so the
// glyph never keeps the colours of the theme it was made in. A later call replaces the glyph.
void setThemedGlyph(QAbstractButton* button, char16_t glyph, SchemeColor color, int size = 20);
// The same for an action shown on `host` (a line edit's leading icon): drawn again on the
// host's palette change.
void setThemedGlyph(QAction* action, QWidget* host, char16_t glyph, SchemeColor color, int size = 20);
// The same as a label's picture of `size` pixels.
void setThemedGlyph(QLabel* label, char16_t glyph, SchemeColor color, int size = 20);

// The same in a colour made from the scheme the host is drawn in (a scheme colour at some alpha).
using SchemeColorPick = std::function<QColor(const ColorScheme&)>;
void setThemedGlyph(QAbstractButton* button, char16_t glyph, SchemeColorPick color, int size = 20);
void setThemedGlyph(QAction* action, QWidget* host, char16_t glyph, SchemeColorPick color, int size = 20);
void setThemedGlyph(QLabel* label, char16_t glyph, SchemeColorPick color, int size = 20);

// The scheme colour equal to `color` (alpha included), or none.
std::optional<SchemeColor> schemeColorOf(const ColorScheme& scheme, const QColor& color);
// The scheme colour of the same red, green and blue as `color`, at `color`'s alpha (a dimmed
// scheme colour), or none.
std::optional<SchemeColorPick> schemeColorPickOf(const ColorScheme& scheme, const QColor& color);

}  // namespace brenk
