/*
 * Turns a ThemeData into the text of one Qt style sheet. buildStyleSheet runs once from top to
 * bottom: it takes colours, paddings and text styles out of the theme, works out the sizes that
 * depend on one another, and appends rule after rule to a local Sheet whose text it returns. Small
 * helpers write the pieces, with cssColor giving colours their form. Nothing is kept between
 * calls. Where two matching rules weigh the same, the later one decides, so the order of the calls
 * is part of the result. ThemeManager gives the text to the application, and ThemeScope splits it
 * into rules again to compare two sheets.
 */
#include "brenk_common/widgets/theme_style_sheet.h"

#include <cmath>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/theme_color_roles.h"

namespace brenk {

using theme::withAlpha;

// Alpha is written as a fraction with three decimals, finer than one step of an 8-bit alpha
// (1/255, about 0.004), so a colour at 0.38 becomes "rgba(r, g, b, 0.380)". An invalid QColor
// comes out as opaque black, since its channels read as 0 and its alpha as 1.
QString cssColor(const QColor& c) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(c.red())
      .arg(c.green())
      .arg(c.blue())
      .arg(QString::number(c.alphaF(), 'f', 3));
}

namespace {

// Rounds to the nearest whole pixel, with halves going away from zero: 3.5 gives "4px", 0.4 gives
// "0px" and -0.5 gives "-1px". Sizes may therefore stay fractional until they are written here.
QString px(double v) { return QString::number(static_cast<int>(std::lround(v))) + QStringLiteral("px"); }

// Line height of a text style, for controls whose pill radius must fit their height.
double lineHeight(const TextStyle& s) { return std::ceil(s.fontSize * 1.45); }

// Collects the sheet's text. Rules are appended as they come, without merging or sorting, so a
// selector written twice stays twice and the order of the calls is the order Qt sees.
struct Sheet {
  QString text;
  // The line breaks and the " {" are a format that styleRulesOf relies on to split the sheet
  // again, so they must change together. A declaration comes without its final semicolon, which is
  // added here. An entry may hold two declarations, as those of font() do; they then share one
  // line.
  Sheet& rule(const QString& selector, const QStringList& declarations) {
    text += selector + QStringLiteral(" {\n");
    for (const QString& d : declarations) text += QStringLiteral("  ") + d + QStringLiteral(";\n");
    text += QStringLiteral("}\n");
    return *this;
  }
};

QString c(const QColor& color) { return cssColor(color); }
// The colour without its alpha, for looks drawn in the scheme's solid colours.
QColor opaque(const QColor& color) { return QColor(color.rgb()); }
// Two declarations in one string, with no closing semicolon because Sheet::rule adds it: size 14
// and weight 600 give "font-size: 14px; font-weight: 600". No family is written, so the sheet
// leaves that to the font the widget already has.
QString font(const TextStyle& s) {
  return QStringLiteral("font-size: %1; font-weight: %2").arg(px(s.fontSize)).arg(s.fontWeight);
}
// A missing side still yields a border, a transparent one of the given width. The control then
// keeps the same outer size as one with a visible side, and a later rule can show the border by
// setting just "border-color".
QString border(const std::optional<BorderSide>& side, int width = 1) {
  if (!side) return QStringLiteral("border: %1 solid transparent").arg(px(width));
  // The given width is a lower limit: a side of 0.4 rounds to 0 and is lifted to 1px, while a side
  // of 2 stays 2px.
  return QStringLiteral("border: %1 solid %2").arg(px(std::max<double>(width, std::round(side->width))), c(side->color));
}

}  // namespace

// A type selector also matches subclasses and weighs the same as theirs, so general rules such as
// QWidget must stand before the specific ones. A state (":hover") and a property
// ("[buttonKind=...]") add equal weight, and between equals the later rule wins. The theme must
// hold a tooltip text colour, a disabled menu item colour, and the selected and disabled day
// colours of the picker that are read here: those optionals are dereferenced without a test.
QString buildStyleSheet(const ThemeData& t, const StyleSheetAssets& assets) {
  const ColorScheme& cs = t.colorScheme;
  const ComponentThemes& k = t.components;
  const TextTheme& tt = t.textTheme;
  const bool light = t.brightness == Brightness::light;
  Sheet s;

  // Base text colour and selection.
  s.rule(QStringLiteral("QWidget"), {QStringLiteral("color: ") + c(cs.onSurface),
                                     QStringLiteral("selection-background-color: ") + c(k.input.selection),
                                     QStringLiteral("selection-color: ") + c(cs.onSurface)});
  s.rule(QStringLiteral("QDialog"), {QStringLiteral("background: ") + c(k.dialog.background)});
  s.rule(QStringLiteral("QLabel"), {QStringLiteral("background: transparent")});
  // Labels that name their colour by role follow every theme.
  for (const ThemeColorRole& role : themeColorRoles()) {
    // role.color is a pointer to a member of ColorScheme, so the same list of roles serves
    // whichever scheme is being written. Qt looks at the property when it matches the rules for a
    // label; a label whose property changes later has to be polished again to show it.
    s.rule(QStringLiteral("QLabel[themeColor=\"%1\"]").arg(QString::fromLatin1(role.name)),
           {QStringLiteral("color: ") + c(cs.*role.color)});
  }
  s.rule(QStringLiteral("QLabel[textRole=\"headline\"]"), {font(tt.headlineSmall)});
  s.rule(QStringLiteral("QLabel[textRole=\"title\"]"), {font(tt.titleMedium)});
  // It weighs the same as the themeColor rules and follows them, so a caption that also names a
  // colour role keeps this colour.
  s.rule(QStringLiteral("QLabel[textRole=\"caption\"]"),
         {font(tt.bodySmall), QStringLiteral("color: ") + c(cs.onSurfaceVariant)});
  // Text standing in for a missing value ("No description").
  s.rule(QStringLiteral("QLabel[textRole=\"placeholder\"]"), {QStringLiteral("color: ") + c(withAlpha(cs.onSurfaceVariant, 0.6))});
  // Placed after the themeColor and textRole rules above, which weigh the same, so that a disabled
  // label fades even when it names a colour of its own.
  s.rule(QStringLiteral("QLabel:disabled"), {QStringLiteral("color: ") + c(withAlpha(cs.onSurface, 0.38))});

  // Buttons: plain push buttons are outlined; the default button and "filled" are filled.
  const ButtonThemes& b = k.buttons;
  // A top padding of 10 gives 6, and one of 6 gives 2, which the lower limit raises to 4. Segments
  // use the same value, so they line up with plain buttons.
  const double padV = std::max(4.0, b.filled.padding.top - 4.0);  // compact desktop density
  const double contentH = lineHeight(b.labelStyle);
  // The full height of a button: its line, the padding above and below, and 2 for a 1px border at
  // top and bottom. A 14px label has a line of ceil(20.3) = 21, so with a padding of 6 the button
  // is 21 + 12 + 2 = 35 high.
  const double buttonH = contentH + 2 * padV + 2;
  // Qt paints square corners when two radii together are longer than the side they share, so a
  // pill radius has to be cut to the height. For a height of 35 the limit is floor(17.5) - 2 = 15;
  // a theme radius of 8 is kept, and one of 100 becomes 15.
  const double buttonRadius = std::min(b.filled.shape.radius.topLeft, std::floor(buttonH / 2.0) - 2);
  const QString hover = c(t.hoverColor);
  // The base of the button kinds below: they restate what differs and take the rest, such as the
  // minimum height and the label font, from here.
  s.rule(QStringLiteral("QPushButton"),
         {QStringLiteral("background: transparent"), QStringLiteral("color: ") + c(b.outlined.foreground),
          border(b.outlined.side), QStringLiteral("border-radius: ") + px(buttonRadius),
          QStringLiteral("padding: %1 %2").arg(px(padV), px(b.outlined.padding.left)),
          QStringLiteral("min-height: ") + px(contentH), font(b.labelStyle)});
  s.rule(QStringLiteral("QPushButton:hover"), {QStringLiteral("background: ") + hover});
  // A button being pressed usually lies under the pointer too and matches both states, so this
  // rule has to follow the hover one.
  s.rule(QStringLiteral("QPushButton:pressed"), {QStringLiteral("background: ") + c(t.splashColor)});
  s.rule(QStringLiteral("QPushButton:disabled"),
         {QStringLiteral("color: ") + c(withAlpha(cs.onSurface, 0.38)),
          QStringLiteral("border-color: ") + c(withAlpha(cs.onSurface, 0.12))});
  // The two selectors form a list, so a dialog's default button and one marked "filled" share the
  // same look. Kinds written further down weigh the same and override what they set again, even on
  // a default button.
  const QString filledSel = QStringLiteral("QPushButton:default, QPushButton[buttonKind=\"filled\"]");
  // Just the border's colour changes here. Its width still comes from the plain rule, so filled
  // and outlined buttons side by side have the same size.
  s.rule(filledSel, {QStringLiteral("background: ") + c(b.filled.background),
                     QStringLiteral("color: ") + c(b.filled.foreground),
                     QStringLiteral("border-color: ") + c(b.filled.background)});
  // The plain hover, pressed and disabled rules lose to the filled rule above, which weighs the
  // same and comes later, so the filled look needs states of its own. A state's background
  // replaces the normal one instead of being painted on top, hence the tint is first mixed into
  // the fill.
  s.rule(QStringLiteral("QPushButton:default:hover, QPushButton[buttonKind=\"filled\"]:hover"),
         {QStringLiteral("background: ") + c(theme::blendOver(withAlpha(cs.onPrimary, 0.08), b.filled.background))});
  s.rule(QStringLiteral("QPushButton:default:pressed, QPushButton[buttonKind=\"filled\"]:pressed"),
         {QStringLiteral("background: ") + c(theme::blendOver(withAlpha(cs.onPrimary, 0.12), b.filled.background))});
  s.rule(QStringLiteral("QPushButton:default:disabled, QPushButton[buttonKind=\"filled\"]:disabled"),
         {QStringLiteral("background: ") + c(withAlpha(cs.onSurface, 0.12)),
          QStringLiteral("border-color: transparent"), QStringLiteral("color: ") + c(withAlpha(cs.onSurface, 0.38))});
  // The border turns transparent but keeps its width, so the label does not shift against buttons
  // that show theirs. The vertical padding is 2 less than the theme's and at least 4: 10 gives 8,
  // 5 gives 4.
  s.rule(QStringLiteral("QPushButton[buttonKind=\"text\"]"),
         {QStringLiteral("border-color: transparent"), QStringLiteral("color: ") + c(b.text.foreground),
          QStringLiteral("padding: %1 %2").arg(px(std::max(4.0, b.text.padding.top - 2)), px(b.text.padding.left))});
  // A text button that is its dialog's default keeps its own label colour over a light tint.
  s.rule(QStringLiteral("QPushButton[buttonKind=\"text\"]:default"),
         {QStringLiteral("background: ") + c(withAlpha(b.text.foreground, 0.12)),
          QStringLiteral("border-color: transparent")});
  // The order inside the list counts: "border" sets four sides at once and would wipe out the
  // shadow line at the bottom if it came after "border-bottom".
  s.rule(QStringLiteral("QPushButton[buttonKind=\"raised\"]"),
         {QStringLiteral("background: ") + c(b.raised.background), QStringLiteral("color: ") + c(b.raised.foreground),
          QStringLiteral("border: 1px solid ") + c(b.raised.background),
          QStringLiteral("border-bottom: 1px solid ") + c(withAlpha(cs.shadow, light ? 0.16 : 0.6))});
  s.rule(QStringLiteral("QPushButton[buttonKind=\"raised\"]:hover"),
         {QStringLiteral("background: ") + c(theme::blendOver(t.hoverColor, b.raised.background))});
  // 14 is the vertical padding written in the rule below and 2 stands for its borders, so these
  // must change together. With a line of 21 the height is 21 + 28 + 2 = 51, and the radius is at
  // most 25 - 2 = 23.
  const double fabRadius = std::min(b.fabShape.radius.topLeft, std::floor((contentH + 2 * 14 + 2) / 2.0) - 2);
  s.rule(QStringLiteral("QPushButton[buttonKind=\"fab\"]"),
         {QStringLiteral("background: ") + c(b.fabBackground), QStringLiteral("color: ") + c(b.fabForeground),
          QStringLiteral("border: 1px solid ") + c(b.fabBackground), QStringLiteral("border-radius: ") + px(fabRadius),
          QStringLiteral("padding: 14px 20px")});
  s.rule(QStringLiteral("QPushButton[buttonKind=\"fab\"]:hover"),
         {QStringLiteral("background: ") + c(theme::blendOver(withAlpha(b.fabForeground, 0.08), b.fabBackground))});

  // Segmented buttons: checkable buttons side by side, property "segmentPosition".
  const QString segR = px(b.segmentShape.radius.topLeft);
  // Corners start square here; the segmentPosition rules below weigh the same and come later, so
  // they can round the outer ends of the row again.
  s.rule(QStringLiteral("QPushButton[buttonKind=\"segment\"]"),
         {QStringLiteral("background: ") + c(b.segmentBackground), QStringLiteral("color: ") + c(b.segmentForeground),
          QStringLiteral("border: 1px solid ") + c(b.segmentSide), QStringLiteral("border-radius: 0px"),
          QStringLiteral("padding: %1 16px").arg(px(padV))});
  s.rule(QStringLiteral("QPushButton[buttonKind=\"segment\"]:hover"),
         {QStringLiteral("background: ") + c(theme::blendOver(withAlpha(cs.onSurface, 0.08), b.segmentBackground))});
  // After the hover rule, so that a chosen segment keeps its selected fill while the pointer is
  // over it.
  s.rule(QStringLiteral("QPushButton[buttonKind=\"segment\"]:checked"),
         {QStringLiteral("background: ") + c(b.segmentSelectedBackground),
          QStringLiteral("color: ") + c(b.segmentSelectedForeground)});
  // The first and middle segments drop their right border because the next segment draws its left
  // one at that place; otherwise the line between two segments would be double. The last one keeps
  // its right border and closes the outline.
  s.rule(QStringLiteral("QPushButton[segmentPosition=\"first\"]"),
         {QStringLiteral("border-top-left-radius: ") + segR, QStringLiteral("border-bottom-left-radius: ") + segR,
          QStringLiteral("border-right: none")});
  s.rule(QStringLiteral("QPushButton[segmentPosition=\"middle\"]"), {QStringLiteral("border-right: none")});
  s.rule(QStringLiteral("QPushButton[segmentPosition=\"last\"]"),
         {QStringLiteral("border-top-right-radius: ") + segR, QStringLiteral("border-bottom-right-radius: ") + segR});

  // Chips: checkable buttons with the chip shape.
  const IndicatorThemes& ind = k.indicators;
  // Must follow the padding and the border of the chip rule below, with the same 2 added to the
  // theme's top padding. A 14px label with a padding of 4 gives 21 + 12 + 2 = 35, so the radius is
  // at most 15.
  const double chipH = lineHeight(ind.chipLabel) + 2 * (ind.chipPadding.top + 2) + 2;
  const double chipR = std::min(ind.chipShape.radius.topLeft, std::floor(chipH / 2.0) - 2);
  s.rule(QStringLiteral("QPushButton[buttonKind=\"chip\"]"),
         {QStringLiteral("background: ") + c(ind.chipBackground), QStringLiteral("color: ") + c(cs.onSurface),
          border(ind.chipSide), QStringLiteral("border-radius: ") + px(chipR),
          QStringLiteral("padding: %1 %2").arg(px(ind.chipPadding.top + 2), px(ind.chipPadding.left + 4)),
          // Room for one line of the label: a layout short of space cannot squeeze a chip to a bar.
          QStringLiteral("min-height: ") + px(lineHeight(ind.chipLabel)), font(ind.chipLabel)});
  s.rule(QStringLiteral("QPushButton[buttonKind=\"chip\"]:hover"),
         {QStringLiteral("background: ") + c(theme::blendOver(withAlpha(cs.onSurface, 0.08), ind.chipBackground))});
  // A chip without a side in the theme has a transparent border already, and it stays so when
  // checked; one with a side takes the colour of the selected fill, which makes the outline vanish
  // into it.
  s.rule(QStringLiteral("QPushButton[buttonKind=\"chip\"]:checked"),
         {QStringLiteral("background: ") + c(ind.chipSelected), QStringLiteral("color: ") + c(cs.onSecondaryContainer),
          QStringLiteral("border-color: ") + c(ind.chipSide ? ind.chipSelected : QColor(Qt::transparent))});
  // Last of the chip's states, so a chip that is both checked and disabled shows the disabled fill
  // and text.
  s.rule(QStringLiteral("QPushButton[buttonKind=\"chip\"]:disabled"),
         {QStringLiteral("background: ") + c(ind.chipDisabled), QStringLiteral("color: ") + c(withAlpha(cs.onSurface, 0.38))});

  // Icon buttons.
  s.rule(QStringLiteral("QToolButton"),
         {QStringLiteral("background: transparent"), QStringLiteral("border: none"), QStringLiteral("border-radius: 18px"),
          QStringLiteral("padding: 6px"), QStringLiteral("color: ") + c(b.iconForeground), font(tt.labelLarge)});
  s.rule(QStringLiteral("QToolButton:hover"), {QStringLiteral("background: ") + c(b.iconHighlight)});
  s.rule(QStringLiteral("QToolButton:pressed"), {QStringLiteral("background: ") + c(t.splashColor)});
  // Hover, pressed and checked weigh the same, so a checked button keeps this fill while it is
  // hovered or pressed.
  s.rule(QStringLiteral("QToolButton:checked"),
         {QStringLiteral("background: ") + c(cs.secondaryContainer), QStringLiteral("color: ") + c(cs.onSecondaryContainer)});
  // Both the picture and its room are removed, so a button with a menu is no wider than one
  // without.
  s.rule(QStringLiteral("QToolButton::menu-indicator"), {QStringLiteral("image: none"), QStringLiteral("width: 0px")});
  // Kinds of tool button, after the rules above so that they win over their hover, press and check
  // tints (the same weight: the later rule decides). A bare one shows only what it holds (an
  // avatar); one half of a list/grid toggle is outlined and filled while chosen.
  s.rule(QStringLiteral("QToolButton[buttonKind=\"bare\"]"),
         {QStringLiteral("background: transparent"), QStringLiteral("border: none"), QStringLiteral("padding: 0px")});
  // The transparent background repeats the base rule on purpose: standing here, it also overrides
  // the hover and pressed tints. The checked rule below has one condition more and therefore wins
  // over this one.
  s.rule(QStringLiteral("QToolButton[buttonKind=\"toggle\"]"),
         {QStringLiteral("border: 1px solid ") + c(opaque(cs.outlineVariant)), QStringLiteral("background: transparent")});
  s.rule(QStringLiteral("QToolButton[buttonKind=\"toggle\"]:checked"),
         {QStringLiteral("background: ") + c(opaque(cs.primaryContainer))});

  // Text entry.
  const InputTheme& in = k.input;
  // Subclasses match as well, so QAbstractSpinBox covers number, date and time fields. The state
  // rules below have to repeat the list with the state on each name, since a state belongs to one
  // selector and not to the list.
  const QString fields = QStringLiteral(
      "QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox");
  // The vertical padding has a lower limit of 4, so a top padding of 12 gives 8 and one of 6 gives
  // 4. Fields and combo boxes share both values, which keeps their inner spacing alike.
  const double inPadV = std::max(4.0, in.contentPadding.top - 4.0);
  const double inPadH = in.contentPadding.left - 4.0;
  s.rule(fields, {QStringLiteral("background: ") + c(in.fill), border(in.enabledBorder),
                  QStringLiteral("border-radius: ") + px(in.radius),
                  QStringLiteral("padding: %1 %2").arg(px(inPadV), px(inPadH)), font(tt.bodyMedium),
                  QStringLiteral("selection-background-color: ") + c(in.selection)});
  s.rule(QStringLiteral("QLineEdit:hover, QTextEdit:hover, QPlainTextEdit:hover, QAbstractSpinBox:hover"),
         {QStringLiteral("background: ") + c(theme::blendOver(withAlpha(cs.onSurface, 0.04), in.fill))});
  // The border grows from 1 to 2 and the padding shrinks by 1, so the text does not move on focus:
  // 1 + 8 and 2 + 7 both make 9. A change to one of the two numbers needs the other.
  s.rule(QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus"),
         {QStringLiteral("border: 2px solid ") + c(in.focusedBorder.color),
          QStringLiteral("padding: %1 %2").arg(px(inPadV - 1), px(inPadH - 1))});
  s.rule(QStringLiteral("QLineEdit[error=\"true\"], QTextEdit[error=\"true\"], QPlainTextEdit[error=\"true\"], "
                        "QAbstractSpinBox[error=\"true\"]"),
         {QStringLiteral("border: 1px solid ") + c(in.errorBorder.color),
          QStringLiteral("padding: %1 %2").arg(px(inPadV), px(inPadH))});
  // The error rule above weighs the same as the focus rule and follows it, so it would also decide
  // for a focused field. With two conditions this rule outweighs both and brings back the wider
  // border with its smaller padding.
  s.rule(QStringLiteral("QLineEdit[error=\"true\"]:focus, QAbstractSpinBox[error=\"true\"]:focus"),
         {QStringLiteral("border: 2px solid ") + c(in.focusedErrorBorder.color),
          QStringLiteral("padding: %1 %2").arg(px(inPadV - 1), px(inPadH - 1))});
  // The fill's own alpha is scaled instead of replaced, so a translucent fill stays lighter than a
  // solid one: 1.0 becomes 0.6 and 0.5 becomes 0.3. Coming after the error rule, it also gives a
  // disabled field with an error the disabled border.
  s.rule(QStringLiteral("QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QAbstractSpinBox:disabled"),
         {QStringLiteral("color: ") + c(withAlpha(cs.onSurface, 0.38)), border(in.disabledBorder),
          QStringLiteral("background: ") + c(withAlpha(in.fill, in.fill.alphaF() * 0.6))});
  // Weighs the same as the single-state rules above and follows them, so the ground, border and
  // padding given here hold under the pointer and with focus too. The radius makes a pill from the
  // field's height: a line of 21 with a padding of 8 is 21 + 16 + 2 = 39 high, giving 19 - 2 = 17.
  s.rule(QStringLiteral("QLineEdit[role=\"search\"]"),
         {QStringLiteral("background: ") + c(in.searchBarBackground), border(in.searchBarSide),
          QStringLiteral("border-radius: ") + px(std::floor((lineHeight(tt.bodyMedium) + 2 * inPadV + 2) / 2.0) - 2),
          QStringLiteral("padding: %1 16px").arg(px(inPadV))});
  // Measured from the border's edge, so the buttons do not depend on the field's padding, which
  // changes with focus.
  s.rule(QStringLiteral("QAbstractSpinBox::up-button, QAbstractSpinBox::down-button"),
         {QStringLiteral("subcontrol-origin: border"), QStringLiteral("width: 22px"), QStringLiteral("border: none"),
          QStringLiteral("background: transparent")});
  // Margins run top, right, bottom, left. This button keeps 4px from the top and right edges, and
  // the one below mirrors it at the bottom, so the two meet in the middle.
  s.rule(QStringLiteral("QAbstractSpinBox::up-button"),
         {QStringLiteral("subcontrol-position: top right"), QStringLiteral("margin: 4px 4px 0px 0px")});
  s.rule(QStringLiteral("QAbstractSpinBox::down-button"),
         {QStringLiteral("subcontrol-position: bottom right"), QStringLiteral("margin: 0px 4px 4px 0px")});
  // ThemeManager::writeAsset returns an empty path when its folder or file cannot be written. The
  // rule is then left out, as it would name an image with no path.
  if (!assets.chevronUp.isEmpty()) {
    s.rule(QStringLiteral("QAbstractSpinBox::up-arrow"),
           {QStringLiteral("image: url(%1)").arg(assets.chevronUp), QStringLiteral("width: 10px"),
            QStringLiteral("height: 10px")});
    s.rule(QStringLiteral("QAbstractSpinBox::down-arrow"),
           {QStringLiteral("image: url(%1)").arg(assets.chevronDown), QStringLiteral("width: 10px"),
            QStringLiteral("height: 10px")});
  }

  // Drop-down menus (combo boxes).
  const MenuTheme& m = k.menu;
  s.rule(QStringLiteral("QComboBox"),
         {QStringLiteral("background: ") + c(m.dropDownFieldFill), border(m.dropDownFieldShape.side),
          QStringLiteral("border-radius: ") + px(m.dropDownFieldShape.radius.topLeft),
          QStringLiteral("padding: %1 %2").arg(px(inPadV), px(inPadH)), font(m.textStyle)});
  s.rule(QStringLiteral("QComboBox:hover"),
         {QStringLiteral("background: ") + c(theme::blendOver(withAlpha(cs.onSurface, 0.04), m.dropDownFieldFill))});
  // ":on" is the state while the list is open, so the box keeps its focus look when the popup
  // takes the focus. Border and padding trade one pixel as in the text fields.
  s.rule(QStringLiteral("QComboBox:focus, QComboBox:on"), {QStringLiteral("border: 2px solid ") + c(in.focusedBorder.color),
                                                         QStringLiteral("padding: %1 %2").arg(px(inPadV - 1), px(inPadH - 1))});
  s.rule(QStringLiteral("QComboBox:disabled"), {QStringLiteral("color: ") + c(withAlpha(cs.onSurface, 0.38))});
  s.rule(QStringLiteral("QComboBox::drop-down"),
         {QStringLiteral("subcontrol-origin: padding"), QStringLiteral("subcontrol-position: center right"),
          QStringLiteral("width: 20px"), QStringLiteral("border: none")});
  if (!assets.chevronDown.isEmpty()) {
    s.rule(QStringLiteral("QComboBox::down-arrow"),
           {QStringLiteral("image: url(%1)").arg(assets.chevronDown), QStringLiteral("width: 12px"),
            QStringLiteral("height: 12px")});
  }
  // A date field with a calendar popup is a spin box by class but shows a drop-down button, so it
  // repeats the combo box's geometry.
  s.rule(QStringLiteral("QDateTimeEdit::drop-down"),
         {QStringLiteral("subcontrol-origin: padding"), QStringLiteral("subcontrol-position: center right"),
          QStringLiteral("width: 20px"), QStringLiteral("border: none"), QStringLiteral("background: transparent")});
  if (!assets.chevronDown.isEmpty()) {
    s.rule(QStringLiteral("QDateTimeEdit::down-arrow"),
           {QStringLiteral("image: url(%1)").arg(assets.chevronDown), QStringLiteral("width: 12px"),
            QStringLiteral("height: 12px")});
  }
  // Two type names outweigh one, so the popup list keeps this look although the general
  // QAbstractItemView rule comes later in the sheet.
  s.rule(QStringLiteral("QComboBox QAbstractItemView"),
         {QStringLiteral("background: ") + c(m.dropDownBackground), QStringLiteral("border: 1px solid ") + c(cs.outlineVariant),
          QStringLiteral("border-radius: ") + px(m.shape.radius.topLeft), QStringLiteral("padding: 4px"),
          QStringLiteral("outline: 0px"), QStringLiteral("selection-background-color: ") + c(t.hoverColor),
          QStringLiteral("selection-color: ") + c(cs.onSurface)});

  // Menus and menu bar.
  s.rule(QStringLiteral("QMenu"),
         {QStringLiteral("background: ") + c(m.background), QStringLiteral("border: 1px solid ") + c(cs.outlineVariant),
          QStringLiteral("border-radius: ") + px(m.shape.radius.topLeft), QStringLiteral("padding: 6px"),
          font(m.textStyle)});
  s.rule(QStringLiteral("QMenu::item"),
         {QStringLiteral("padding: 8px 24px 8px 12px"), QStringLiteral("border-radius: ") + px(AppShape::sm),
          QStringLiteral("color: ") + c(m.itemForeground.normal), QStringLiteral("background: transparent")});
  s.rule(QStringLiteral("QMenu::item:selected"), {QStringLiteral("background: ") + c(t.hoverColor)});
  // Changes the text alone; a disabled item that is highlighted still gets the background of the
  // selected rule.
  s.rule(QStringLiteral("QMenu::item:disabled"), {QStringLiteral("color: ") + c(*m.itemForeground.disabled)});
  s.rule(QStringLiteral("QMenu::separator"),
         {QStringLiteral("height: 1px"), QStringLiteral("background: ") + c(cs.outlineVariant),
          QStringLiteral("margin: 6px 8px")});
  s.rule(QStringLiteral("QMenuBar"),
         {QStringLiteral("background: ") + c(m.menuBarBackground), QStringLiteral("border: none"), font(m.textStyle)});
  s.rule(QStringLiteral("QMenuBar::item"),
         {QStringLiteral("background: transparent"), QStringLiteral("padding: 6px 12px"),
          QStringLiteral("border-radius: ") + px(AppShape::sm)});
  s.rule(QStringLiteral("QMenuBar::item:selected"), {QStringLiteral("background: ") + c(t.hoverColor)});

  // Tooltips.
  const TooltipTheme& tip = k.tooltip;
  s.rule(QStringLiteral("QToolTip"),
         {QStringLiteral("background: ") + c(tip.background), QStringLiteral("color: ") + c(*tip.textStyle.color),
          QStringLiteral("border: none"), QStringLiteral("border-radius: ") + px(tip.radius),
          QStringLiteral("padding: %1 %2").arg(px(tip.padding.top), px(tip.padding.left)), font(tip.textStyle)});

  // Tabs.
  const TabBarTheme& tab = k.tabBar;
  // "border: none" has to come first, as it would also clear the top line. The pane is moved up by
  // 1px so that this line lies under the edge of the tab bar.
  s.rule(QStringLiteral("QTabWidget::pane"),
         {QStringLiteral("border: none"), QStringLiteral("border-top: 1px solid ") + c(tab.divider),
          QStringLiteral("top: -1px")});
  // "qproperty-" sets a property of the widget itself when it is polished: here it turns off the
  // base line that QTabBar draws, leaving the pane's top border as the divider.
  s.rule(QStringLiteral("QTabBar"), {QStringLiteral("qproperty-drawBase: 0"), QStringLiteral("background: transparent")});
  // The transparent 3px border reserves the indicator's room. The selected rule gives it a colour
  // at the same width, so choosing a tab does not change its size.
  s.rule(QStringLiteral("QTabBar::tab"),
         {QStringLiteral("background: transparent"), QStringLiteral("color: ") + c(tab.unselectedLabelColor),
          QStringLiteral("padding: 10px 18px"), QStringLiteral("border: none"),
          QStringLiteral("border-bottom: 3px solid transparent"), font(tab.labelStyle)});
  s.rule(QStringLiteral("QTabBar::tab:hover"),
         {QStringLiteral("background: ") + c(t.hoverColor), QStringLiteral("border-top-left-radius: 8px"),
          QStringLiteral("border-top-right-radius: 8px")});
  s.rule(QStringLiteral("QTabBar::tab:selected"),
         {QStringLiteral("color: ") + c(tab.labelColor), QStringLiteral("border-bottom: 3px solid ") + c(tab.indicator)});
  // The scroll arrows of a crowded bar sit on a solid ground, in front of the tabs they cover.
  s.rule(QStringLiteral("QTabBar QToolButton"),
         {QStringLiteral("background: ") + c(cs.surfaceContainerLowest), QStringLiteral("border: none"),
          QStringLiteral("border-left: 1px solid ") + c(cs.outlineVariant)});
  s.rule(QStringLiteral("QTabBar::scroller"), {QStringLiteral("width: 56px")});

  // Scroll bars: 4 wide, 8 while hovered, inside a 12 wide lane.
  const double lane = ind.scrollbarHoverThickness + 2 * ind.scrollbarCrossMargin;
  // The margin on both sides that centres the thin thumb: (12 - 4) / 2 = 4, and 4 + 4 + 4 fills
  // the lane. On hover the margins fall to 2, which leaves 8 for the thumb.
  const double rest = (lane - ind.scrollbarThickness) / 2.0;
  // One pass for each direction. A two-value margin is vertical first, then horizontal, so the
  // margin along the bar comes first for a vertical bar and second for a horizontal one.
  for (const auto& [orient, size, margin, marginHover] :
       {std::tuple{QStringLiteral("vertical"), QStringLiteral("width"),
                   QStringLiteral("%1 %2").arg(px(ind.scrollbarMainMargin), px(rest)),
                   QStringLiteral("%1 %2").arg(px(ind.scrollbarMainMargin), px(ind.scrollbarCrossMargin))},
        std::tuple{QStringLiteral("horizontal"), QStringLiteral("height"),
                   QStringLiteral("%1 %2").arg(px(rest), px(ind.scrollbarMainMargin)),
                   QStringLiteral("%1 %2").arg(px(ind.scrollbarCrossMargin), px(ind.scrollbarMainMargin))}}) {
    s.rule(QStringLiteral("QScrollBar:") + orient,
           {QStringLiteral("background: transparent"), size + QStringLiteral(": ") + px(lane),
            QStringLiteral("margin: 0px"), QStringLiteral("border: none")});
    // The minimum length along the bar keeps the thumb large enough to grab in a very long
    // document. Half the thickness as radius gives it round ends.
    s.rule(QStringLiteral("QScrollBar::handle:") + orient,
           {QStringLiteral("background: ") + c(ind.scrollbarThumb), QStringLiteral("margin: ") + margin,
            QStringLiteral("border-radius: ") + px(ind.scrollbarThickness / 2.0),
            QStringLiteral("min-") + (orient == QStringLiteral("vertical") ? QStringLiteral("height") : QStringLiteral("width")) +
                QStringLiteral(": 32px")});
    // Pressed is listed beside hover so that the thumb stays wide during a drag in which the
    // pointer leaves the bar.
    s.rule(QStringLiteral("QScrollBar::handle:") + orient + QStringLiteral(":hover, QScrollBar::handle:") + orient +
               QStringLiteral(":pressed"),
           {QStringLiteral("background: ") + c(ind.scrollbarThumbHover), QStringLiteral("margin: ") + marginHover,
            QStringLiteral("border-radius: ") + px(ind.scrollbarRadius)});
    // The arrow buttons at both ends get no size, which leaves the whole lane to the thumb.
    s.rule(QStringLiteral("QScrollBar::add-line:") + orient + QStringLiteral(", QScrollBar::sub-line:") + orient,
           {QStringLiteral("width: 0px"), QStringLiteral("height: 0px"), QStringLiteral("border: none"),
            QStringLiteral("background: none")});
    s.rule(QStringLiteral("QScrollBar::add-page:") + orient + QStringLiteral(", QScrollBar::sub-page:") + orient,
           {QStringLiteral("background: none")});
  }
  s.rule(QStringLiteral("QAbstractScrollArea::corner"), {QStringLiteral("background: transparent")});
  s.rule(QStringLiteral("QScrollArea"), {QStringLiteral("background: transparent"), QStringLiteral("border: none")});
  // Matches by position: scroll area, its viewport, then the content. With three type names it
  // outweighs rules of a single class, so a QGroupBox used directly as the content is transparent
  // too.
  s.rule(QStringLiteral("QScrollArea > QWidget > QWidget"), {QStringLiteral("background: transparent")});

  // Sliders.
  const SelectionThemes& sel = k.selection;
  s.rule(QStringLiteral("QSlider"), {QStringLiteral("background: transparent"), QStringLiteral("min-height: 24px")});
  s.rule(QStringLiteral("QSlider::groove:horizontal"),
         {QStringLiteral("height: 4px"), QStringLiteral("border-radius: 2px"),
          QStringLiteral("background: ") + c(sel.sliderInactive)});
  s.rule(QStringLiteral("QSlider::sub-page:horizontal"),
         {QStringLiteral("background: ") + c(sel.sliderActive), QStringLiteral("border-radius: 2px")});
  s.rule(QStringLiteral("QSlider::add-page:horizontal"),
         {QStringLiteral("background: ") + c(sel.sliderInactive), QStringLiteral("border-radius: 2px")});
  // The negative margin lets the thumb reach beyond the groove: 4 + 7 + 7 = 18, its height. A
  // radius of 9 is half of that and makes it a circle.
  s.rule(QStringLiteral("QSlider::handle:horizontal"),
         {QStringLiteral("background: ") + c(sel.sliderThumb), QStringLiteral("width: 18px"), QStringLiteral("height: 18px"),
          QStringLiteral("margin: -7px 0px"), QStringLiteral("border-radius: 9px")});
  // The thumb narrows to 14 and gains a 3px ring on both sides, 20 across in all, so the radius
  // goes up to 10.
  s.rule(QStringLiteral("QSlider::handle:horizontal:hover"),
         {QStringLiteral("border: 3px solid ") + c(theme::blendOver(sel.sliderOverlay, t.scaffoldBackground)),
          QStringLiteral("width: 14px"), QStringLiteral("height: 14px"), QStringLiteral("border-radius: 10px")});
  s.rule(QStringLiteral("QSlider::handle:horizontal:disabled"),
         {QStringLiteral("background: ") + c(withAlpha(cs.onSurface, 0.38))});

  // Progress bars.
  s.rule(QStringLiteral("QProgressBar"),
         {QStringLiteral("background: ") + c(ind.progressTrack), QStringLiteral("border: none"),
          QStringLiteral("border-radius: 2px"), QStringLiteral("min-height: ") + px(ind.linearMinHeight),
          QStringLiteral("max-height: ") + px(ind.linearMinHeight), QStringLiteral("color: transparent"),
          QStringLiteral("text-align: center")});
  s.rule(QStringLiteral("QProgressBar::chunk"),
         {QStringLiteral("background: ") + c(ind.progress), QStringLiteral("border-radius: 2px")});

  // Check boxes and radio buttons: the indicators are drawn by the program's style.
  s.rule(QStringLiteral("QCheckBox, QRadioButton"),
         {QStringLiteral("spacing: 10px"), QStringLiteral("background: transparent"), font(tt.bodyMedium)});
  s.rule(QStringLiteral("QCheckBox:disabled, QRadioButton:disabled"),
         {QStringLiteral("color: ") + c(withAlpha(cs.onSurface, 0.38))});

  // Lists, trees and tables.
  const ListThemes& l = k.lists;
  s.rule(QStringLiteral("QAbstractItemView"),
         {QStringLiteral("background: ") + c(l.tableFill), QStringLiteral("border: 1px solid ") + c(l.tableBorder),
          QStringLiteral("border-radius: ") + px(l.tableRadius), QStringLiteral("outline: 0px"),
          QStringLiteral("alternate-background-color: ") + c(cs.surfaceContainerLowest),
          QStringLiteral("gridline-color: ") + c(l.tableBorder), font(l.tableDataText),
          QStringLiteral("selection-background-color: ") + c(l.tableSelectedRow),
          QStringLiteral("selection-color: ") + c(cs.onSurface)});
  // The same width as the normal border, so just its colour changes and the rows stay in place.
  s.rule(QStringLiteral("QAbstractItemView:focus"), {QStringLiteral("border: 1px solid ") + c(cs.primary)});
  s.rule(QStringLiteral("QListView::item, QTreeView::item"),
         {QStringLiteral("padding: 8px 12px"), QStringLiteral("border: none"),
          QStringLiteral("border-radius: ") + px(l.tileShape.radius.topLeft)});
  s.rule(QStringLiteral("QListView::item:hover, QTreeView::item:hover, QTableView::item:hover"),
         {QStringLiteral("background: ") + c(t.hoverColor)});
  // Placed after the hover rule so that a selected row under the pointer still looks selected. The
  // tint is mixed into the table's fill to give a solid colour.
  s.rule(QStringLiteral("QListView::item:selected, QTreeView::item:selected, QTableView::item:selected"),
         {QStringLiteral("background: ") + c(theme::blendOver(l.tileSelectedBackground, l.tableFill)),
          QStringLiteral("color: ") + c(l.tileSelectedContent)});
  s.rule(QStringLiteral("QTableView::item"), {QStringLiteral("padding: 0px 12px"), QStringLiteral("border: none")});
  // A table is also a QAbstractItemView, and the two rules weigh the same, so this one must come
  // later to make the grid fainter than the frame: a border alpha of 1.0 gives lines of 0.6.
  s.rule(QStringLiteral("QTableView"), {QStringLiteral("gridline-color: ") + c(withAlpha(l.tableBorder, l.tableBorder.alphaF() * 0.6))});
  // QHeaderView is an item view as well and would otherwise get the frame and fill of the list
  // rule, drawn a second time inside the table.
  s.rule(QStringLiteral("QHeaderView"), {QStringLiteral("background: transparent"), QStringLiteral("border: none")});
  s.rule(QStringLiteral("QHeaderView::section"),
         {QStringLiteral("background: ") + c(l.tableHeading), QStringLiteral("color: ") + c(cs.onSurface),
          QStringLiteral("padding: 10px 12px"), QStringLiteral("border: none"),
          QStringLiteral("border-bottom: 1px solid ") + c(l.tableBorder), font(l.tableHeadingText)});
  // The header lies inside the view's 1px border, so its corner is one pixel tighter to follow the
  // curve: a table radius of 12 gives 11.
  s.rule(QStringLiteral("QHeaderView::section:first"), {QStringLiteral("border-top-left-radius: ") + px(l.tableRadius - 1)});
  s.rule(QStringLiteral("QHeaderView::section:last"), {QStringLiteral("border-top-right-radius: ") + px(l.tableRadius - 1)});
  s.rule(QStringLiteral("QTableCornerButton::section"),
         {QStringLiteral("background: ") + c(l.tableHeading), QStringLiteral("border: none")});

  // Group boxes as filled cards.
  const CardTheme& card = k.card;
  // The top margin keeps a strip free above the card, and the title is placed there because its
  // origin is the margin. A larger title font needs a larger margin.
  s.rule(QStringLiteral("QGroupBox"),
         {QStringLiteral("background: ") + c(light ? cs.surfaceContainerLow : card.color), QStringLiteral("border: none"),
          QStringLiteral("border-radius: ") + px(card.shape.radius.topLeft), QStringLiteral("margin-top: 24px"),
          QStringLiteral("padding: 12px"), font(tt.bodyMedium)});
  s.rule(QStringLiteral("QGroupBox::title"),
         {QStringLiteral("subcontrol-origin: margin"), QStringLiteral("subcontrol-position: top left"),
          QStringLiteral("left: 4px"), QStringLiteral("padding: 0px 4px 4px 4px"),
          QStringLiteral("color: ") + c(cs.onSurfaceVariant), font(tt.titleSmall)});

  // Date picker.
  const PickerThemes& p = k.pickers;
  s.rule(QStringLiteral("QCalendarWidget"), {QStringLiteral("background: ") + c(p.background)});
  // The name is the one Qt gives the calendar's own navigation bar. An id outweighs types and
  // states, so simpler rules do not override this one.
  s.rule(QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar"),
         {QStringLiteral("background: ") + c(p.headerBackground), QStringLiteral("padding: 4px"),
          QStringLiteral("border-top-left-radius: ") + px(p.shape.radius.topLeft),
          QStringLiteral("border-top-right-radius: ") + px(p.shape.radius.topLeft)});
  s.rule(QStringLiteral("QCalendarWidget QToolButton"),
         {QStringLiteral("color: ") + c(p.headerForeground), QStringLiteral("background: transparent"),
          QStringLiteral("padding: 4px 8px"), QStringLiteral("border-radius: 8px"), font(tt.titleSmall)});
  // "QToolButton:hover" carries a state and so outweighs the calendar's plain button rule; without
  // this one the general hover colour would appear on the header.
  s.rule(QStringLiteral("QCalendarWidget QToolButton:hover"),
         {QStringLiteral("background: ") + c(withAlpha(p.headerForeground, 0.12))});
  s.rule(QStringLiteral("QCalendarWidget QSpinBox"),
         {QStringLiteral("background: ") + c(p.background), QStringLiteral("color: ") + c(cs.onSurface),
          QStringLiteral("padding: 2px 6px"), QStringLiteral("border-radius: 6px")});
  // The day grid is an item view inside the calendar, so the two type names let this rule replace
  // the frame and colours of the general list rule.
  s.rule(QStringLiteral("QCalendarWidget QAbstractItemView"),
         {QStringLiteral("background: ") + c(p.background), QStringLiteral("color: ") + c(p.dayForeground.normal),
          QStringLiteral("border: none"), QStringLiteral("border-radius: 0px"),
          QStringLiteral("selection-background-color: ") + c(*p.dayBackground.selected),
          QStringLiteral("selection-color: ") + c(*p.dayForeground.selected), font(p.dayStyle)});
  s.rule(QStringLiteral("QCalendarWidget QTableView::item"), {QStringLiteral("padding: 0px"), QStringLiteral("border-radius: 0px")});
  s.rule(QStringLiteral("QCalendarWidget QTableView::item:selected"),
         {QStringLiteral("background: ") + c(*p.dayBackground.selected), QStringLiteral("color: ") + c(*p.dayForeground.selected),
          QStringLiteral("border-radius: 8px")});
  s.rule(QStringLiteral("QCalendarWidget QAbstractItemView:disabled"),
         {QStringLiteral("color: ") + c(*p.dayForeground.disabled)});

  // Bars, dividers, splitters, status bar.
  const AppBarTheme& bar = k.appBar;
  s.rule(QStringLiteral("QToolBar"),
         {QStringLiteral("background: ") + c(bar.background), QStringLiteral("border: none"), QStringLiteral("spacing: 4px"),
          QStringLiteral("padding: 4px 8px")});
  // Stronger than the plain tool button rule but weaker than one with a state, so a checked button
  // in a tool bar keeps its checked text colour.
  s.rule(QStringLiteral("QToolBar QToolButton"), {QStringLiteral("color: ") + c(bar.actionsIconColor)});
  // Comes after the other label rules of the same weight, so a title keeps this colour when it is
  // disabled or names a colour role.
  s.rule(QStringLiteral("QLabel[textRole=\"appBarTitle\"]"),
         {font(bar.titleStyle), QStringLiteral("color: ") + c(bar.foreground)});
  const DividerTheme& div = k.divider;
  // The numbers are QFrame::HLine (4) and QFrame::VLine (5), matched as text against the
  // frameShape property. The thickness is rounded up, so a line of 0.5 is still 1px and does not
  // vanish.
  s.rule(QStringLiteral("QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"]"),
         {QStringLiteral("border: none"), QStringLiteral("background: ") + c(div.color),
          QStringLiteral("min-height: 0px"), QStringLiteral("max-height: ") + px(std::ceil(div.thickness)),
          QStringLiteral("min-width: 0px")});
  // A vertical line matches the rule above too, which limits its height to the thickness. 16777215
  // is Qt's largest widget size, so this later rule lifts that limit and bounds the width instead.
  s.rule(QStringLiteral("QFrame[frameShape=\"5\"]"),
         {QStringLiteral("max-height: 16777215px"), QStringLiteral("max-width: ") + px(std::ceil(div.thickness))});
  s.rule(QStringLiteral("QSplitter::handle"), {QStringLiteral("background: ") + c(t.dividerColor)});
  s.rule(QStringLiteral("QSplitter::handle:hover"), {QStringLiteral("background: ") + c(cs.primary)});
  s.rule(QStringLiteral("QStatusBar"),
         {QStringLiteral("background: ") + c(cs.surfaceContainerLow), QStringLiteral("color: ") + c(cs.onSurfaceVariant),
          font(tt.bodySmall)});
  s.rule(QStringLiteral("QDockWidget"), {QStringLiteral("color: ") + c(cs.onSurface)});
  return s.text;
}

}  // namespace brenk
