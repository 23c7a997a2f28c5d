#pragma once

#include <QColor>
#include <QLabel>
#include <QSize>
#include <QToolButton>
#include <QWidget>

#include "brenk_common/widgets/theme_style_sheet.h"

namespace kestrova {

// The size the dialogs measure themselves against: the window they open over, else the screen.
QSize dialogHostSize(const QWidget* parent);
// A label showing one glyph of the icon font.
QLabel* iconLabel(char16_t glyph, const QColor& color, int size, QWidget* parent = nullptr);
// The close button of a dialog header.
QToolButton* closeButton(QWidget* parent = nullptr);
// A colour at a fraction of its alpha.
QColor faded(QColor color, double alpha);
// "rgba(r, g, b, a)" for style sheets: the theme's own.
using brenk::cssColor;

}  // namespace kestrova
