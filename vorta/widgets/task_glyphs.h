/*
 * Names single UTF-16 units from Unicode's private use area (U+E000 to U+F8FF), so an icon fits in
 * one char16_t and needs no surrogate pair. Unicode gives these values no meaning of their own:
 * they turn into icons only when drawn with the font that defines them, never with a plain text
 * font. Being inline constants, they share one definition across the sources that include them.
 */
#pragma once

// Code points of the icon font that the task lists, cards and the create-task form draw.
namespace vorta::taskglyphs {
inline constexpr char16_t add = 0xE145;
inline constexpr char16_t addTask = 0xF23A;
inline constexpr char16_t arrowDropDown = 0xE5C5;
inline constexpr char16_t attachFile = 0xE226;
inline constexpr char16_t checklist = 0xE6B1;
inline constexpr char16_t chevronRight = 0xE5CC;
inline constexpr char16_t close = 0xE5CD;
inline constexpr char16_t deleteOutline = 0xE92E;
inline constexpr char16_t dragIndicator = 0xE945;
inline constexpr char16_t error = 0xE000;
inline constexpr char16_t event = 0xE878;
inline constexpr char16_t eventAvailable = 0xE614;
inline constexpr char16_t filterAlt = 0xEF4F;
inline constexpr char16_t labelOutline = 0xE893;
inline constexpr char16_t personOff = 0xE510;
inline constexpr char16_t personOutline = 0xE7FF;
inline constexpr char16_t refresh = 0xE5D5;
inline constexpr char16_t search = 0xE8B6;
inline constexpr char16_t selectAll = 0xE162;
inline constexpr char16_t snooze = 0xE046;
inline constexpr char16_t sort = 0xE164;
inline constexpr char16_t subdirectoryArrowRight = 0xE5DA;
inline constexpr char16_t tune = 0xE429;
inline constexpr char16_t update = 0xE923;
}  // namespace vorta::taskglyphs
