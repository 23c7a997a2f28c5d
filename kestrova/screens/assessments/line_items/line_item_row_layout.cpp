/*
 * Lays out a line-item row as a flat list of placed pieces and paints that list, so a row needs no
 * child widgets. layoutLineItemRow picks one of three arrangements (group header, unified card,
 * classic card); each has RowPieces build pieces that know their size and then moves them to their
 * places. The same rectangles serve painting and hit testing, and the list order decides which
 * piece lies on top. Fonts, shaped texts and pill pictures are kept in caches shared by the rows,
 * as the same ones recur. Measuring and painting repeat the same paddings in separate functions,
 * so a changed number usually has to change in both.
 */
#include "kestrova/screens/assessments/line_items/line_item_row_layout.h"

#include <QCache>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QHashFunctions>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QTransform>
#include <QTextLayout>
#include <cmath>

#include "brenk_common/models/user.h"
#include "brenk_common/theme/tokens/app_semantic_colors.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "kestrova/services/line_items/line_item_texts.h"

namespace kestrova::lineitems {

namespace {

using Kind = RowPiece::Kind;

namespace Glyph {
constexpr char16_t warning = 0xE002;
constexpr char16_t accountTree = 0xE97A;
constexpr char16_t edit = 0xE3C9;
constexpr char16_t add = 0xE145;
constexpr char16_t info = 0xE88E;
constexpr char16_t remove = 0xE872;
constexpr char16_t more = 0xE5D4;
constexpr char16_t chevron = 0xE5CC;
constexpr char16_t expanded = 0xE5CF;
constexpr char16_t person = 0xE7FD;
constexpr char16_t link = 0xE157;
constexpr char16_t ruler = 0xE41C;
constexpr char16_t openInNew = 0xE89E;
constexpr char16_t image = 0xE3F4;
constexpr char16_t document = 0xE873;
constexpr char16_t speed = 0xE9E4;
constexpr char16_t category = 0xE574;
constexpr char16_t drag = 0xE945;
constexpr char16_t receipt = 0xE8B0;
}  // namespace Glyph

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
  return color;
}

// Pixel sizes are whole numbers in QFont, so fractions are rounded: the 10.5 asked for by the
// decimals of a size 14 cost becomes 11.
QFont makeRowFont(double pixelSize, int weight, bool italic, bool mono) {
  QFont font = QGuiApplication::font();
  if (mono) {
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
  }
  font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setItalic(italic);
  return font;
}

// The fonts of the row pieces, made once per look while the application font stays the same.
QFont rowFont(double pixelSize, int weight = QFont::Normal, bool italic = false, bool mono = false) {
  // Fonts made here start from the application font, so a change of that font empties the cache.
  // The resolve mask is compared too, because equal fonts can still differ in which attributes
  // were set explicitly.
  static QFont base;
  static QHash<quint32, QFont> made;
  const QFont application = QGuiApplication::font();
  if (made.isEmpty() || application != base || application.resolveMask() != base.resolveMask()) {
    made.clear();
    base = application;
  }
  // Packs the look into one number: rounded size from bit 16 up, weight from bit 2, italic in bit
  // 1, mono in bit 0. Size 14 at weight 600 gives 14 * 65536 + 2400 = 919904. A weight of up to
  // 1000 takes at most 4000 plus the two flags, so it does not reach the size bits.
  const quint32 key = static_cast<quint32>(std::lround(pixelSize)) << 16 | static_cast<quint32>(weight) << 2 | (italic ? 2u : 0u) |
                      (mono ? 1u : 0u);
  auto it = made.constFind(key);
  if (it == made.constEnd()) it = made.insert(key, makeRowFont(pixelSize, weight, italic, mono));
  return *it;
}

QFont iconFont(double pixelSize) {
  // The program's fonts are loaded once and stay: the family is looked up once.
  static const QString family = brenk::iconFontFamily();
  static QHash<int, QFont> made;
  // The cache is keyed by the rounded size, the one the font really gets, so 17.6 and 18 share an
  // entry.
  const int size = static_cast<int>(std::lround(pixelSize));
  auto it = made.constFind(size);
  if (it == made.constEnd()) {
    QFont font(family);
    font.setPixelSize(size);
    it = made.insert(size, font);
  }
  return *it;
}

// The icon font of a pill's glyph (a pixel larger than its label) and of the confidence gauge.
QFont pillGlyphFont(const QFont& label) { return iconFont(label.pixelSize() + 1); }
// Used both when the gauge is measured and when it is painted; the glyph is centred by its
// measured width, so the two must agree.
QFont confidenceGlyphFont() { return iconFont(12); }

// The font belongs to the key because the same text has other widths and glyphs in another font.
// Texts are compared first, being the cheaper test.
struct PreparedRowTextKey {
  QFont font;
  QString text;
  bool operator==(const PreparedRowTextKey& other) const { return text == other.text && font == other.font; }
};

// QCache finds this through the key's namespace, so it has to stay beside the struct.
size_t qHash(const PreparedRowTextKey& key, size_t seed = 0) { return qHashMulti(seed, key.font, key.text); }

// `text` in `font`, from the texts rows used lately: rows repeat their labels, chips and amounts,
// which are then measured and shaped once rather than on every row and frame. Enough texts for
// the rows of several screens are kept; the least used go first.
std::shared_ptr<const PreparedRowText> preparedRowText(const QString& text, const QFont& font) {
  using Prepared = std::shared_ptr<const PreparedRowText>;
  // An entry counts as one, so up to 4096 texts are kept. The cache owns a heap-allocated shared
  // pointer; dropping an entry gives up that one reference, and pieces still holding the text keep
  // it alive.
  static QCache<PreparedRowTextKey, Prepared> prepared(4096);
  PreparedRowTextKey key{font, text};
  if (const Prepared* known = prepared.object(key)) return *known;
  auto made = std::make_shared<PreparedRowText>();
  // Without this QStaticText guesses the format, and a name that looks like markup would be drawn
  // as rich text.
  made->glyphs.setTextFormat(Qt::PlainText);
  made->glyphs.setText(text);
  made->width = QFontMetricsF(font).horizontalAdvance(text);
  // The cache takes ownership of the new pointer. The function returns its own reference, so the
  // result stays valid whatever the cache does with the entry.
  prepared.insert(std::move(key), new Prepared(made));
  return made;
}

// Number of lines `text` wraps to in `width` (at most `maxLines`) and the widest line.
QSizeF wrappedSize(const QString& text, const QFont& font, double width, int maxLines, double natural) {
  const QFontMetricsF fm(font);
  // The usual case needs no text layout: one line, as wide as the text or the place, whichever is
  // less. A text 250 wide with 100 to fill and one line allowed gives 100, and is cut when
  // painted.
  if (maxLines <= 1 || natural <= width) return {std::min(natural, width), fm.height()};
  QTextLayout layout(text, font);
  layout.beginLayout();
  int lines = 0;
  while (lines < maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width has to be set before the next createLine, since the next line starts where this
    // one ends.
    line.setLineWidth(width);
    ++lines;
  }
  layout.endLayout();
  // A wrapped text takes the full width offered, not that of its longest line. With 250 to place
  // in 100 and two lines allowed the result is 100 by two line heights; an empty layout still
  // counts as one line.
  return {width, fm.height() * std::max(1, lines)};
}

// Builds pieces that have a size but no place: their rectangles start at (0, 0) until a layout
// function moves them. Padding needed for painting is already part of the size.
class RowPieces {
 public:
  // Keeps references, so the theme must outlive the builder; scheme_ points into that same theme.
  RowPieces(const brenk::ThemeData& theme) : theme_(theme), scheme_(theme.colorScheme) {}

  RowPiece text(const QString& text, const QFont& font, const QColor& color, double maxWidth = 1e6, int maxLines = 1) {
    RowPiece p;
    p.kind = Kind::text;
    p.text = text;
    p.font = font;
    p.foreground = color;
    p.maxLines = maxLines;
    p.prepared = preparedRowText(text, font);
    // The natural width is kept beside the rectangle, so that painting can tell whether the text
    // fits without measuring it again.
    p.textWidth = p.prepared->width;
    p.rect = QRectF(QPointF(), wrappedSize(text, font, maxWidth, maxLines, p.textWidth));
    return p;
  }
  RowPiece pill(const QString& text, const QFont& font, const QColor& fg, const QColor& bg, const QColor& border,
                char16_t glyph = 0, double maxWidth = 1e6) {
    RowPiece p = this->text(text, font, fg);
    p.kind = Kind::pill;
    p.background = bg;
    p.border = border;
    p.glyph = glyph;
    if (glyph) p.preparedGlyph = preparedRowText(QString(QChar(glyph)), pillGlyphFont(font));
    // The glyph is one pixel larger than the label font and stands 4 before the text, hence size +
    // 5. paintLineItemRow moves the label by the same amount.
    const double iconWidth = glyph ? font.pixelSize() + 5 : 0;
    // 12 is the padding of 6 at both ends. A label 40 wide in size 10 with a glyph gives 40 + 12 +
    // 15 = 67. When maxWidth cuts the pill, the label is elided on painting.
    p.rect.setWidth(std::min(p.rect.width() + 12 + iconWidth, maxWidth));
    p.rect.setHeight(p.rect.height() + 4);
    return p;
  }
  RowPiece icon(char16_t glyph, double size, const QColor& color, RowAction action = RowAction::none,
                const QString& tooltip = {}, const QString& name = {}, double inset = 4) {
    RowPiece p;
    p.kind = Kind::icon;
    p.glyph = glyph;
    p.font = iconFont(size);
    p.preparedGlyph = preparedRowText(QString(QChar(glyph)), p.font);
    p.foreground = color;
    // The inset widens the pressable area around the glyph: size 16 with the default inset of 4
    // makes a square of 24.
    p.rect = QRectF(0, 0, size + 2 * inset, size + 2 * inset);
    p.action = action;
    p.tooltip = tooltip;
    p.name = name;
    return p;
  }
  // The whole part and the decimals are separate texts in separate fonts, the decimals at three
  // quarters of the size. The width is the sum of both, and painting puts the decimals where the
  // whole part ends.
  RowPiece costText(double value, double size, int weight, const QColor& color) {
    const CostTextParts parts = costTextParts(value);
    RowPiece p;
    p.kind = Kind::costText;
    p.text = parts.whole;
    p.secondText = parts.decimals;
    p.font = rowFont(size, weight);
    p.secondFont = rowFont(size * 0.75, weight);
    p.foreground = color;
    p.prepared = preparedRowText(p.text, p.font);
    p.secondPrepared = preparedRowText(p.secondText, p.secondFont);
    p.textWidth = p.prepared->width;
    p.rect = QRectF(0, 0, p.textWidth + p.secondPrepared->width, QFontMetricsF(p.font).height());
    return p;
  }
  RowPiece chip(const QString& text) {
    return pill(text, rowFont(11, QFont::DemiBold), scheme_.onSecondaryContainer,
                withAlpha(scheme_.secondaryContainer, 0.6), QColor());
  }
  RowPiece muted(const QString& text, double size = 10, int weight = QFont::Normal) {
    return this->text(text, rowFont(size, weight), withAlpha(scheme_.onSurface, 0.6));
  }
  // The tag shows a fixed word, and the message itself goes into the tooltip, so a long message
  // does not widen the row.
  RowPiece warningTag(const QString& message) {
    RowPiece p = pill(QStringLiteral("Warning"), rowFont(10, QFont::DemiBold), scheme_.error,
                      withAlpha(scheme_.error, 0.12), withAlpha(scheme_.error, 0.3), Glyph::warning);
    p.tooltip = message;
    p.name = QStringLiteral("warning");
    return p;
  }
  RowPiece typeBadge(brenk::LineItemType type) {
    const QColor color = lineItemTypeColor(type, theme_);
    RowPiece p = pill(typeLabel(type), rowFont(10, QFont::DemiBold), color, withAlpha(color, 0.12),
                      withAlpha(color, 0.3), Glyph::category);
    p.name = QStringLiteral("type_badge");
    return p;
  }
  // `themed` picks between two sets of level colours. The narrow unified card and the narrow group
  // header pass true, the wide card false.
  RowPiece confidenceBar(double score, bool themed) {
    const ConfidenceLevel level = confidenceLevel(score);
    RowPiece p = text(level.text(), rowFont(10, QFont::Medium), scheme_.onSurface);
    p.kind = Kind::confidenceBar;
    // The share of the 48 pixel track that gets filled: 65 percent gives 0.65, which is 31.2
    // pixels.
    p.fraction = level.percent / 100.0;
    const QColor low = themed ? scheme_.error : QColor(0xE53935);
    const QColor medium = themed ? QColor(0xF59E0B) : QColor(0xFB8C00);
    const QColor high = themed ? QColor(0x10B981) : QColor(0x43A047);
    // 80 and more is high, 50 to 79 medium, the rest low. This colour paints both the glyph and
    // the filled part, while `border` holds the colour of the empty track.
    p.background = level.percent >= 80 ? high : level.percent >= 50 ? medium : low;
    p.border = theme_.dividerColor;
    p.glyph = Glyph::speed;
    p.preparedGlyph = preparedRowText(QString(QChar(p.glyph)), confidenceGlyphFont());
    // Glyph 12, gap 4, track 48, gap 6, then the label: a label 25 wide makes the piece 95 wide.
    // The painting code uses the same offsets.
    p.rect.setWidth(12 + 4 + 48 + 6 + p.rect.width());
    p.name = QStringLiteral("confidence");
    return p;
  }
  RowPiece checkbox(bool checked) {
    RowPiece p;
    p.kind = Kind::checkbox;
    p.checked = checked;
    // Larger than the 16 pixel box that is painted, for an easier press. Citation chips below a
    // row in selection mode are indented by the same 28.
    p.rect = QRectF(0, 0, 28, 24);
    p.foreground = scheme_.primary;
    p.border = scheme_.outline;
    p.action = RowAction::select;
    p.name = QStringLiteral("select");
    return p;
  }
  RowPiece spinner(brenk::ProcessingStatus status) {
    RowPiece p;
    p.kind = Kind::spinner;
    p.rect = QRectF(0, 0, 16, 16);
    p.foreground = scheme_.primary;
    p.tooltip = processingStatusLabel(status);
    p.name = QStringLiteral("processing");
    return p;
  }
  RowPiece button(const QString& text, bool filled, const QString& tooltip, RowAction action, const QString& name) {
    RowPiece p = this->text(text, rowFont(13, QFont::DemiBold), filled ? scheme_.onPrimary : scheme_.primary);
    p.kind = Kind::button;
    p.filled = filled;
    p.background = scheme_.primary;
    p.border = scheme_.primary;
    // 16 of padding at both sides and a fixed height of 44. Narrow layouts replace this rectangle
    // with one that fills the line.
    p.rect = QRectF(0, 0, p.rect.width() + 32, 44);
    p.tooltip = tooltip;
    p.action = action;
    p.name = name;
    return p;
  }
  RowPiece uidRow(const QString& uid, double maxWidth) {
    // An empty uid is shown as a dash. The piece keeps its copy action, and that action copies the
    // item's id, not the text shown here.
    RowPiece p = text(QStringLiteral("UID: ") + (uid.isEmpty() ? QStringLiteral("-") : uid), rowFont(10, QFont::Normal, false, true),
                      withAlpha(scheme_.onSurface, 0.5), maxWidth);
    p.action = RowAction::copyUid;
    p.name = QStringLiteral("uid");
    return p;
  }
  // Gives nothing when no user is recorded or the user's name comes out empty, so callers add the
  // piece only when there is a name to show. The invalid colours leave the pill without fill and
  // outline.
  std::optional<RowPiece> modifiedBy(const brenk::LineItem& item) {
    const auto user = item.lastModifiedByUser();
    if (!user) return std::nullopt;
    const QString name = personName(*user);
    if (name.isEmpty()) return std::nullopt;
    RowPiece p = pill(name, rowFont(10, QFont::Normal, true), withAlpha(scheme_.onSurface, 0.4), QColor(), QColor(), Glyph::person);
    p.name = QStringLiteral("modified_by");
    return p;
  }

  const brenk::ColorScheme& scheme() const { return scheme_; }
  const brenk::ThemeData& theme() const { return theme_; }

 private:
  const brenk::ThemeData& theme_;
  const brenk::ColorScheme& scheme_;
};

// A list for the pieces of one line, column or wrap of a row, with room for as many as such lines
// have: pieces are large, and a list grown one piece at a time moves them again on each step.
QList<RowPiece> pieceLine() {
  QList<RowPiece> pieces;
  pieces.reserve(8);
  return pieces;
}

// Places pieces left to right from (x, y), wrapping within `width`; pieces of a run are centred
// vertically. Returns the height used.
double flowRowPieces(QList<RowPiece>& pieces, double x, double y, double width, double spacing, double runSpacing,
                     bool alignRight = false) {
  // With width 100, spacing 6 and three pieces of 40, the first two go to 0 and 46; the third
  // would end at 132 and starts a new run. Two runs 19 high with runSpacing 4 use 42.
  double top = y, runHeight = 0, at = 0;
  qsizetype runStart = 0;
  // The height of a run is known once its last piece is in, so vertical places are set here and
  // not as the pieces come.
  const auto closeRun = [&](qsizetype end) {
    // `at` already counts the spacing after the last piece, which is not part of the used width.
    const double used = at - spacing;
    const double shift = alignRight ? std::max(0.0, width - used) : 0;
    for (qsizetype i = runStart; i < end; ++i) {
      pieces[i].rect.moveTop(top + (runHeight - pieces[i].rect.height()) / 2);
      pieces[i].rect.moveLeft(pieces[i].rect.left() + shift);
    }
  };
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    RowPiece& p = pieces[i];
    // A piece wider than the whole place is narrowed to it, so it fits in a run of its own and its
    // text is cut when painted.
    if (p.rect.width() > width) p.rect.setWidth(width);
    // The test for `at` keeps a piece at the start of a run from opening another, empty run before
    // it.
    if (at > 0 && at + p.rect.width() > width) {
      closeRun(i);
      top += runHeight + runSpacing;
      runHeight = 0;
      at = 0;
      runStart = i;
    }
    p.rect.moveLeft(x + at);
    at += p.rect.width() + spacing;
    runHeight = std::max(runHeight, p.rect.height());
  }
  if (!pieces.isEmpty()) closeRun(pieces.size());
  // The height counts from y to the bottom of the last run; without pieces it is 0, and no run
  // spacing is added.
  return pieces.isEmpty() ? 0 : top + runHeight - y;
}

// Places pieces on one line from (x, y) leftwards or rightwards, centred on `midY`.
double lineLeft(QList<RowPiece>& out, QList<RowPiece> pieces, double x, double midY, double gap) {
  // The returned x already includes the gap after the last piece, so the next thing can start
  // right there. From x 10 with gap 8, pieces of 20 and 30 go to 10 and 38, and 76 is returned.
  for (RowPiece& p : pieces) {
    p.rect.moveTo(x, midY - p.rect.height() / 2);
    x += p.rect.width() + gap;
    out << std::move(p);
  }
  return x;
}

double lineRight(QList<RowPiece>& out, QList<RowPiece> pieces, double right, double midY, double gap) {
  // Goes backwards so that the pieces read in their given order while filling from the right edge;
  // they enter `out` last one first. With right 300 and gap 8, pieces of 20 and 30 go to 242 and
  // 270, and 234 is returned, a gap left of the first piece.
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    it->rect.moveTo(right - it->rect.width(), midY - it->rect.height() / 2);
    right -= it->rect.width() + gap;
    out << std::move(*it);
  }
  return right;
}

struct RowFrame {
  QRectF frame;
  double contentLeft, contentTop, contentWidth;
};

// Wide rows show these icons where narrow ones show the menu button. The conditions repeat those
// of rowOverflowMenuEntries and must change together with them. Cards pass cardSwitches so that
// their configuration can hide edit and delete; groups do not.
QList<RowPiece> actionIcons(RowPieces& b, const RowInputs& in, bool cardSwitches) {
  QList<RowPiece> icons = pieceLine();
  const QColor c = withAlpha(b.scheme().onSurface, 0.7);
  if (in.hasEdit && (!cardSwitches || in.config.showEdit)) icons << b.icon(Glyph::edit, 16, c, RowAction::edit, QStringLiteral("Edit"), QStringLiteral("edit"));
  if (in.hasAddChild) icons << b.icon(Glyph::add, 16, c, RowAction::addChild, QStringLiteral("Add subline"), QStringLiteral("create_child"));
  icons << b.icon(Glyph::info, 16, c, RowAction::details, QStringLiteral("Details"), QStringLiteral("details"));
  if (in.hasDelete && (!cardSwitches || in.config.showDelete)) {
    icons << b.icon(Glyph::remove, 16, withAlpha(b.scheme().error, 0.85), RowAction::remove, QStringLiteral("Delete"), QStringLiteral("delete"));
  }
  return icons;
}

std::optional<RowPiece> approveButton(RowPieces& b, const RowInputs& in) {
  // An unset isApproved means that approval does not apply to the row, which is not the same as
  // false, which offers the approve button.
  if (!in.isApproved || !in.hasApprovalAction) return std::nullopt;
  const QString uid = in.item->id;
  if (in.isGroup) {
    const QString name = QStringLiteral("review_group_") + uid;
    if (*in.isApproved) {
      // The approval summary, when there is one, stands on its own line above the hint. For a
      // group it comes from the inputs, for an item it is worked out from the item.
      const QString tip = (in.approvalSummary ? *in.approvalSummary + QLatin1Char('\n') : QString()) +
                          QStringLiteral("Tap to unapprove all items in this group");
      return b.button(QStringLiteral("Approved"), false, tip, RowAction::unapprove, name);
    }
    return b.button(QStringLiteral("Approve all"), true, QStringLiteral("Approve all items in this group"), RowAction::approve, name);
  }
  const QString name = QStringLiteral("review_item_") + uid;
  if (*in.isApproved) {
    const auto summary = approvalSummary(*in.item);
    return b.button(QStringLiteral("Approved"), false,
                    (summary ? *summary + QLatin1Char('\n') : QString()) + QStringLiteral("Tap to unapprove"),
                    RowAction::unapprove, name);
  }
  return b.button(QStringLiteral("Approve"), true, QString(), RowAction::approve, name);
}

QList<RowPiece> citationChips(RowPieces& b, const RowInputs& in) {
  QList<RowPiece> chips = pieceLine();
  // At most three chips are shown, and the rest are counted: 8 citations give three chips and "+5
  // more".
  const int visible = std::min<int>(3, static_cast<int>(in.citations.size()));
  for (int i = 0; i < visible; ++i) {
    const auto& c = in.citations[i];
    const QString label = labelForLineItemCitation(c);
    const QString type = c.type.value_or(QString());
    // A chip needs a target and a permission: the general one for citations, or for measurements
    // the separate measurement flag.
    const bool tappable =
        (in.citationsTappable || (in.measurementLinksTappable && type == QLatin1String("measurement"))) && citationHasTarget(c);
    const char16_t glyph = type == QLatin1String("measurement")                                      ? Glyph::ruler
                           : (type == QLatin1String("web_url") || type == QLatin1String("user_rate")) ? Glyph::openInNew
                           : type == QLatin1String("assessment_image")                               ? Glyph::image
                                                                                                     : Glyph::document;
    // Chips are capped at 220 wide so that one long label does not take the whole line.
    RowPiece chip = b.pill(label, rowFont(11), tappable ? b.scheme().primary : withAlpha(b.scheme().onSurface, 0.6),
                           QColor(), QColor(), glyph, 220);
    chip.underline = tappable;
    chip.tooltip = tooltipForLineItemCitation(c, label);
    chip.accessibleName = QStringLiteral("Line item citation: ") + label;
    if (tappable) chip.accessibleHint = QStringLiteral("Opens the cited source");
    chip.action = tappable ? RowAction::citation : RowAction::none;
    // The position in the inputs' citation list, which activateRowPiece uses to find the citation
    // again. The inputs given to it must therefore be the ones the row was laid out from.
    chip.index = i;
    chip.name = keyForLineItemCitation(c);
    chips << chip;
  }
  const int hidden = static_cast<int>(in.citations.size()) - visible;
  if (hidden > 0) {
    RowPiece more = b.text(QStringLiteral("+") + QString::number(hidden) + QStringLiteral(" more"), rowFont(11, QFont::DemiBold),
                           b.scheme().primary);
    more.tooltip = QStringLiteral("Show all source citations");
    // Without a callback for the full list the count still shows, but pressing it has no action of
    // its own.
    more.action = in.hasShowAllCitations ? RowAction::showAllCitations : RowAction::none;
    more.accessibleName = QString::number(hidden) + QStringLiteral(" more line item citations");
    if (in.hasShowAllCitations) more.accessibleHint = QStringLiteral("Shows all cited sources");
    more.name = QStringLiteral("citations_more");
    chips << more;
  }
  return chips;
}

RowPiece menuButton(RowPieces& b) {
  return b.icon(Glyph::more, 18, withAlpha(b.scheme().onSurface, 0.7), RowAction::menu, QString(), QStringLiteral("menu"));
}

// Two general fields have a special meaning for this kind: `filled` says the handle is active and
// `checked` says it is the compact form. paintLineItemRow reads them that way.
RowPiece gripPiece(const RowInputs& in, bool compact) {
  RowPiece p;
  p.kind = Kind::grip;
  p.filled = in.handleActive;
  p.checked = compact;
  p.rect = compact ? QRectF(0, 0, 28, 28) : QRectF(0, 0, kDragHandleColumn, kDragHandleColumn);
  p.glyph = Glyph::drag;
  p.font = iconFont(18);
  p.preparedGlyph = preparedRowText(QString(QChar(p.glyph)), p.font);
  p.action = RowAction::dragHandle;
  p.tooltip = QStringLiteral("Drag to edges to reorder, or center to make a child");
  p.name = QStringLiteral("drag_handle");
  return p;
}

// `from` lets a caller leave out pieces at the start of the list. An empty range gives 0.
double bottomOf(const QList<RowPiece>& pieces, qsizetype from = 0) {
  double bottom = 0;
  for (qsizetype i = from; i < pieces.size(); ++i) bottom = std::max(bottom, pieces[i].rect.bottom());
  return bottom;
}

// ---- card ----

void layoutCardUnified(RowPieces& b, const RowInputs& in, RowLayout& out, double left, double top, double width) {
  // Builds the pieces shared by both widths first, then places them: the narrow form stacks name,
  // wrap and button, the wide form fills one line from the right and gives the name what remains.
  // out.wide must be set before the call.
  const brenk::LineItem& item = *in.item;
  const auto& s = b.scheme();
  // An item without a cost is shown as costing 0.
  const double cost = item.cost().value_or(0.0);
  const auto type = brenk::lineItemTypeFromString(item.lineItemType);
  const QString name = displayName(item);
  QList<RowPiece> lead = pieceLine();
  if (in.selectionMode) lead << b.checkbox(in.selected || item.isSelected);
  // A status given with the inputs goes before the one stored in the item.
  const auto status = in.processingStatus ? in.processingStatus : item.status;
  if (status && isBusyProcessingStatus(*status)) lead << b.spinner(*status);
  if (in.config.showTypeBadge && item.lineItemType) lead << b.typeBadge(type);
  // The count of sublines appears in the narrow form alone.
  if (!item.childLineItems.isEmpty() && !out.wide) {
    RowPiece parent = b.pill(QString::number(item.childLineItems.size()), rowFont(10, QFont::Bold), s.primary,
                             withAlpha(s.primary, 0.1), QColor(), Glyph::accountTree);
    parent.name = QStringLiteral("parent_indicator");
    lead << parent;
  }
  QList<RowPiece> chips = pieceLine();
  // One of the two values is enough to show both chips; a missing quantity is then shown as 0.
  if (in.config.showQuantityAndRate && (item.quantity || item.unitPrice)) {
    chips << b.chip(formatQuantityWithUnit(rowUnit(item), item.quantity.value_or(0.0)));
    chips.last().name = QStringLiteral("quantity");
    chips << b.chip(rateChipText(item));
    chips.last().name = QStringLiteral("rate");
  }
  // The wide form places its chips only when quantity and rate are shown, so the margin follows
  // that switch there. In the narrow form it depends on its own switch alone.
  if (in.config.showMargin && (!out.wide || in.config.showQuantityAndRate)) {
    chips << b.chip(marginChipText(item.margin.value_or(0.0), in.showMarkup));
    chips.last().name = QStringLiteral("margin");
  }
  std::optional<RowPiece> before;
  if (item.costBeforeMargin && in.showCostBeforeMargin) {
    before = b.muted(beforeMarginText(*item.costBeforeMargin, in.showMarkup));
    before->name = QStringLiteral("before_margin");
  }
  std::optional<RowPiece> confidence;
  if (in.config.showConfidence && item.confidenceScore) confidence = b.confidenceBar(*item.confidenceScore, !out.wide);
  std::optional<RowPiece> dependencies;
  if (!item.dependencyLineItems.isEmpty()) {
    dependencies = b.pill(QString::number(item.dependencyLineItems.size()), rowFont(10, QFont::DemiBold), s.tertiary,
                          withAlpha(s.tertiary, 0.12), QColor(), Glyph::link);
    dependencies->tooltip = QString::number(item.dependencyLineItems.size()) + QStringLiteral(" dependencies");
    dependencies->action = RowAction::toggleDependencies;
    dependencies->name = QStringLiteral("dependencies");
  }
  const bool hasWarning = hasWarningMessage(item);
  const auto approve = approveButton(b, in);

  if (!out.wide) {
    // First row: lead pieces, then the name on up to two lines.
    double x = left;
    QList<RowPiece> first = pieceLine();
    for (RowPiece& p : lead) {
      p.rect.moveTo(x, top + 2);
      x += p.rect.width() + 6;
      first << std::move(p);
    }
    // The name gets the rest of the line after the lead pieces, but at least 40, so that it does
    // not vanish behind many badges.
    RowPiece title = b.text(name, rowFont(14, QFont::DemiBold), s.onSurface, std::max(40.0, left + width - x), 2);
    title.rect.moveTo(x, top + 2);
    title.name = QStringLiteral("name");
    first << title;
    out.pieces.append(std::move(first));
    double y = bottomOf(out.pieces) + 6;
    // Second row: the wrap of money and states, then the handle and the menu at the end.
    QList<RowPiece> tail = pieceLine();
    if (in.handle == RowInputs::Handle::compact) tail << gripPiece(in, true);
    tail << menuButton(b);
    // The room kept free at the right so that the wrap does not run under the tail. The menu takes
    // 26 + 4 = 30, and with a compact handle of 28 + 4 it is 62, which leaves 238 of a width of
    // 300.
    double tailWidth = 0;
    for (const auto& p : tail) tailWidth += p.rect.width() + 4;
    QList<RowPiece> wrap = pieceLine();
    wrap << b.costText(cost, 14, QFont::Bold, s.primary);
    wrap.last().name = QStringLiteral("cost");
    if (hasWarning) wrap << b.warningTag(*item.warningMessage);
    wrap << chips;
    if (before) wrap << *before;
    if (confidence) wrap << *confidence;
    if (dependencies) wrap << *dependencies;
    if (auto modified = b.modifiedBy(item)) wrap << *modified;
    const double used = flowRowPieces(wrap, left, y, width - tailWidth, 6, 4);
    out.pieces.append(std::move(wrap));
    // The tail is centred on the top of the wrap, not on the whole of it: a wrap 60 high puts the
    // centre 14 below y, as the height counts for 28 at most.
    lineRight(out.pieces, std::move(tail), left + width, y + std::min(used, 28.0) / 2, 4);
    y = bottomOf(out.pieces);
    if (approve) {
      RowPiece button = *approve;
      // In the narrow form the button gets a line of its own over the full width, 8 below the
      // lowest piece.
      button.rect = QRectF(left, y + 8, width, 44);
      out.pieces << button;
    }
    return;
  }

  // Wide: one row. Right side first, so the name column takes what is left.
  const double midY = top + 22;
  QList<RowPiece> right = pieceLine();
  if (in.config.showQuantityAndRate) right << chips;
  if (confidence) right << *confidence;
  if (in.config.showTaxPricing && in.taxRate) {
    RowPiece caption = b.muted(QStringLiteral("Total (ex ") + in.taxName + QLatin1Char(')'), 9);
    // Caps the caption so that a long tax name does not widen the column; the text is elided when
    // painted.
    caption.rect.setWidth(std::min(caption.rect.width(), 120.0));
    RowPiece price = b.costText(cost, 14, QFont::Bold, s.primary);
    price.name = QStringLiteral("cost");
    // The rate is a fraction: a cost of 100 at 0.1 is shown as 110.
    RowPiece inclusive = b.muted(QStringLiteral("inc ") + in.taxName + QStringLiteral(" $") + formatCost(cost * (1 + *in.taxRate)), 9);
    inclusive.name = QStringLiteral("cost_inclusive");
    // The column is as wide as its widest line. The holder built from it goes through lineRight
    // like any other piece, and its three lines are moved into it afterwards.
    const double columnWidth = std::max({caption.rect.width(), price.rect.width(), inclusive.rect.width()});
    RowPiece block;  // an empty holder for the column's place
    block.rect = QRectF(0, 0, columnWidth, caption.rect.height() + price.rect.height() + inclusive.rect.height());
    block.name = QStringLiteral("tax_pricing");
    block.kind = Kind::text;
    right << block;
    // Children of the block are placed after the row is known (below).
    out.pieces << caption << price << inclusive;
  } else {
    RowPiece price = b.costText(cost, 14, QFont::Bold, s.primary);
    price.name = QStringLiteral("cost");
    right << price;
  }
  if (before) right << *before;
  if (dependencies) right << *dependencies;
  if (in.handle == RowInputs::Handle::compact) right << gripPiece(in, true);
  right << actionIcons(b, in, true);
  if (approve) right << *approve;
  // Marks the end of what is placed so far. With tax pricing, caption, price and inclusive are the
  // three pieces just before this index, and the loop below relies on that, so nothing may be
  // appended in between.
  const qsizetype blockChildren = out.pieces.size();
  double rightEdge = lineRight(out.pieces, std::move(right), left + width, midY, 8);
  // Fix up the tax pricing column inside its holder.
  for (qsizetype i = blockChildren; i < out.pieces.size(); ++i) {
    if (out.pieces[i].name != QLatin1String("tax_pricing")) continue;
    // Copied, since the piece is removed from the list further down.
    const QRectF holder = out.pieces[i].rect;
    double y = holder.top();
    for (qsizetype k = blockChildren - 3; k < blockChildren; ++k) {
      RowPiece& child = out.pieces[k];
      // Lines are stacked from the top of the holder and share its right edge.
      child.rect.moveTo(holder.right() - child.rect.width(), y);
      y += child.rect.height();
    }
    // The holder was there to reserve room and goes away once its lines are placed. The loop must
    // stop here because the removal shifts the pieces after it.
    out.pieces.removeAt(i);
    break;
  }
  double x = left;
  for (RowPiece& p : lead) {
    p.rect.moveTo(x, midY - p.rect.height() / 2);
    x += p.rect.width() + 8;
    out.pieces << std::move(p);
  }
  // rightEdge is already a gap left of the right-hand pieces, and 8 more is kept free. With
  // rightEdge 400 and x 60 the column is 332 wide; it is not made narrower than 60.
  const double columnWidth = std::max(60.0, rightEdge - 8 - x);
  double y = top;
  RowPiece uid = b.uidRow(item.id, columnWidth);
  QList<RowPiece> uidLine = pieceLine();
  // Put in as a copy: the line is moved away below, while the height of `uid` is still needed for
  // the next step.
  uidLine << uid;
  if (auto modified = b.modifiedBy(item)) uidLine << *modified;
  y += 2;
  lineLeft(out.pieces, std::move(uidLine), x, y + uid.rect.height() / 2, 8);
  y += uid.rect.height() + 2;
  // Keeps 80 free for the warning tag: a column of 300 leaves the name 220.
  RowPiece title = b.text(name, rowFont(14, QFont::DemiBold), s.onSurface, columnWidth - (hasWarning ? 80 : 0));
  title.name = QStringLiteral("name");
  QList<RowPiece> nameLine = pieceLine();
  nameLine << title;
  if (hasWarning) nameLine << b.warningTag(*item.warningMessage);
  lineLeft(out.pieces, std::move(nameLine), x, y + title.rect.height() / 2, 8);
  y += title.rect.height();
  if (item.name && !item.name->isEmpty() && item.description && !item.description->trimmed().isEmpty()) {
    // simplified turns line breaks and runs of spaces into single spaces, so the text wraps by
    // width and not by its own breaks.
    RowPiece description = b.text(item.description->simplified(), rowFont(12), withAlpha(s.onSurface, 0.75), columnWidth, 2);
    description.rect.moveTo(x, y + 4);
    description.name = QStringLiteral("description");
    out.pieces << description;
  }
}

// Stacks uid, a head line with the name between badges and cost, the description, and at the
// bottom the info texts beside the buttons. It has one form for any width; the caller clears
// out.wide before calling it.
void layoutCardClassic(RowPieces& b, const RowInputs& in, RowLayout& out, double left, double top, double width) {
  const brenk::LineItem& item = *in.item;
  const auto& s = b.scheme();
  RowPiece uid = b.uidRow(item.id, width);
  QList<RowPiece> uidLine = pieceLine();
  uidLine << uid;
  if (auto modified = b.modifiedBy(item)) uidLine << *modified;
  lineLeft(out.pieces, std::move(uidLine), left, top + uid.rect.height() / 2, 8);
  double y = top + uid.rect.height() + 4;
  QList<RowPiece> head = pieceLine();
  // The branch line is drawn for a child below the top level; it takes a fixed square at the start
  // of the head.
  if (in.config.isChild && in.config.depth > 0) {
    RowPiece connector;
    connector.kind = Kind::connector;
    connector.rect = QRectF(0, 0, 24, 24);
    connector.foreground = b.theme().dividerColor;
    head << connector;
  }
  if (in.config.showLocation && item.location && !item.location->isEmpty()) {
    // The accent of the preference colours the location when one is set, the theme's primary
    // colour otherwise.
    const QColor accent = in.preferenceAccent.isValid() ? in.preferenceAccent : s.primary;
    head << b.pill(*item.location, rowFont(10, QFont::DemiBold), accent, withAlpha(accent, 0.15), QColor());
    head.last().name = QStringLiteral("location");
  }
  if (!item.childLineItems.isEmpty()) {
    head << b.pill(QString::number(item.childLineItems.size()), rowFont(10, QFont::Bold), s.primary, withAlpha(s.primary, 0.1),
                   QColor(), Glyph::accountTree);
    head.last().name = QStringLiteral("parent_indicator");
  }
  const auto status = in.processingStatus ? in.processingStatus : item.status;
  if (status && isBusyProcessingStatus(*status)) head << b.spinner(*status);
  QList<RowPiece> tail = pieceLine();
  if (hasWarningMessage(item)) tail << b.warningTag(*item.warningMessage);
  if (!item.dependencyLineItems.isEmpty()) {
    RowPiece dependencies = b.pill(QString::number(item.dependencyLineItems.size()), rowFont(10, QFont::DemiBold), s.tertiary,
                                   withAlpha(s.tertiary, 0.12), QColor(), Glyph::link);
    dependencies.tooltip = QString::number(item.dependencyLineItems.size()) + QStringLiteral(" dependencies");
    dependencies.action = RowAction::toggleDependencies;
    dependencies.name = QStringLiteral("dependencies");
    tail << dependencies;
  }
  RowPiece costBadge = b.costText(item.cost().value_or(0.0), 12, QFont::DemiBold, s.primary);
  costBadge.kind = Kind::costText;
  costBadge.background = withAlpha(s.primary, 0.1);
  // Room for the badge's padding: 6 at both sides, 2 above and below. The painting code takes the
  // same amounts off again when a background is set, so the text keeps its full width.
  costBadge.rect.adjust(0, 0, 12, 4);
  costBadge.name = QStringLiteral("cost");
  tail << costBadge;
  const double mid = y + 12;
  double x = lineLeft(out.pieces, std::move(head), left, mid, 6);
  const double rightEdge = lineRight(out.pieces, std::move(tail), left + width, mid, 8);
  // Both edges already contain their gap, so the name fills exactly what lies between head and
  // tail, with 40 as the least.
  RowPiece title = b.text(item.name.value_or(QStringLiteral("Unnamed")), rowFont(13, QFont::DemiBold), s.onSurface,
                          std::max(40.0, rightEdge - x), 2);
  title.rect.moveTo(x, y + 2);
  title.name = QStringLiteral("name");
  out.pieces << title;
  y = bottomOf(out.pieces);
  if (in.config.showDescription && item.description && !item.description->trimmed().isEmpty()) {
    RowPiece description = b.text(item.description->simplified(), rowFont(12), withAlpha(s.onSurface, 0.75), width, 3);
    description.rect.moveTo(left, y + 6);
    description.name = QStringLiteral("description");
    out.pieces << description;
    y = description.rect.bottom();
  }
  QList<RowPiece> chips = pieceLine();
  // Appends to `chips` itself, so the order of the calls below is the order on screen.
  const auto info = [&](const QString& label, const QString& value, const QString& name) {
    RowPiece chip = b.text(label + QStringLiteral(": ") + value, rowFont(11, QFont::Medium), s.onSurface);
    chip.name = name;
    chips << chip;
  };
  if (in.config.showMargin) {
    info(QStringLiteral("Margin"), formatRatePercentage(item.margin), QStringLiteral("chip_margin"));
    const double m = item.margin.value_or(0.0);
    // Markup follows from margin as m / (1 - m): a margin of 0.2 gives 0.2 / 0.8 = 0.25. From a
    // margin of 1 on, the divisor is zero or negative, and the text is left out.
    if (1 - m > 0) info(QStringLiteral("Markup"), formatRatePercentage(m / (1 - m)), QStringLiteral("chip_markup"));
  }
  if (in.config.showQuantityChip) {
    info(QStringLiteral("Qty"), item.quantity ? formatQuantityWithUnit(item.unit, *item.quantity) : QStringLiteral("0"),
         QStringLiteral("chip_quantity"));
  }
  if (in.config.showTypeChip) info(QStringLiteral("Type"), typeLabel(item.lineItemType), QStringLiteral("chip_type"));
  // The quantity text already carries the unit, so the unit stands alone only when that text is
  // switched off or there is no quantity.
  if (in.config.showUnitChip && (!in.config.showQuantityChip || !item.quantity)) {
    info(QStringLiteral("Unit"), item.unit.value_or(QStringLiteral("N/A")), QStringLiteral("chip_unit"));
  }
  QList<RowPiece> buttons = pieceLine();
  const QColor c = withAlpha(s.onSurface, 0.7);
  if (in.hasEdit && in.config.showEdit) buttons << b.icon(Glyph::edit, 18, c, RowAction::edit, QStringLiteral("Edit line item"), QStringLiteral("edit"));
  // The details button appears here only when the item has a cost explanation, unlike in the wide
  // unified card.
  if (item.costExplanation && !item.costExplanation->isEmpty()) {
    buttons << b.icon(Glyph::receipt, 18, c, RowAction::details, QStringLiteral("Cost explanation"), QStringLiteral("details"));
  }
  if (in.hasDelete && in.config.showDelete) {
    buttons << b.icon(Glyph::remove, 18, s.error, RowAction::remove, QStringLiteral("Delete item"), QStringLiteral("delete"));
  }
  y += 8;
  double buttonsWidth = 0;
  // Reserved before the texts flow, so that they wrap ahead of the buttons instead of running
  // under them.
  for (const auto& p : buttons) buttonsWidth += p.rect.width() + 2;
  const double used = flowRowPieces(chips, left, y, width - buttonsWidth, 12, 6);
  out.pieces.append(std::move(chips));
  // The buttons are 18 + 8 = 26 high. Taking at least that as the line height keeps them below y
  // when there are no texts, with their centre at y + 13.
  lineRight(out.pieces, std::move(buttons), left + width, y + std::max(used, 26.0) / 2, 2);
}

// ---- group header ----

void layoutGroupHeader(RowPieces& b, const RowInputs& in, RowLayout& out, double left, double top, double width, int depth) {
  // Like the unified card, it builds the shared pieces first and then places them in a narrow or a
  // wide form. `depth` picks the colour of the chevron, the cost and the count of children.
  const brenk::LineItem& group = *in.item;
  const auto& s = b.scheme();
  const QColor depthColor = lineItemDepthAccent(depth, b.theme());
  const double cost = group.cost().value_or(0.0);
  const bool leavesOnly = groupHasLeavesOnly(group);
  const auto breakdown = groupCostBreakdown(group);
  // Quantity is shown only for a group that holds leaves alone and has a quantity above 0; the
  // rate has the same condition on leaves.
  const bool quantityVisible = leavesOnly && group.quantity.value_or(0.0) > 0;
  QList<RowPiece> lead = pieceLine();
  if (in.selectionMode) lead << b.checkbox(in.selected);
  // Has the same action as the body of the row, so pressing the arrow and pressing the row do the
  // same. Its inset is 0, which makes it 18 wide.
  RowPiece chevron = b.icon(in.expanded ? Glyph::expanded : Glyph::chevron, 18, depthColor, RowAction::tap, QString(),
                            QStringLiteral("chevron"), 0);
  lead << chevron;
  QList<RowPiece> chips = pieceLine();
  if (quantityVisible) {
    chips << b.chip(formatQuantityWithUnit(rowUnit(group), *group.quantity));
    chips.last().name = QStringLiteral("quantity");
  }
  if (leavesOnly && group.unitPrice) {
    chips << b.chip(rateChipText(group));
    chips.last().name = QStringLiteral("rate");
  }
  if (group.margin) {
    chips << b.chip(marginChipText(*group.margin, in.showMarkup));
    chips.last().name = QStringLiteral("margin");
  }
  RowPiece price = b.costText(cost, 14, QFont::Bold, depthColor);
  price.name = QStringLiteral("cost");
  std::optional<RowPiece> inclusive;
  if (in.taxRate) {
    inclusive = b.muted(QStringLiteral("inc ") + in.taxName + QStringLiteral(" $") + formatCost(cost * (1 + *in.taxRate)), 11);
    inclusive->name = QStringLiteral("cost_inclusive");
  }
  std::optional<RowPiece> before;
  if (in.showCostBeforeMargin && group.costBeforeMargin) {
    before = b.muted(beforeMarginText(*group.costBeforeMargin, in.showMarkup));
    before->name = QStringLiteral("before_margin");
  }
  const auto approve = approveButton(b, in);
  const QString name = group.name.value_or(QStringLiteral("Group"));

  if (!out.wide) {
    double x = lineLeft(out.pieces, std::move(lead), left, top + 11, 8);
    RowPiece title = b.text(name, rowFont(14, QFont::Bold), s.onSurface, std::max(40.0, left + width - x), 2);
    title.rect.moveTo(x, top + 1);
    title.name = QStringLiteral("name");
    out.pieces << title;
    double y = bottomOf(out.pieces) + 4;
    // Lines below the name start under it: 18 for the chevron and the gap of 8. A checkbox before
    // the chevron does not move them further.
    const double inner = left + 26;
    QList<RowPiece> tail = pieceLine();
    if (in.handle == RowInputs::Handle::compact) tail << gripPiece(in, true);
    tail << menuButton(b);
    double tailWidth = 0;
    for (const auto& p : tail) tailWidth += p.rect.width() + 4;
    QList<RowPiece> wrap = pieceLine();
  wrap << price;
    if (inclusive) wrap << *inclusive;
    if (hasWarningMessage(group)) wrap << b.warningTag(*group.warningMessage);
    wrap << chips;
    if (before) wrap << *before;
    if (group.location && !group.location->isEmpty()) {
      wrap << b.pill(*group.location, rowFont(10, QFont::DemiBold), s.primary, withAlpha(s.primary, 0.15), QColor());
      wrap.last().name = QStringLiteral("location");
    }
    if (group.confidenceScore) wrap << b.confidenceBar(*group.confidenceScore, true);
    if (leavesOnly) {
      for (const auto& [label, sum] : breakdown) {
        wrap << b.muted(label + QStringLiteral(" $") + formatCost(sum));
        wrap.last().name = QStringLiteral("breakdown");
      }
    }
    // The indent and the tail both come off the width, so the wrap ends where the handle and the
    // menu begin.
    const double used = flowRowPieces(wrap, inner, y, left + width - inner - tailWidth, 6, 4);
    out.pieces.append(std::move(wrap));
    lineRight(out.pieces, std::move(tail), left + width, y + std::min(used, 28.0) / 2, 4);
    if (approve) {
      RowPiece button = *approve;
      // Wrap and tail must be in the list by now, as the button goes below the lower of the two.
      button.rect = QRectF(inner, bottomOf(out.pieces) + 8, left + width - inner, 44);
      out.pieces << button;
    }
    return;
  }

  const double midY = top + 20;
  QList<RowPiece> right = pieceLine();
  right << chips;
  if (leavesOnly) {
    for (const auto& [label, sum] : breakdown) {
      // Sums of zero or less take no room on the single wide line; the narrow wrap lists them too.
      if (sum <= 0) continue;
      right << b.muted(label + QStringLiteral(" $") + formatCost(sum));
      right.last().name = QStringLiteral("breakdown");
    }
  }
  // The cost column: cost, the tax-inclusive figure and the before-margin text, right-aligned.
  QList<RowPiece> column = pieceLine();
  column << price;
  if (inclusive) column << *inclusive;
  if (before) column << *before;
  double columnWidth = 0, columnHeight = 0;
  for (const auto& p : column) {
    columnWidth = std::max(columnWidth, p.rect.width());
    columnHeight += p.rect.height();
  }
  // Stands for the whole cost column while the right side is placed, so that the stacked lines
  // count as one piece as wide as the widest of them.
  RowPiece holder;
  holder.rect = QRectF(0, 0, columnWidth, columnHeight);
  holder.name = QStringLiteral("cost_column");
  right << holder;
  if (in.handle == RowInputs::Handle::compact) right << gripPiece(in, true);
  right << actionIcons(b, in, false);
  if (approve) right << *approve;
  // The search starts at the pieces lineRight is about to add, as the holder can be nowhere else.
  const qsizetype from = out.pieces.size();
  const double rightEdge = lineRight(out.pieces, std::move(right), left + width, midY, 8);
  for (qsizetype i = from; i < out.pieces.size(); ++i) {
    if (out.pieces[i].name != QLatin1String("cost_column")) continue;
    const QRectF box = out.pieces[i].rect;
    // The place was copied out first, since removing the holder ends its life. The column's lines
    // go to the end of the list, and the loop stops before its index is used again.
    out.pieces.removeAt(i);
    double y = box.top();
    for (RowPiece& p : column) {
      p.rect.moveTo(box.right() - p.rect.width(), y);
      y += p.rect.height();
      out.pieces << std::move(p);
    }
    break;
  }
  double x = lineLeft(out.pieces, std::move(lead), left, midY, 8);
  // 16 is kept free on top of the gap already in rightEdge, and the name column has at least 60.
  const double nameWidth = std::max(60.0, rightEdge - 16 - x);
  QList<RowPiece> nameLine = pieceLine();
  RowPiece title = b.text(name, rowFont(14, QFont::Bold), s.onSurface, nameWidth - 120);
  title.name = QStringLiteral("name");
  nameLine << title;
  if (!group.childLineItems.isEmpty()) {
    nameLine << b.pill(QString::number(group.childLineItems.size()), rowFont(10, QFont::DemiBold), depthColor,
                       withAlpha(depthColor, 0.12), QColor());
    nameLine.last().name = QStringLiteral("child_count");
  }
  if (hasWarningMessage(group)) nameLine << b.warningTag(*group.warningMessage);
  lineLeft(out.pieces, std::move(nameLine), x, top + title.rect.height() / 2 + 2, 8);
  RowPiece uid = b.uidRow(group.id, nameWidth);
  QList<RowPiece> uidLine = pieceLine();
  uidLine << uid;
  if (auto modified = b.modifiedBy(group)) uidLine << *modified;
  lineLeft(out.pieces, std::move(uidLine), x, top + title.rect.height() + 4 + uid.rect.height() / 2, 8);
}

// A pill as filling its outline and stroking it with a 0.5-pixel line paint it.
void paintRowPillOutline(QPainter& p, const QRectF& r, const QColor& fill, const QColor& border) {
  // A corner radius of half the height makes the ends half circles.
  QPainterPath path;
  path.addRoundedRect(r, r.height() / 2, r.height() / 2);
  if (fill.isValid()) p.fillPath(path, fill);
  if (border.isValid()) {
    p.setPen(QPen(border, 0.5));
    p.drawPath(path);
  }
}

// A pill at its place within a pixel: the picture of one looks the same wherever on the pixel
// grid it is copied to with the same fractions.
struct RowPillKey {
  // The size and the fractions of the place decide how the edge pixels are blended, so pills that
  // differ in them need separate pictures. Whole pixel offsets are left out, as they change
  // nothing in the picture.
  double width = 0;
  double height = 0;
  double fractionX = 0;
  double fractionY = 0;
  QRgb fill = 0;
  QRgb border = 0;
  bool filled = false;
  bool operator==(const RowPillKey&) const = default;
};

size_t qHash(const RowPillKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.width, k.height, k.fractionX, k.fractionY, k.fill, k.border, k.filled);
}

// A pill filled with `fill` and outlined with `border` (each when valid). A pill painted on pixels
// is copied from a picture of the same pill made once: filling and stroking a rounded outline
// costs far more than the copy, and rows repeat their badges and chips at the same places.
void paintRowPill(QPainter& p, const QRectF& r, const QColor& fill, const QColor& border) {
  const QTransform device = p.deviceTransform();
  // A copied picture matches direct painting only under these conditions: a pixel device, at most
  // a shift, full opacity, plain blending and smooth edges. The brush must be empty because
  // drawPath would fill the outline with it. The size limits keep one picture well below the size
  // of the cache.
  const bool pictured = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster &&
                        device.type() <= QTransform::TxTranslate && p.opacity() == 1.0 &&
                        p.compositionMode() == QPainter::CompositionMode_SourceOver && p.brush().style() == Qt::NoBrush &&
                        p.testRenderHint(QPainter::Antialiasing) && r.width() > 0 && r.height() > 0 && r.width() < 2000 &&
                        r.height() < 200;
  if (!pictured) {
    paintRowPillOutline(p, r, fill, border);
    return;
  }
  const QPointF at = device.map(r.topLeft());
  // One pixel up and left of the pill, matching the margin in the picture. A pill at 10.3 has its
  // picture placed at 9 and starts 1.3 inside it, which is 10.3 again.
  const QPoint whole(static_cast<int>(std::floor(at.x())) - 1, static_cast<int>(std::floor(at.y())) - 1);
  const RowPillKey key{r.width(), r.height(), at.x() - std::floor(at.x()), at.y() - std::floor(at.y()),
                       fill.isValid() ? fill.rgba() : 0u, border.rgba(), fill.isValid()};
  // Costs are in pixels: at most 4 MiB of pictures, some hundreds of pills.
  thread_local QCache<RowPillKey, QImage> pictures(1024 * 1024);
  const QImage* picture = pictures.object(key);
  if (!picture) {
    // The 2 is a margin of one pixel at both sides for the outline and the smoothed edge. Width 67
    // at fraction 0.3 needs 68 pixels and gets 70.
    auto made = std::make_unique<QImage>(static_cast<int>(std::ceil(key.fractionX + r.width())) + 2,
                                         static_cast<int>(std::ceil(key.fractionY + r.height())) + 2,
                                         QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before painting.
    made->fill(Qt::transparent);
    {
      // The inner block ends this painter before the image is handed on and drawn.
      QPainter painter(made.get());
      painter.setRenderHint(QPainter::Antialiasing);
      paintRowPillOutline(painter, QRectF(1 + key.fractionX, 1 + key.fractionY, r.width(), r.height()), fill, border);
    }
    picture = made.get();
    const qsizetype cost = made->width() * made->height();
    // QCache deletes at once an object that costs more than its limit, which would leave `picture`
    // dangling. The size limits above prevent it: at most 2003 by 203 pixels, 406609 of the
    // 1048576 allowed.
    pictures.insert(key, made.release(), cost);
  }
  p.save();
  p.resetTransform();
  // What stays is the device's own offset (a widget's place in its window), on whole pixels.
  const QTransform base = p.deviceTransform();
  // The place is in device pixels, so the remaining offset is taken off: device x 109 with an
  // offset of 100 is drawn at 9.
  p.drawImage(QPointF(whole.x() - base.dx(), whole.y() - base.dy()), *picture);
  p.restore();
  if (border.isValid()) p.setPen(QPen(border, 0.5));  // as stroking the outline leaves it
}

// The piece's glyph in `font`, centred in `rect` where drawText with Qt::AlignCenter puts it.
void paintRowGlyph(QPainter& p, const RowPiece& piece, const QFont& font, const QRectF& rect) {
  // The pen is the caller's to set. `font` has to be the one the glyph was prepared with, since
  // the centring uses the prepared width.
  p.setFont(font);
  if (!piece.preparedGlyph) {
    p.drawText(rect, Qt::AlignCenter, QString(QChar(piece.glyph)));
    return;
  }
  const QFontMetricsF fm(font);
  p.drawStaticText(QPointF(rect.left() + (rect.width() - piece.preparedGlyph->width) / 2, rect.top() + (rect.height() - fm.height()) / 2),
                   piece.preparedGlyph->glyphs);
}

void paintRowText(QPainter& p, const RowPiece& piece, const QRectF& rect) {
  p.setFont(piece.font);
  p.setPen(piece.foreground);
  // A text no wider than its place is drawn whole: cutting it to the width would give it back as it is.
  if (piece.textWidth >= 0 && piece.textWidth <= rect.width()) {
    if (!piece.prepared) {
      p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, piece.text);
    } else {
      // Where drawText would put the text aligned left and centred vertically.
      const QFontMetricsF fm(piece.font);
      p.drawStaticText(QPointF(rect.left(), rect.top() + (rect.height() - fm.height()) / 2), piece.prepared->glyphs);
    }
    return;
  }
  const QFontMetricsF fm(piece.font);
  // One line, or a text that fits to within a pixel after all, is drawn in one go and elided if
  // needed.
  if (piece.maxLines <= 1 || fm.horizontalAdvance(piece.text) <= rect.width() + 1) {
    p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(piece.text, Qt::ElideRight, rect.width()));
    return;
  }
  QTextLayout layout(piece.text, piece.font);
  layout.beginLayout();
  double y = rect.top();
  for (int n = 0; n < piece.maxLines; ++n) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(rect.width());
    const bool last = n == piece.maxLines - 1;
    // The last line takes the whole rest of the text, so that elidedText can end it with an
    // ellipsis. A text that would need four lines with two allowed shows its first line and then
    // everything else, cut to the width.
    const QString text = piece.text.mid(line.textStart(), last ? -1 : line.textLength());
    p.drawText(QRectF(rect.left(), y, rect.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               last ? fm.elidedText(text.simplified(), Qt::ElideRight, rect.width()) : text.trimmed());
    y += fm.height();
  }
  layout.endLayout();
}

}  // namespace

// Goes from the last piece to the first, so pieces win over the body, which stands first and
// covers the frame. Pieces with an action are tried before those with just a tooltip. The pointer
// refers into `pieces` and lasts as long as that list is unchanged.
const RowPiece* RowLayout::pieceAt(const QPointF& point) const {
  for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
    if (it->action != RowAction::none && it->rect.contains(point)) return &*it;
  }
  for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
    if (!it->tooltip.isEmpty() && it->rect.contains(point)) return &*it;
  }
  return nullptr;
}

// Names need not be unique: several breakdown texts share one, and the first in the list is
// returned. That order is the one of placing, which for pieces set from the right is last to
// first.
const RowPiece* RowLayout::pieceNamed(const QString& name) const {
  for (const RowPiece& piece : pieces) {
    if (piece.name == name) return &piece;
  }
  return nullptr;
}

RowLayout layoutLineItemRow(const RowInputs& in, int width, const brenk::ThemeData& theme) {
  RowLayout out;
  // Without an item the layout stays empty: no body, no pieces, nothing to press.
  if (!in.item) return out;
  out.pieces.reserve(24);  // as many as most rows have
  // The first place is taken now because the order matters: later pieces are painted over the body
  // and found before it.
  out.pieces.emplaceBack();  // the body, set when the row's frame is known
  RowPieces b(theme);
  const auto& s = theme.colorScheme;
  double left = 0;
  if (in.handle == RowInputs::Handle::column) {
    RowPiece grip = gripPiece(in, false);
    grip.rect.moveTo(0, 14 - 3);
    out.pieces << std::move(grip);
    left = kDragHandleColumn;
  }
  const int depth = in.config.depth;
  // A negative depth gives no indent.
  const double indent = depth > 0 ? kHierarchyIndentPerLevel * depth : 0;
  const double frameLeft = left + indent;
  const double frameWidth = std::max(120.0, width - frameLeft);
  // Measured without the handle column but with the indent still in, so rows of different depth in
  // one list switch between narrow and wide at the same width.
  out.wide = (width - left) > kWideRowThreshold;
  const double insetX = 12, insetY = in.isGroup ? 10 : 12;
  const double contentLeft = frameLeft + insetX, contentTop = insetY, contentWidth = frameWidth - 2 * insetX;
  if (in.isGroup) {
    layoutGroupHeader(b, in, out, contentLeft, contentTop, contentWidth, depth);
  } else if (in.config.usesUnifiedLayout()) {
    layoutCardUnified(b, in, out, contentLeft, contentTop, contentWidth);
  } else {
    // The classic card has a single form, so the wide flag set above is taken back before it is
    // laid out.
    out.classic = true;
    out.wide = false;
    layoutCardClassic(b, in, out, contentLeft, contentTop, contentWidth);
  }
  // Leaves out the body, which has no size yet, and the column handle at index 1, so that the
  // handle does not stretch a low row.
  double bottom = bottomOf(out.pieces, in.handle == RowInputs::Handle::column ? 2 : 1);
  if (!in.citations.isEmpty()) {
    QList<RowPiece> chips = citationChips(b, in);
    // Lines the chips up with the text above: 26 for a group's chevron and gap, 28 for a checkbox.
    // A wide group in selection mode gives 54, a narrow one 26, a card 28 or 0.
    const double chipLeft = contentLeft + (in.isGroup ? 26 + (out.wide && in.selectionMode ? 28 : 0) : (in.selectionMode ? 28 : 0));
    flowRowPieces(chips, chipLeft, bottom + 6, contentLeft + contentWidth - chipLeft, 12, 2);
    out.pieces.append(std::move(chips));
    bottom = bottomOf(out.pieces);
  }
  // Rounded up so that the frame and the row height are whole pixels: a card whose content ends at
  // 60.4 gets 60.4 + 12, so 73, and a row height of 79.
  out.frame = QRectF(frameLeft, 0, frameWidth, std::ceil(bottom + insetY));
  out.height = static_cast<int>(out.frame.height()) + 6;  // rows stand 6 apart
  const auto decorations = brenk::dec(theme);
  if (in.highlighted) {
    // The colour given with the highlight goes first, then the preference's accent, then the
    // primary colour.
    const QColor accent = in.highlightColor ? *in.highlightColor
                                            : (in.preferenceAccent.isValid() ? in.preferenceAccent : s.primary);
    out.frameDecoration = decorations.accentedCard(accent, 2);
  } else {
    out.frameDecoration = decorations.tintedSurface(lineItemDepthAccent(depth, theme), 0.25, 0.08,
                                                    brenk::BorderRadius::circular(8));
  }
  // Comes after both branches, so a dependency row keeps this tint even when it is highlighted.
  if (in.dependencyRow) out.frameDecoration.color = withAlpha(s.tertiary, 0.06);
  // The body of the card is its tap target.
  RowPiece body;
  body.rect = out.frame;
  body.action = RowAction::tap;
  body.name = QStringLiteral("body");
  // Fills the place reserved at the start. Inserting the body now would shift the pieces, and
  // appending it would make it win over them on a press.
  out.pieces[0] = std::move(body);
  return out;
}

void paintLineItemRow(QPainter& p, const RowLayout& layout, const brenk::ThemeData& theme) {
  const auto& s = theme.colorScheme;
  // The frame goes first, as the pieces are painted on top of it in list order.
  brenk::paintDecoration(p, layout.frame, layout.frameDecoration);
  for (const RowPiece& piece : layout.pieces) {
    const QRectF r = piece.rect;
    switch (piece.kind) {
      case Kind::text:
        if (!piece.text.isEmpty()) paintRowText(p, piece, r);
        break;
      case Kind::pill: {
        paintRowPill(p, r, piece.background, piece.border);
        // The padding of 6 at both ends that the pill's width was built with.
        QRectF inner = r.adjusted(6, 0, -6, 0);
        if (piece.glyph) {
          p.setPen(piece.foreground);
          paintRowGlyph(p, piece, pillGlyphFont(piece.font), QRectF(inner.left(), r.top(), piece.font.pixelSize() + 1, r.height()));
          inner.setLeft(inner.left() + piece.font.pixelSize() + 5);
        }
        if (piece.underline) {
          // A copy, since the layout is constant here and may be painted again. Underlining does
          // not change the width of the text, so the measured width still holds.
          RowPiece label = piece;
          label.font.setUnderline(true);
          label.prepared.reset();  // shaped for the font without the line
          paintRowText(p, label, inner);
        } else {
          paintRowText(p, piece, inner);
        }
        break;
      }
      case Kind::icon:
        p.setPen(piece.foreground);
        paintRowGlyph(p, piece, piece.font, r);
        break;
      case Kind::checkbox: {
        const QRectF box(r.left() + 4, r.center().y() - 8, 16, 16);
        // A checked box is outlined and filled in the same colour; an empty one shows only the
        // outline.
        p.setPen(QPen(piece.checked ? piece.foreground : piece.border, 1.5));
        p.setBrush(piece.checked ? piece.foreground : Qt::transparent);
        p.drawRoundedRect(box, 3, 3);
        if (piece.checked) {
          p.setPen(QPen(s.onPrimary, 2));
          p.drawPolyline(QPolygonF{{box.left() + 3.5, box.center().y()}, {box.left() + 7, box.bottom() - 4}, {box.right() - 3, box.top() + 4}});
        }
        // Put back to none because paintRowPill draws the outline with the current brush and uses
        // its pictures only while no brush is set.
        p.setBrush(Qt::NoBrush);
        break;
      }
      case Kind::spinner:
        p.setPen(QPen(piece.foreground, 2, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree: the arc starts at the top and runs 270 degrees
        // clockwise, leaving the upper left quarter open.
        p.drawArc(r.adjusted(1, 1, -1, -1), 90 * 16, -270 * 16);
        break;
      case Kind::confidenceBar: {
        p.setPen(piece.background);
        paintRowGlyph(p, piece, confidenceGlyphFont(), QRectF(r.left(), r.top(), 12, r.height()));
        // Starts after the glyph of 12 and the gap of 4. The label follows 6 after the track, 70
        // from the left, as the piece was measured.
        const QRectF track(r.left() + 16, r.center().y() - 2, 48, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(piece.border);
        p.drawRoundedRect(track, 2, 2);
        p.setBrush(piece.background);
        p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * piece.fraction, 4), 2, 2);
        p.setBrush(Qt::NoBrush);
        paintRowText(p, piece, QRectF(track.right() + 6, r.top(), r.right() - track.right() - 6, r.height()));
        break;
      }
      case Kind::costText: {
        QRectF inner = r;
        // A background marks the cost badge of the classic card, whose rectangle was enlarged by
        // this padding; a plain cost uses its rectangle as it is.
        if (piece.background.isValid()) {
          QPainterPath path;
          path.addRoundedRect(r, 6, 6);
          p.fillPath(path, piece.background);
          inner = r.adjusted(6, 2, -6, -2);
        }
        const QFontMetricsF a(piece.font), b(piece.secondFont);
        p.setPen(piece.foreground);
        p.setFont(piece.font);
        // Both parts share this baseline, so the smaller decimals stand level with the whole part
        // instead of being centred beside it. With an inner height of 20, a font height of 17 and
        // an ascent of 14 it lies 15.5 below the top.
        const double baseline = inner.top() + (inner.height() - a.height()) / 2 + a.ascent();
        const double secondLeft = inner.left() + (piece.prepared ? piece.prepared->width : a.horizontalAdvance(piece.text));
        // Glyphs drawn from their top left where drawText would put them on the baseline.
        if (piece.prepared) {
          p.drawStaticText(QPointF(inner.left(), baseline - a.ascent()), piece.prepared->glyphs);
        } else {
          p.drawText(QPointF(inner.left(), baseline), piece.text);
        }
        p.setFont(piece.secondFont);
        if (piece.secondPrepared) {
          p.drawStaticText(QPointF(secondLeft, baseline - b.ascent()), piece.secondPrepared->glyphs);
        } else {
          p.drawText(QPointF(secondLeft, baseline), piece.secondText);
        }
        break;
      }
      case Kind::button: {
        QPainterPath path;
        // Moved in by half a pixel so that the line of 1 covers whole pixels and stays sharp.
        path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        if (piece.filled) p.fillPath(path, piece.background);
        p.setPen(QPen(piece.border, 1));
        p.drawPath(path);
        p.setFont(piece.font);
        p.setPen(piece.foreground);
        p.drawText(r, Qt::AlignCenter, piece.text);
        break;
      }
      case Kind::connector: {
        p.setPen(QPen(piece.foreground, 1.5));
        // A vertical line through the middle and a branch from there to the right edge, towards
        // the name.
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        p.drawLine(QPointF(r.center().x(), r.center().y()), QPointF(r.right(), r.center().y()));
        break;
      }
      case Kind::grip: {
        // The opacity below must not outlast this piece: later pieces would turn pale, and pills
        // would no longer be copied from their pictures.
        p.save();
        p.setOpacity(piece.filled ? 1.0 : 0.18);
        if (piece.checked) {  // compact: two bars on a small pill
          const QRectF pill(r.center().x() - 9, r.center().y() - 9, 18, 18);
          QPainterPath path;
          path.addRoundedRect(pill, 9, 9);
          p.fillPath(path, withAlpha(s.surface, piece.filled ? 230 / 255.0 : 180 / 255.0));
          const QColor bar = withAlpha(s.onSurfaceVariant, piece.filled ? 190 / 255.0 : 120 / 255.0);
          p.fillRect(QRectF(pill.center().x() - 6, pill.center().y() - 2.5, 12, 2), bar);
          p.fillRect(QRectF(pill.center().x() - 6, pill.center().y() + 0.5, 12, 2), bar);
        } else {
          p.setPen(withAlpha(s.onSurface, piece.filled ? 170 / 255.0 : 120 / 255.0));
          paintRowGlyph(p, piece, piece.font, r);
        }
        p.restore();
        break;
      }
    }
  }
}

QColor lineItemTypeColor(brenk::LineItemType type, const brenk::ThemeData& theme) {
  using T = brenk::LineItemType;
  // Most colours are fixed and are made lighter for a dark theme at the end.
  const bool dark = theme.colorScheme.brightness == brenk::Brightness::dark;
  QColor c;
  switch (type) {
    case T::soq: case T::sprint: c = QColor(0x10B981); break;
    case T::material: c = QColor(0x14B8A6); break;
    case T::labour: case T::task: c = QColor(0x3B82F6); break;
    case T::equipment: c = QColor(0xF97316); break;
    case T::subcontract: c = QColor(0x8B5CF6); break;
    case T::overhead: c = QColor(0x607D8B); break;
    case T::siteService: c = QColor(0x4F46E5); break;
    // Returned directly, since the theme's own colour already suits its brightness; `story` also
    // skips the lightening and looks the same in both themes.
    case T::group: return theme.colorScheme.primary;
    case T::epic: c = QColor(0x818CF8); break;
    case T::feature: c = QColor(0xF59E0B); break;
    case T::story: return QColor(0x06B6D4);
    case T::bug: c = QColor(0xEF4444); break;
  }
  return dark ? c.lighter(125) : c;
}

QColor lineItemDepthAccent(int depth, const brenk::ThemeData& theme) {
  const QList<QColor> chart = brenk::semanticColors(theme).chartCategorical();
  // value gives an invalid colour instead of failing when the chart palette has fewer entries.
  const QList<QColor> palette{chart.value(2), chart.value(0), chart.value(1), chart.value(5), chart.value(3)};
  // Adding 5 before the second remainder keeps the index in 0 to 4 for negative depths too: 7
  // gives 2, and -1 gives 4.
  return palette[((depth % 5) + 5) % 5];
}

}  // namespace kestrova::lineitems
