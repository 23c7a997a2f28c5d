/*
 * Named glyphs, each one UTF-16 unit, so a code point above 0xFFFF would not fit the type.
 */
#pragma once

// Code points of the icon font that the module's settings and profile pages draw.
namespace vorta::settings_glyphs {

inline constexpr char16_t business = 0xE0AF;
inline constexpr char16_t people = 0xE7FB;
inline constexpr char16_t shield = 0xE32A;
inline constexpr char16_t palette = 0xE40A;
// The same code point as `palette`: both names draw the same glyph, so a change to one leaves the
// other as it was.
inline constexpr char16_t paletteOutline = 0xE40A;
inline constexpr char16_t arrowDropDown = 0xE5C5;
inline constexpr char16_t check = 0xE5CA;
inline constexpr char16_t close = 0xE5CD;
inline constexpr char16_t error = 0xE000;
inline constexpr char16_t visibility = 0xE8F4;
inline constexpr char16_t add = 0xE145;
inline constexpr char16_t moreVert = 0xE5D4;
inline constexpr char16_t checkCircle = 0xE86C;
inline constexpr char16_t smartphone = 0xE32C;
inline constexpr char16_t devices = 0xE1B1;
inline constexpr char16_t history = 0xE889;
inline constexpr char16_t search = 0xE8B6;

}  // namespace vorta::settings_glyphs
