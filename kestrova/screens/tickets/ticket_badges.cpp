/*
 * Draws small tinted labels for tickets and builds the two kinds in use, a type badge and a
 * severity pill. The builders supply text, a colour function and a fixed look; the chip calls that
 * function on each paint, so no colour is stored. Size and painting share one label font and the
 * same padding constants, which have to change together.
 */
#include "kestrova/screens/tickets/ticket_badges.h"

#include <QPainter>

#include "brenk_common/theme/tokens/app_semantic_colors.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/tickets/ticket_view_rules.h"

namespace kestrova {

namespace {

constexpr char16_t kBugGlyph = 0xE868;          // bug_report
constexpr char16_t kTicketCheckCircleGlyph = 0xE86C;  // check_circle
constexpr int kChipIconSize = 12;
constexpr int kChipPaddingX = 6;
constexpr int kChipGap = 4;

}  // namespace

TicketTintedChip::TicketTintedChip(char16_t glyph, QString text, ColorPick color, Look look, QWidget* parent)
    : QWidget(parent), glyph_(glyph), text_(std::move(text)), color_(std::move(color)), look_(look) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(text_);
}

QFont TicketTintedChip::labelFont() const {
  QFont f = font();
  f.setPixelSize(look_.fontPixels);
  f.setWeight(static_cast<QFont::Weight>(look_.weight));
  return f;
}

QSize TicketTintedChip::sizeHint() const {
  const QFontMetrics metrics(labelFont());
  int width = 2 * kChipPaddingX + metrics.horizontalAdvance(text_);
  if (glyph_) width += kChipIconSize + kChipGap;
  // With a glyph the width is 6 + 12 + 4 + text + 6; the height never drops below the icon's 12
  // pixels plus 6.
  return {width, std::max(metrics.height(), kChipIconSize) + 6};
}

void TicketTintedChip::paintEvent(QPaintEvent*) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const QColor color = color_(theme);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The border alpha is passed before the fill alpha, the reverse of their order in Look.
  const brenk::BoxDecoration box = brenk::dec(theme).tintedSurface(color, look_.borderAlpha, look_.fillAlpha,
                                                                   brenk::BorderRadius::circular(look_.radius));
  // The half-pixel inset puts the edges on pixel centres, where an antialiased one-pixel line
  // stays sharp and inside the widget.
  brenk::paintDecoration(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), box);
  int x = kChipPaddingX;
  if (glyph_) {
    brenk::iconFontIcon(glyph_, color, kChipIconSize)
        .paint(&painter, QRect(x, (height() - kChipIconSize) / 2, kChipIconSize, kChipIconSize));
    x += kChipIconSize + kChipGap;
  }
  painter.setFont(labelFont());
  painter.setPen(color);
  // At the hinted width the text gets its measured advance plus one spare pixel, which guards the
  // last letter against clipping.
  painter.drawText(QRect(x, 0, width() - x - kChipPaddingX + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

TicketTintedChip* makeTicketTypeBadge(const QString& type, QWidget* parent) {
  const bool bug = type == QLatin1String("BUG");
  auto* badge = new TicketTintedChip(
      bug ? kBugGlyph : kTicketCheckCircleGlyph, bug ? QStringLiteral("Bug") : QStringLiteral("Task"),
      [bug](const brenk::ThemeData& theme) {
        const brenk::AppSemanticColors colors = brenk::semanticColors(theme);
        return bug ? colors.statusFailed : colors.statusNew;
      },
      {38.0 / 255.0, 120.0 / 255.0, 4, 11, 500}, parent);
  badge->setObjectName(QStringLiteral("ticketTypeBadge"));
  return badge;
}

TicketTintedChip* makeTicketSeverityPill(const QString& severity, QWidget* parent) {
  // A glyph of 0 means no icon: sizeHint and paintEvent then both leave out the icon and its gap.
  auto* pill = new TicketTintedChip(
      0, tickets::ticketSeverityLabel(severity),
      [severity](const brenk::ThemeData& theme) {
        return tickets::ticketSeverityColor(severity, brenk::semanticColors(theme));
      },
      {50.0 / 255.0, 1.0, 12, 12, 700}, parent);
  pill->setObjectName(QStringLiteral("ticketSeverityPill"));
  return pill;
}

}  // namespace kestrova
