/*
 * Rewrites the colour values in a style sheet from one theme's palette to another's. The
 * constructor pairs the two themes' colours role by role into two lists with the same pairs in
 * different order, one with text roles first and one with fill roles first. recolor() finds each
 * colour value, asks propertyAt() which property it belongs to, and translate() takes the first
 * pair of the matching list with the same RGB. List order therefore decides which role wins when
 * several share a value.
 */
#include "brenk_common/theme/style_sheet_recolor.h"

#include <QRegularExpression>
#include <array>

namespace brenk {

namespace {

using SchemeColor = QColor ColorScheme::*;

// Text roles in the order a "color" property most likely meant them.
constexpr std::array<SchemeColor, 17> kTextRoles{
    &ColorScheme::onSurface,      &ColorScheme::onSurfaceVariant,  &ColorScheme::primary,
    &ColorScheme::onPrimary,      &ColorScheme::onPrimaryContainer, &ColorScheme::secondary,
    &ColorScheme::onSecondary,    &ColorScheme::onSecondaryContainer, &ColorScheme::tertiary,
    &ColorScheme::onTertiary,     &ColorScheme::onTertiaryContainer, &ColorScheme::error,
    &ColorScheme::onError,        &ColorScheme::onErrorContainer,  &ColorScheme::outline,
    &ColorScheme::onInverseSurface, &ColorScheme::inversePrimary,
};

// Surfaces, fills and lines in the order a background or border most likely meant them.
constexpr std::array<SchemeColor, 22> kFillRoles{
    &ColorScheme::surface,          &ColorScheme::surfaceContainerLowest, &ColorScheme::surfaceContainerLow,
    &ColorScheme::surfaceContainer, &ColorScheme::surfaceContainerHigh,   &ColorScheme::surfaceContainerHighest,
    &ColorScheme::surfaceDim,       &ColorScheme::surfaceBright,          &ColorScheme::primaryContainer,
    &ColorScheme::secondaryContainer, &ColorScheme::tertiaryContainer,    &ColorScheme::errorContainer,
    &ColorScheme::primary,          &ColorScheme::secondary,              &ColorScheme::tertiary,
    &ColorScheme::error,            &ColorScheme::outlineVariant,         &ColorScheme::outline,
    &ColorScheme::inverseSurface,   &ColorScheme::surfaceTint,            &ColorScheme::shadow,
    &ColorScheme::scrim,
};

using SemanticColor = QColor AppSemanticColors::*;
// Tried last, after the scheme and global colours. Duplicates occur here too: the light set gives
// statusFailed and severityHigh the same value, so the earlier entry decides.
constexpr std::array<SemanticColor, 18> kSemanticColors{
    &AppSemanticColors::statusPending,  &AppSemanticColors::statusNew,       &AppSemanticColors::statusReview,
    &AppSemanticColors::statusDone,     &AppSemanticColors::statusFailed,    &AppSemanticColors::statusInactive,
    &AppSemanticColors::statusBacklog,  &AppSemanticColors::statusToday,     &AppSemanticColors::severityHigh,
    &AppSemanticColors::severityMedium, &AppSemanticColors::severityLow,     &AppSemanticColors::success,
    &AppSemanticColors::warning,        &AppSemanticColors::info,            &AppSemanticColors::categoryDamage,
    &AppSemanticColors::categoryGeneral, &AppSemanticColors::categoryTender, &AppSemanticColors::categoryProject,
};

using GlobalColor = QColor ThemeData::*;
// Tried after both groups of scheme roles, so one of these matters only when no scheme role has
// its RGB.
constexpr std::array<GlobalColor, 11> kGlobalColors{
    &ThemeData::scaffoldBackground, &ThemeData::canvasColor,  &ThemeData::dividerColor,
    &ThemeData::hintColor,          &ThemeData::iconColor,    &ThemeData::primaryIconColor,
    &ThemeData::focusColor,         &ThemeData::hoverColor,   &ThemeData::splashColor,
    &ThemeData::highlightColor,     &ThemeData::shadowColor,
};

// The matching key: RGB with alpha forced to full, so a half-transparent colour finds the same
// pair as its opaque form.
QRgb opaqueRgb(const QColor& color) { return color.rgb() | 0xff000000u; }

// A colour value in a sheet: hexadecimal (3, 6 or 8 digits) or rgb()/rgba() with integer channels.
const QRegularExpression& colorPattern() {
  // Group 1 holds the hex digits, 2 the function name, 3 to 5 the channels, and 6 everything from
  // the comma before the alpha. The lookahead rejects longer words, so "#add-button" is not read
  // as the colour "#add".
  static const QRegularExpression pattern(QStringLiteral(
      R"(#([0-9A-Fa-f]{8}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{3})(?![0-9A-Za-z_-])|(rgba?)\(\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})\s*(,[^)]*)?\))"));
  return pattern;
}

// The property whose value holds the text at `at`, or none when `at` lies in a selector.
QString propertyAt(const QString& sheet, qsizetype at, bool sheetHasBlocks) {
  // Walks back to the nearest ';', '{' or '}'. For the '#' in "QLabel { color: #fff; }" it stops
  // after '{', and the text up to the first colon gives "color".
  qsizetype start = at;
  QChar delimiter;
  while (start > 0) {
    const QChar c = sheet.at(start - 1);
    if (c == u';' || c == u'{' || c == u'}') {
      delimiter = c;
      break;
    }
    --start;
  }
  // Text after '}' or at the start of a sheet with blocks is a selector, where "#facade" may be an
  // object name. A sheet without braces is a bare list of declarations, so its start is already a
  // property.
  if (delimiter == u'}' || (delimiter.isNull() && sheetHasBlocks)) return {};
  const qsizetype colon = sheet.indexOf(u':', start);
  // A colon beyond `at` belongs to later text, so the value has no property of its own.
  if (colon < 0 || colon > at) return {};
  return sheet.mid(start, colon - start).trimmed().toLower();
}

}  // namespace

ThemeColorTranslation::ThemeColorTranslation(const ThemeData& from, const ThemeData& to) {
  const ColorScheme& a = from.colorScheme;
  const ColorScheme& b = to.colorScheme;
  const AppSemanticColors sa = semanticColors(from);
  const AppSemanticColors sb = semanticColors(to);
  auto add = [](std::vector<Pair>& into, const QColor& x, const QColor& y) {
    // A colour unset in either theme forms no pair and so is never translated.
    if (x.isValid() && y.isValid()) into.push_back({opaqueRgb(x), y});
  };
  // The insertion order is the lookup priority, so these four loops must keep their sequence.
  for (SchemeColor role : kTextRoles) add(textFirst_, a.*role, b.*role);
  for (SchemeColor role : kFillRoles) add(textFirst_, a.*role, b.*role);
  for (SchemeColor role : kFillRoles) add(fillFirst_, a.*role, b.*role);
  for (SchemeColor role : kTextRoles) add(fillFirst_, a.*role, b.*role);
  for (auto* list : {&textFirst_, &fillFirst_}) {
    for (GlobalColor global : kGlobalColors) add(*list, from.*global, to.*global);
    for (SemanticColor semantic : kSemanticColors) add(*list, sa.*semantic, sb.*semantic);
  }
  // Keeps only the pairs whose RGB really changes, which is what isIdentity() tests. One list is
  // enough, as both hold the same pairs.
  for (const Pair& pair : textFirst_) {
    if (opaqueRgb(pair.to) != pair.from) pairs_.push_back(pair);
  }
}

QColor ThemeColorTranslation::translate(const QColor& color, bool textProperty) const {
  const QRgb key = opaqueRgb(color);
  for (const Pair& pair : textProperty ? textFirst_ : fillFirst_) {
    if (pair.from != key) continue;
    QColor result = pair.to;
    // The alpha comes from the sheet's colour, not from the target theme's.
    result.setAlpha(color.alpha());
    return result;
  }
  return {};
}

QString ThemeColorTranslation::recolor(const QString& sheet) const {
  if (isIdentity() || sheet.isEmpty()) return sheet;
  const bool hasBlocks = sheet.contains(u'{');
  QString out;
  // End of the last replaced value in `sheet`. It moves only on a replacement, so skipped matches
  // are carried over with the plain text around them.
  qsizetype copied = 0;
  auto it = colorPattern().globalMatch(sheet);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    const QString property = propertyAt(sheet, match.capturedStart(), hasBlocks);
    if (property.isEmpty()) continue;
    // Properties such as "background-color" and "border" fall to the fill-first list.
    const bool text = property == u"color" || property == u"selection-color";
    QString replacement;
    if (match.capturedLength(1) > 0) {
      const QString digits = match.captured(1);
      QColor found;
      if (digits.size() == 8) {
        // Eight digits put alpha first: "80112233" is alpha 0x80 over 112233.
        found = QColor::fromRgba(digits.toUInt(nullptr, 16));
      } else {
        found = QColor(u'#' + digits);
      }
      const QColor mapped = found.isValid() ? translate(found, text) : QColor();
      if (!mapped.isValid()) continue;
      // Three digits come back as six, since the new colour may not fit the short form.
      replacement = digits.size() == 8 ? mapped.name(QColor::HexArgb) : mapped.name(QColor::HexRgb);
    } else {
      const int r = match.captured(3).toInt();
      const int g = match.captured(4).toInt();
      const int b = match.captured(5).toInt();
      // The pattern admits three-digit numbers up to 999, and such a value is left as written.
      if (r > 255 || g > 255 || b > 255) continue;
      const QColor mapped = translate(QColor(r, g, b), text);
      if (!mapped.isValid()) continue;
      // The alpha text is copied verbatim, so "rgba(0, 0, 0, 50%)" keeps its ", 50%". For rgb()
      // without alpha the last part is empty.
      replacement = QStringLiteral("%1(%2, %3, %4%5)")
                        .arg(match.captured(2))
                        .arg(mapped.red())
                        .arg(mapped.green())
                        .arg(mapped.blue())
                        .arg(match.captured(6));
    }
    out += QStringView(sheet).mid(copied, match.capturedStart() - copied);
    out += replacement;
    copied = match.capturedEnd();
  }
  // A match cannot end at 0, so this means nothing was replaced.
  if (copied == 0) return sheet;
  out += QStringView(sheet).mid(copied);
  return out;
}

}  // namespace brenk
