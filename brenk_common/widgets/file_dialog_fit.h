#pragma once

#include <QRect>
#include <QSize>

class QFileDialog;
class QWidget;

namespace brenk {

// The toolkit's file dialog asks for room for thirty rows of its list, which with the program's
// row height is taller than most screens, so its name field and buttons would open below the
// screen's edge. It gets its wish within nine tenths of the width and four fifths of the height
// of the screen's available area.
QSize fileDialogSizeWithin(const QSize& wanted, const QRect& available);

// Sizes `dialog` for the screen that `near` is on (else the primary screen) before it is shown.
void fitFileDialogToScreen(QFileDialog& dialog, const QWidget* near);

}  // namespace brenk
