#pragma once

#include <QColor>

// The shades of added, removed and changed lines that the change orders list and a change
// order's detail share: a dark shade for text on a pale shade for backgrounds.
namespace vorta::changecolors {

inline QColor addedText() { return QColor(0x2E, 0x7D, 0x32); }
inline QColor addedBackground() { return QColor(0xE8, 0xF5, 0xE9); }
inline QColor removedText() { return QColor(0xC6, 0x28, 0x28); }
inline QColor removedBackground() { return QColor(0xFF, 0xEB, 0xEE); }
inline QColor changedText() { return QColor(0xE6, 0x51, 0x00); }
inline QColor changedBackground() { return QColor(0xFF, 0xF3, 0xE0); }

}  // namespace vorta::changecolors
