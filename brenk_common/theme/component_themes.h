/*
 * Holds the look of each control family as plain structs of colours, sizes, shapes and text
 * styles, and gathers them in ComponentThemes. EdgeInsets, ShapeSpec and StateColor are the small
 * building blocks the larger structs share, and they can be compared with ==, which the larger
 * structs do not offer. Many sizes have defaults here, but a default QColor is invalid, so colours
 * have to be filled in before use. buildComponentThemes is the declared route from a colour
 * scheme, a text theme and three flags to a complete set.
 */
#pragma once

#include <QColor>
#include <optional>

#include "brenk_common/theme/extensions/app_decorations.h"
#include "brenk_common/theme/text_theme.h"
#include "brenk_common/theme/tokens/app_shape.h"

namespace brenk {

// Fields run left, top, right, bottom, and both factories fill them by position, so reordering the
// fields would silently swap sides.
struct EdgeInsets {
  double left = 0, top = 0, right = 0, bottom = 0;
  // The horizontal value comes first: symmetric(16, 8) gives left 16, top 8, right 16, bottom 8.
  static constexpr EdgeInsets symmetric(double h, double v) { return {h, v, h, v}; }
  static constexpr EdgeInsets all(double v) { return {v, v, v, v}; }
  // Doubles are compared exactly, so insets that differ by a rounding error count as different.
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// A rounded rectangle (or circle) with an optional outline.
struct ShapeSpec {
  BorderRadius radius;
  bool circle = false;
  // Empty means no outline at all, which is not the same as a default BorderSide with its width of
  // 1.
  std::optional<BorderSide> side;
  // Gives all four corners the same radius and leaves circle false. The braces follow the field
  // order radius, circle, side.
  static ShapeSpec rounded(double r, std::optional<BorderSide> side = std::nullopt) {
    return {BorderRadius::circular(r), false, side};
  }
  friend bool operator==(const ShapeSpec&, const ShapeSpec&) = default;
};

// A colour that depends on the control's state; unset states fall back to `normal`.
struct StateColor {
  QColor normal;
  // An empty optional means the state has no colour of its own; it is distinct from an optional
  // holding an invalid QColor.
  std::optional<QColor> selected, disabled, hovered;
  // Looks at the selected state alone, so a disabled or hovered control must be handled by whoever
  // reads those fields. With isSelected true but selected unset the result is normal, not an
  // invalid colour.
  QColor forSelected(bool isSelected) const { return isSelected && selected ? *selected : normal; }
  friend bool operator==(const StateColor&, const StateColor&) = default;
};

// Both elevations start at 0, so the bar stays flat, scrolled under or not, until a builder sets
// them.
struct AppBarTheme {
  QColor background, foreground, surfaceTint, iconColor, actionsIconColor;
  double elevation = 0, scrolledUnderElevation = 0, iconSize = 24;
  TextStyle titleStyle;
  bool darkStatusContent = true;
};
struct TabBarTheme {
  QColor indicator, divider, labelColor, unselectedLabelColor;
  TextStyle labelStyle;
};
// Label and icon colours are StateColor values because they can change with selection, while the
// indicator behind a chosen item has one plain colour per control.
struct NavigationTheme {  // navigation bar, rail, bottom bar and drawers
  QColor barBackground, barIndicator, railBackground, railIndicator, drawerBackground, drawerIndicator;
  StateColor barLabel, barIcon, railLabel, railIcon, drawerLabel;
  TextStyle labelSmall, labelLarge;
  double drawerElevation = 8, drawerEndRadius = 16;
};
struct CardTheme {
  QColor color, shadowColor, surfaceTint;
  double elevation = 1;
  EdgeInsets margin;
  ShapeSpec shape;
};
struct DialogTheme {
  QColor background, surfaceTint;
  double elevation = 6;
  ShapeSpec shape;
  TextStyle titleStyle, contentStyle;
};
struct BottomSheetTheme {
  QColor background, dragHandle;
  double elevation = 3, topRadius = 16;
};
// The popup, drop-down and menu bar backgrounds are separate fields, so changing one leaves the
// others as they were. Elevation and shape are held once for the group.
struct MenuTheme {  // popup menus, menus, menu bar and drop-down menus
  QColor background, dropDownBackground, menuBarBackground, surfaceTint;
  double elevation = 3;
  ShapeSpec shape;
  TextStyle textStyle;
  StateColor itemForeground;
  QColor dropDownFieldFill;
  ShapeSpec dropDownFieldShape;
};
struct TooltipTheme {
  QColor background;
  double radius = 4;
  TextStyle textStyle;
  EdgeInsets padding;
  int waitMs = 500, showMs = 2000;
};
struct SnackBarTheme {
  QColor background, actionText;
  TextStyle contentStyle;
  double elevation = 6, radius = 8, inset = 12;
};
struct BannerTheme {
  QColor background, divider;
  TextStyle contentStyle;
  EdgeInsets padding;
};
struct DividerTheme {
  QColor color;
  double thickness = 1, space = 0;
};
struct InputTheme {  // text fields, search bar and search view
  double radius = 8;
  // These two borders may be absent. The focused and error borders below are plain values, so they
  // exist even when unset, with width 1 and an invalid colour.
  std::optional<BorderSide> enabledBorder, disabledBorder;
  BorderSide focusedBorder, errorBorder, focusedErrorBorder;
  QColor fill;
  TextStyle labelStyle, floatingLabelStyle, hintStyle, errorStyle;
  EdgeInsets contentPadding;
  QColor cursor, selection, selectionHandle;
  QColor searchBarBackground;
  std::optional<BorderSide> searchBarSide;
  QColor searchViewBackground;
  double searchViewRadius = 16;
};
// One spec serves the raised, filled, outlined and text buttons in ButtonThemes. They differ by
// values, for example a button without an outline leaves side empty.
struct ButtonStyleSpec {
  QColor background, foreground;
  std::optional<BorderSide> side;
  double elevation = 0;
  EdgeInsets padding;
  ShapeSpec shape;
  TextStyle textStyle;
};
struct ButtonThemes {
  ButtonStyleSpec raised, filled, outlined, text;
  QColor iconForeground, iconHighlight;
  QColor fabBackground, fabForeground;
  double fabElevation = 6, fabActiveElevation = 8;
  ShapeSpec fabShape;
  QColor segmentBackground, segmentForeground, segmentSelectedBackground, segmentSelectedForeground, segmentSide;
  ShapeSpec segmentShape;
  QColor toggleColor, toggleSelectedColor, toggleFill, toggleBorder;
  double toggleRadius = 8;
  TextStyle labelStyle;
};
struct SelectionThemes {  // switch, checkbox, radio, slider
  StateColor switchThumb, switchTrack, switchTrackOutline;
  StateColor checkboxFill;
  QColor checkmark;
  BorderSide checkboxSide;
  double checkboxRadius = 4;
  StateColor radioFill;
  QColor sliderActive, sliderInactive, sliderThumb, sliderOverlay, sliderValueIndicator;
  TextStyle sliderValueText;
};
struct IndicatorThemes {  // progress, chips, badges, scroll bars
  QColor progress, progressTrack, refreshBackground;
  double linearMinHeight = 4;
  QColor chipBackground, chipDisabled, chipSelected, chipIcon;
  std::optional<BorderSide> chipSide;
  ShapeSpec chipShape;
  TextStyle chipLabel, chipSecondaryLabel;
  EdgeInsets chipPadding;
  double chipIconSize = 18;
  QColor badgeBackground, badgeText;
  TextStyle badgeTextStyle;
  double badgeSmallSize = 6, badgeLargeSize = 16, badgeHorizontalPadding = 4;
  double scrollbarThickness = 4, scrollbarHoverThickness = 8;
  QColor scrollbarThumb, scrollbarThumbHover, scrollbarTrack;
  double scrollbarRadius = 4, scrollbarCrossMargin = 2, scrollbarMainMargin = 4;
};
struct ListThemes {  // list tiles, expansion tiles, data tables
  ShapeSpec tileShape;
  QColor tileText, tileIcon, tileSelectedContent, tileSelectedBackground;
  TextStyle tileTitle, tileSubtitle, tileLeadingTrailing;
  EdgeInsets tilePadding;
  QColor expansionIcon, expansionText, expansionExpandedText;
  QColor tableFill, tableBorder, tableSelectedRow, tableHeading;
  // The row height limits form a range, 48 to 64 by default, so a change to one must keep the
  // minimum at or below the maximum.
  double tableRadius = 8, tableHeadingHeight = 56, tableMinRowHeight = 48, tableMaxRowHeight = 64;
  double tableHorizontalMargin = 16, tableColumnSpacing = 24, tableDivider = 1;
  TextStyle tableHeadingText, tableDataText;
};
struct PickerThemes {  // date and time pickers
  QColor background, headerBackground, headerForeground, divider;
  double elevation = 6;
  ShapeSpec shape;
  TextStyle weekdayStyle, dayStyle, yearStyle;
  QColor weekdayColor;
  StateColor dayForeground, dayBackground;
  QColor todayForeground, todayBorder;
  QColor dialBackground, dialHand, dialText, entryModeIcon;
};

// Every component theme of one build.
struct ComponentThemes {
  // Members are held by value, so copying a ComponentThemes copies the whole set and no part is
  // shared between two themes.
  AppBarTheme appBar;
  TabBarTheme tabBar;
  NavigationTheme navigation;
  CardTheme card;
  DialogTheme dialog;
  BottomSheetTheme bottomSheet;
  MenuTheme menu;
  TooltipTheme tooltip;
  SnackBarTheme snackBar;
  BannerTheme banner;
  DividerTheme divider;
  InputTheme input;
  ButtonThemes buttons;
  SelectionThemes selection;
  IndicatorThemes indicators;
  ListThemes lists;
  PickerThemes pickers;
};

// The three flags are neighbouring bools, so swapped arguments still compile; keep the order
// light, cupertino, neumorphic. The set is returned by value and does not refer back to an earlier
// one.
ComponentThemes buildComponentThemes(const ColorScheme& scheme, bool light, bool cupertino, bool neumorphic,
                                     const TextTheme& text);

}  // namespace brenk
