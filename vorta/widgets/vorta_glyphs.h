#pragma once

// Code points of the icon font that the module's views draw.
namespace vorta::glyphs {

inline constexpr char16_t todayOutline = 0xE8DF;
inline constexpr char16_t assignmentIndOutline = 0xE85E;
inline constexpr char16_t folderOutline = 0xE2C8;
inline constexpr char16_t folderFilled = 0xE2C7;
inline constexpr char16_t expandLess = 0xE5CE;
inline constexpr char16_t expandMore = 0xE5CF;
inline constexpr char16_t personOutline = 0xE7FF;
inline constexpr char16_t settingsOutline = 0xE8B8;
inline constexpr char16_t logout = 0xE9BA;
inline constexpr char16_t menu = 0xE5D2;
inline constexpr char16_t check = 0xE5CA;
inline constexpr char16_t editOutlined = 0xE3C9;
inline constexpr char16_t close = 0xE5CD;
inline constexpr char16_t checkBox = 0xE834;
inline constexpr char16_t checkBoxOutlineBlank = 0xE835;
inline constexpr char16_t autoAwesome = 0xE65F;
inline constexpr char16_t flagOutlined = 0xE16E;
inline constexpr char16_t bookOutlined = 0xE865;
inline constexpr char16_t bugReportOutlined = 0xE868;
inline constexpr char16_t starOutline = 0xE83A;
inline constexpr char16_t personAddOutlined = 0xE7FE;

}  // namespace vorta::glyphs
