#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace brenk {

// Code points of the outline icon font used across the program.
namespace IconGlyph {
inline constexpr char16_t add = 0xE145;
inline constexpr char16_t search = 0xE8B6;
inline constexpr char16_t close = 0xE5CD;
inline constexpr char16_t arrowBack = 0xE5C4;
inline constexpr char16_t check = 0xE5CA;
inline constexpr char16_t expandMore = 0xE5CF;
inline constexpr char16_t chevronLeft = 0xE5CB;
inline constexpr char16_t chevronRight = 0xE5CC;
inline constexpr char16_t settings = 0xE8B8;
inline constexpr char16_t home = 0xE88A;
inline constexpr char16_t notifications = 0xE7F4;
inline constexpr char16_t person = 0xE7FD;
inline constexpr char16_t folder = 0xE2C7;
inline constexpr char16_t deleteIcon = 0xE872;
inline constexpr char16_t edit = 0xE3C9;
inline constexpr char16_t filterList = 0xE152;
inline constexpr char16_t moreVert = 0xE5D4;
inline constexpr char16_t menu = 0xE5D2;
inline constexpr char16_t darkMode = 0xE51C;
inline constexpr char16_t lightMode = 0xE518;
inline constexpr char16_t mic = 0xE029;
inline constexpr char16_t micOff = 0xE02B;
inline constexpr char16_t send = 0xE163;
}  // namespace IconGlyph

// Makes the program's fonts known: the text family and the icon font, from the installed font
// files when the system does not already list them. Returns the text family in use (the
// system's default when the program's own is missing).
QString loadProgramFonts();
// The family of the icon font, or an empty text when it is not available.
QString iconFontFamily();
// An icon of one glyph of the icon font; an empty icon when the font is missing.
QIcon iconFontIcon(char16_t glyph, const QColor& color, int size = 20);

}  // namespace brenk
