/*
 * Maps colour roles and text styles onto the settings of each widget family for one of three
 * looks: cupertino, neumorphic or, with both flags off, material. The result depends on the
 * arguments alone, so a change of scheme, style or text theme needs a new call. Colours are taken
 * in pairs, a surface role with its matching "on" role, and replacing one without the other can
 * make text unreadable. The looks differ mainly in corner radii, borders and shadows, while
 * `light` decides a few fills and the status bar content.
 */
#include "brenk_common/theme/component_themes.h"

#include "brenk_common/theme/color_utils.h"

namespace brenk {

using theme::withAlpha;

ComponentThemes buildComponentThemes(const ColorScheme& cs, bool light, bool cupertino, bool neumorphic,
                                     const TextTheme& t) {
  const bool material = !cupertino && !neumorphic;
  // Groups the two looks that share softer corners and do without the thin outlines of material.
  const bool cOrN = cupertino || neumorphic;
  // Neumorphic buttons take the small radius here, as material does; only cupertino gets the pill.
  const ShapeSpec buttonShape = ShapeSpec::rounded(cupertino ? AppShape::pill : AppShape::sm);
  const double menuRadius = cupertino ? AppShape::lg : AppShape::md;
  ComponentThemes c;

  auto& bar = c.appBar;
  // A transparent bar would still change on scrolling if elevation or tint remained, so cupertino
  // clears both of those below as well.
  bar.background = cupertino ? QColor(Qt::transparent) : cs.surface;
  bar.foreground = cs.onSurface;
  bar.elevation = 0;
  bar.scrolledUnderElevation = cupertino ? 0 : 1;
  bar.surfaceTint = cupertino ? QColor(Qt::transparent) : cs.surfaceTint;
  bar.iconColor = cs.onSurface;
  bar.actionsIconColor = cs.onSurfaceVariant;
  // The lambda runs at once and edits a copy, leaving the text theme's titleLarge as it was for
  // its other users.
  bar.titleStyle = cupertino ? [&] {
    TextStyle s = t.titleLarge.withWeight(600);
    s.letterSpacing = -0.4;
    return s;
  }()
                             : t.titleLarge;
  // A light theme needs dark status bar content, and a dark theme the reverse.
  bar.darkStatusContent = light;

  // Filled by position, like the other brace lists here, so reordering the struct's fields would
  // silently move colours to the wrong role.
  c.tabBar = {cs.primary, cOrN ? QColor(Qt::transparent) : cs.outlineVariant, cs.primary, cs.onSurfaceVariant,
              t.labelLarge};

  auto& nav = c.navigation;
  nav.barBackground = cs.surfaceContainer;
  nav.barIndicator = cs.secondaryContainer;
  nav.railBackground = cs.surfaceContainerLow;
  nav.railIndicator = cs.secondaryContainer;
  nav.drawerBackground = cs.surfaceContainerLow;
  nav.drawerIndicator = cs.secondaryContainer;
  // The second colour is the selected one and pairs with the secondaryContainer indicator set
  // above.
  nav.barLabel = {cs.onSurfaceVariant, cs.onSecondaryContainer, {}, {}};
  nav.barIcon = {cs.onSurfaceVariant, cs.onSecondaryContainer, {}, {}};
  nav.railLabel = {cs.onSurfaceVariant, cs.primary, {}, {}};
  nav.railIcon = {cs.onSurfaceVariant, cs.onSecondaryContainer, {}, {}};
  nav.drawerLabel = {cs.onSurface, cs.onSecondaryContainer, {}, {}};
  nav.labelSmall = t.labelSmall;
  nav.labelLarge = t.labelLarge;
  nav.drawerElevation = 8;
  nav.drawerEndRadius = cOrN ? 24 : 16;

  auto& card = c.card;
  // In dark mode the card must stand out from the surface: with a scheme from fromSeed the surface
  // has tone 6, an ordinary card 10 and a neumorphic one 17.
  card.color = light ? cs.surface : (neumorphic ? cs.surfaceContainerHigh : cs.surfaceContainerLow);
  // The neumorphic card keeps elevation 1 below, so the transparent colour is what hides its
  // shadow; for cupertino the zero elevation does that.
  card.shadowColor = neumorphic ? QColor(Qt::transparent) : withAlpha(cs.shadow, 0.1);
  card.elevation = cupertino ? 0 : 1;
  card.surfaceTint = QColor(Qt::transparent);
  card.margin = EdgeInsets::all(4);
  card.shape = ShapeSpec::rounded(cupertino ? AppShape::lg : AppShape::md);

  c.dialog = {cs.surfaceContainerHigh, QColor(Qt::transparent), 6,
              ShapeSpec::rounded(cOrN ? AppShape::xl : AppShape::lg), t.headlineSmall, t.bodyMedium};
  c.bottomSheet = {cs.surfaceContainerLow, cs.outlineVariant, 3, cOrN ? 24.0 : 16.0};

  auto& menu = c.menu;
  menu.background = cs.surface;
  menu.dropDownBackground = cs.surfaceContainerHigh;
  menu.menuBarBackground = cs.surface;
  menu.surfaceTint = QColor(Qt::transparent);
  menu.elevation = 3;
  menu.shape = ShapeSpec::rounded(menuRadius);
  menu.textStyle = t.bodyMedium;
  // The third entry dims the text colour to alpha 0.38, that is 97 of 255, instead of choosing
  // another hue.
  menu.itemForeground = {cs.onSurface, {}, withAlpha(cs.onSurface, 0.38), {}};
  menu.dropDownFieldFill = cs.surface;
  // The explicit optional gives both arms of the conditional a common type; a bare BorderSide
  // beside nullopt would not compile.
  menu.dropDownFieldShape = ShapeSpec::rounded(
      cupertino ? AppShape::md : AppShape::sm,
      cupertino ? std::nullopt : std::optional<BorderSide>(BorderSide{cs.outlineVariant, 1}));

  // Inverse roles set the tooltip off from the page: in a light fromSeed scheme the fill has tone
  // 20 and the text 95. The snack bar follows the same scheme.
  c.tooltip = {cs.inverseSurface, AppShape::xs, t.bodySmall.withColor(cs.onInverseSurface),
               EdgeInsets::symmetric(8, 4), 500, 2000};
  c.snackBar = {cs.inverseSurface, cs.inversePrimary, t.bodyMedium.withColor(cs.onInverseSurface), 6, AppShape::sm,
                12};
  c.banner = {cs.surfaceContainerHigh, cs.outlineVariant, t.bodyMedium, EdgeInsets::symmetric(16, 12)};
  // Neumorphic is tested first in both the colour and the thickness; keep the two in step, so that
  // its divider stays transparent and zero thick.
  c.divider = {neumorphic ? QColor(Qt::transparent) : cupertino ? withAlpha(cs.outline, 0.18) : cs.outlineVariant,
               neumorphic ? 0.0 : cupertino ? 0.5 : 1.0, 0};

  auto& in = c.input;
  in.radius = cOrN ? AppShape::md : AppShape::sm;
  // The other looks leave these two borders at their default values and rely on the fill to show
  // the field.
  if (material) {
    in.enabledBorder = BorderSide{cs.outlineVariant, 1};
    in.disabledBorder = BorderSide{withAlpha(cs.outlineVariant, 0.38), 1};
  }
  // Set for every look, so focus and errors stay visible even where the resting field has no
  // border. Focus thickens the line from 1 to 1.5, and a focused error keeps the error colour.
  in.focusedBorder = {cs.primary, 1.5};
  in.errorBorder = {cs.error, 1};
  in.focusedErrorBorder = {cs.error, 1.5};
  in.fill = light ? cs.surfaceContainerLow : cs.surfaceContainer;
  in.labelStyle = t.bodyMedium.withColor(cs.onSurfaceVariant);
  in.floatingLabelStyle = t.bodySmall.withColor(cs.primary);
  in.hintStyle = t.bodyMedium.withColor(cs.onSurfaceVariant);
  in.errorStyle = t.bodySmall.withColor(cs.error);
  in.contentPadding = EdgeInsets::symmetric(16, 12);
  in.cursor = cs.primary;
  in.selection = withAlpha(cs.primary, 0.3);
  in.selectionHandle = cs.primary;
  in.searchBarBackground = light ? cs.surfaceContainerLow : cs.surfaceContainer;
  // Follows the same rule as the field borders: an outline in material only.
  if (material) in.searchBarSide = BorderSide{cs.outlineVariant, 1};
  in.searchViewBackground = cs.surfaceContainerHigh;
  in.searchViewRadius = cupertino ? AppShape::xl : AppShape::lg;

  auto& b = c.buttons;
  const EdgeInsets wide = EdgeInsets::symmetric(24, 12);
  // All four kinds share one shape and label style. What tells them apart is the fill, a resting
  // elevation for raised alone and a border for outlined alone.
  b.raised = {cs.surfaceContainerHigh, cs.primary, std::nullopt, 1, wide, buttonShape, t.labelLarge};
  b.filled = {cs.primary, cs.onPrimary, std::nullopt, 0, wide, buttonShape, t.labelLarge};
  b.outlined = {QColor(Qt::transparent), cs.primary, BorderSide{cs.outline, 1}, 0, wide, buttonShape, t.labelLarge};
  b.text = {QColor(Qt::transparent), cs.primary, std::nullopt, 0, EdgeInsets::symmetric(12, 8), buttonShape,
            t.labelLarge};
  b.iconForeground = cs.onSurfaceVariant;
  b.iconHighlight = withAlpha(cs.primary, 0.08);
  b.fabBackground = cs.primaryContainer;
  b.fabForeground = cs.onPrimaryContainer;
  b.fabShape = ShapeSpec::rounded(cupertino ? AppShape::pill : AppShape::lg);
  b.segmentBackground = cs.surface;
  b.segmentForeground = cs.onSurface;
  b.segmentSelectedBackground = cs.secondaryContainer;
  b.segmentSelectedForeground = cs.onSecondaryContainer;
  b.segmentSide = cs.outline;
  // The outline colour is given here and in segmentSide, so change both together.
  b.segmentShape = ShapeSpec::rounded(AppShape::sm, BorderSide{cs.outline, 1});
  b.toggleColor = cs.onSurfaceVariant;
  b.toggleSelectedColor = cs.onSecondaryContainer;
  b.toggleFill = cs.secondaryContainer;
  b.toggleBorder = cs.outline;
  b.toggleRadius = AppShape::sm;
  b.labelStyle = t.labelLarge;

  auto& s = c.selection;
  // Thumb and track are chosen as pairs: onSurfaceVariant over outline when off, onPrimary over
  // primary when on.
  s.switchThumb = {cs.onSurfaceVariant, cs.onPrimary, {}, {}};
  s.switchTrack = {cs.outline, cs.primary, {}, {}};
  // Transparent when on, since the filled track then marks its own edge.
  s.switchTrackOutline = {cs.outline, QColor(Qt::transparent), {}, {}};
  // An unchecked box has no fill and shows only through checkboxSide; a checked one is filled with
  // primary, which is why the checkmark is onPrimary.
  s.checkboxFill = {QColor(Qt::transparent), cs.primary, {}, {}};
  s.checkmark = cs.onPrimary;
  s.checkboxSide = {cs.outline, 1.5};
  s.checkboxRadius = 4;
  s.radioFill = {cs.onSurfaceVariant, cs.primary, {}, {}};
  s.sliderActive = cs.primary;
  s.sliderInactive = cs.surfaceContainerHighest;
  s.sliderThumb = cs.primary;
  s.sliderOverlay = withAlpha(cs.primary, 0.12);
  s.sliderValueIndicator = cs.primary;
  // Drawn on the value indicator, whose fill is primary.
  s.sliderValueText = t.labelMedium.withColor(cs.onPrimary);

  auto& i = c.indicators;
  i.progress = cs.primary;
  i.progressTrack = cs.surfaceContainerHighest;
  i.refreshBackground = cs.surfaceContainerHigh;
  i.linearMinHeight = 4;
  i.chipBackground = cs.surfaceContainerLow;
  i.chipDisabled = cs.surfaceContainerLowest;
  i.chipSelected = cs.secondaryContainer;
  i.chipIcon = cs.onSurfaceVariant;
  // Chips in the other looks are told apart by fill and pill shape instead.
  if (material) i.chipSide = BorderSide{cs.outlineVariant, 1};
  i.chipShape = ShapeSpec::rounded(cOrN ? AppShape::pill : AppShape::sm);
  i.chipLabel = t.labelMedium.withColor(cs.onSurface);
  // Pairs with the secondaryContainer fill of a selected chip, whereas the ordinary label uses
  // onSurface.
  i.chipSecondaryLabel = t.labelMedium.withColor(cs.onSecondaryContainer);
  i.chipPadding = EdgeInsets::symmetric(8, 4);
  i.chipIconSize = 18;
  i.badgeBackground = cs.error;
  i.badgeText = cs.onError;
  i.badgeTextStyle = t.labelSmall;
  // withAlpha replaces the opacity, so 0.4 gives 102 of 255; the higher value on hover makes the
  // thumb stand out against the fainter track.
  i.scrollbarThumb = withAlpha(cs.onSurfaceVariant, 0.4);
  i.scrollbarThumbHover = withAlpha(cs.onSurfaceVariant, 0.7);
  i.scrollbarTrack = withAlpha(cs.outline, 0.2);

  auto& l = c.lists;
  l.tileShape = ShapeSpec::rounded(cupertino ? AppShape::md : AppShape::sm);
  l.tileText = cs.onSurface;
  l.tileIcon = cs.onSurfaceVariant;
  l.tileSelectedContent = cs.onSecondaryContainer;
  // The same faint tint marks selected table rows below, so lists and tables show selection alike.
  l.tileSelectedBackground = withAlpha(cs.secondaryContainer, 0.3);
  l.tileTitle = t.bodyLarge;
  l.tileSubtitle = t.bodyMedium.withColor(cs.onSurfaceVariant);
  l.tileLeadingTrailing = t.labelSmall;
  l.tilePadding = EdgeInsets::symmetric(16, 8);
  l.expansionIcon = cs.onSurfaceVariant;
  l.expansionText = cs.onSurface;
  l.expansionExpandedText = cs.primary;
  l.tableFill = cs.surface;
  // The softer looks draw the grid at half opacity instead of dropping it.
  l.tableBorder = cOrN ? withAlpha(cs.outlineVariant, 0.5) : cs.outlineVariant;
  l.tableSelectedRow = withAlpha(cs.secondaryContainer, 0.3);
  l.tableHeading = cs.surfaceContainerLow;
  l.tableRadius = cOrN ? AppShape::md : AppShape::sm;
  l.tableHeadingText = t.labelLarge;
  l.tableDataText = t.bodyMedium;

  auto& p = c.pickers;
  p.background = cs.surfaceContainerHigh;
  p.headerBackground = cs.primary;
  p.headerForeground = cs.onPrimary;
  p.divider = cs.outline;
  p.elevation = 6;
  p.shape = ShapeSpec::rounded(AppShape::lg);
  p.weekdayStyle = t.labelSmall.withColor(cs.onSurfaceVariant);
  p.dayStyle = t.bodySmall;
  p.yearStyle = t.bodySmall;
  p.weekdayColor = cs.onSurfaceVariant;
  // A selected day's onPrimary text relies on the primary fill that dayBackground gives to the
  // same state.
  p.dayForeground = {cs.onSurface, cs.onPrimary, withAlpha(cs.onSurface, 0.38), {}};
  p.dayBackground = {QColor(Qt::transparent), cs.primary, {}, {}};
  // Today is marked by text and border in primary, which keeps it distinct from a selected day's
  // solid fill.
  p.todayForeground = cs.primary;
  p.todayBorder = cs.primary;
  p.dialBackground = cs.surfaceContainerHighest;
  p.dialHand = cs.primary;
  p.dialText = cs.onSurface;
  p.entryModeIcon = cs.onSurfaceVariant;
  return c;
}

}  // namespace brenk
