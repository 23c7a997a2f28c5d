/*
 * Names the icon-font code points that the project screens draw, so that widgets refer to a glyph
 * by name instead of by number. The constants are inline, so the header can be included in many
 * sources without duplicate definitions.
 */
#pragma once

// Icon-font glyphs of the project screens.
namespace vorta::projectglyphs {

// The values lie in Unicode's private use area, so they show as icons only when drawn with the
// icon font, and each fits a single char16_t.
inline constexpr char16_t star = 0xE838;
inline constexpr char16_t starBorder = 0xE83A;
inline constexpr char16_t moreVert = 0xE5D4;
inline constexpr char16_t moreHoriz = 0xE5D3;
// The project menu shows this glyph for a project that is not archived and the next one for an
// archived project.
inline constexpr char16_t archive = 0xE149;
inline constexpr char16_t unarchive = 0xE169;
inline constexpr char16_t deleteOutline = 0xE92E;
inline constexpr char16_t folderOpen = 0xE2C8;
inline constexpr char16_t filterList = 0xE152;
inline constexpr char16_t add = 0xE145;
inline constexpr char16_t refresh = 0xE5D5;
// U+E000 is the first code point of the private use area, a real glyph value and not a placeholder
// for "none".
inline constexpr char16_t error = 0xE000;
inline constexpr char16_t attachFile = 0xE226;
inline constexpr char16_t infoOutline = 0xE88F;
inline constexpr char16_t list = 0xE896;
inline constexpr char16_t chatBubble = 0xE0CB;
inline constexpr char16_t viewColumn = 0xE8EC;
inline constexpr char16_t timeline = 0xE922;
inline constexpr char16_t stackedBarChart = 0xE9E6;
inline constexpr char16_t folder = 0xE2C7;
inline constexpr char16_t people = 0xE7FB;
inline constexpr char16_t compareArrows = 0xE915;
inline constexpr char16_t upload = 0xE2C6;
inline constexpr char16_t history = 0xE889;
inline constexpr char16_t event = 0xE878;
inline constexpr char16_t personAdd = 0xE7FE;
inline constexpr char16_t search = 0xE8B6;
inline constexpr char16_t visibility = 0xE8F4;
inline constexpr char16_t person = 0xE7FD;
inline constexpr char16_t callSplit = 0xE0B6;
inline constexpr char16_t checkCircle = 0xE86C;
inline constexpr char16_t addCircleOutline = 0xE148;
inline constexpr char16_t removeCircleOutline = 0xE15D;
inline constexpr char16_t editOutline = 0xE3C9;
inline constexpr char16_t checkCircleOutline = 0xE92D;
inline constexpr char16_t chevronRight = 0xE5CC;

}  // namespace vorta::projectglyphs
