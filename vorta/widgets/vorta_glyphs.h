/*
 * Gives the views names for their icons, so that drawing code passes a constant and the number
 * stands in one place. The values all lie in Unicode's private use area (0xE000 to 0xF8FF), so
 * they have a picture only in a font that defines them, and text drawn with another font won't
 * show the icon. Each fits in one UTF-16 unit, which is why char16_t is enough; a code point above
 * 0xFFFF would not fit.
 */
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
inline constexpr char16_t event = 0xE878;
inline constexpr char16_t eventNote = 0xE616;
inline constexpr char16_t timer = 0xE425;
inline constexpr char16_t schedule = 0xE8B5;
// TimerControls uses the filled pair in its compact form and the outlined pair below in its full
// form; play stands for a stopped timer, pause for a running one.
inline constexpr char16_t playCircleFilled = 0xE038;
inline constexpr char16_t pauseCircleFilled = 0xE035;
inline constexpr char16_t playCircleOutline = 0xE039;
inline constexpr char16_t pauseCircleOutline = 0xE036;
// The icon of the reset button, which only the full form of TimerControls has.
inline constexpr char16_t replay = 0xE042;
inline constexpr char16_t link = 0xE157;
inline constexpr char16_t add = 0xE145;
inline constexpr char16_t refresh = 0xE5D5;
inline constexpr char16_t errorOutline = 0xE001;
inline constexpr char16_t openInNew = 0xE89E;
inline constexpr char16_t title = 0xE264;
inline constexpr char16_t formatBold = 0xE238;
inline constexpr char16_t formatItalic = 0xE23F;
inline constexpr char16_t formatStrikethrough = 0xE246;
inline constexpr char16_t code = 0xE86F;
inline constexpr char16_t formatListBulleted = 0xE241;
inline constexpr char16_t formatListNumbered = 0xE242;
inline constexpr char16_t formatQuote = 0xE244;
inline constexpr char16_t horizontalRule = 0xE15B;
inline constexpr char16_t person = 0xE7FD;
inline constexpr char16_t assignment = 0xE85D;
// The one value here above 0xEFFF, still inside the private use area.
inline constexpr char16_t openInFull = 0xF1CE;

}  // namespace vorta::glyphs
