/*
 * Paints the monthly counter cards and lays them out in a row that follows the window's width.
 * DashboardCountersRow shows a spinner until start() subscribes it to the stats provider; from
 * then on each notification runs rebuild(), which replaces the whole body with a spinner, an error
 * text or a grid of cards. A resize rebuilds the body just when the window passes into another
 * width class. The cards hold a copy of their counter and read the current theme as they paint.
 */
#include "kestrova/screens/dashboard/dashboard_counters.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

// These bounds are compared with the window's width, not the row's own, and the lower class ends
// just below each: 767 is class 0, 768 is class 1 and 1024 is class 2.
constexpr int kCountersMobileWidth = 768;
constexpr int kCountersDesktopWidth = 1024;

// Leaves its font and pen set on the painter, so callers set their own before drawing further
// text.
void drawCounterGlyph(QPainter& painter, const QRectF& box, char16_t glyph, const QColor& color, int pixelSize) {
  QFont font(brenk::iconFontFamily());
  font.setPixelSize(pixelSize);
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(box, Qt::AlignCenter, QString(QChar(glyph)));
}

void drawIconTile(QPainter& painter, const QRectF& box, const dashboard::StatsCounter& counter, int glyphSize) {
  QColor tint = counter.accent;
  // The tile is a faint wash of the same accent the glyph is drawn in at full strength.
  tint.setAlphaF(0.12);
  painter.setPen(Qt::NoPen);
  painter.setBrush(tint);
  painter.drawRoundedRect(box, 8, 8);
  drawCounterGlyph(painter, box, counter.glyph, counter.accent, glyphSize);
}

}  // namespace

StatsSummaryCard::StatsSummaryCard(dashboard::StatsCounter counter, bool compact, QWidget* parent)
    : QWidget(parent), counter_(std::move(counter)), compact_(compact) {
  setObjectName(QStringLiteral("statsSummaryCard"));
  // The card has no layout and gives no size hint, so this minimum is what sets its height. The
  // boxes in paintEvent are measured to fit it.
  setMinimumHeight(compact_ ? 112 : 124);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Holds the texts unshortened, since painting may elide them. The compact look paints no trend
  // text, and its tooltip leaves it out too.
  setToolTip(counter_.title + QStringLiteral(": ") + counter_.value +
             (compact_ ? QString() : QStringLiteral(" (") + counter_.trendText + QLatin1Char(')')));
}

QColor StatsSummaryCard::trendColor() const {
  const brenk::ThemeData& theme = brenk::currentTheme();
  return counter_.trendIsUp ? brenk::semanticColors(theme).success : theme.colorScheme.error;
}

void StatsSummaryCard::paintEvent(QPaintEvent*) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const auto& scheme = theme.colorScheme;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Moves the frame in by half a pixel, so the one-pixel outline falls on whole pixels and is not
  // cut off at the widget's edge.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(scheme.outlineVariant, 1));
  painter.setBrush(scheme.surface);
  painter.drawRoundedRect(frame, 12, 12);
  const QRectF inner = frame.adjusted(14, 12, -14, -12);
  QFont text = font();
  if (compact_) {
    const QRectF tile(inner.left(), inner.top(), 32, 32);
    drawIconTile(painter, tile, counter_, 18);
    drawCounterGlyph(painter, QRectF(inner.right() - 20, inner.top() + 6, 20, 20),
                     counter_.trendIsUp ? PageGlyph::arrowUp : PageGlyph::arrowDown, trendColor(), 20);
    text.setPixelSize(20);
    text.setBold(true);
    painter.setFont(text);
    painter.setPen(scheme.onSurface);
    const QRectF valueBox(inner.left(), tile.bottom() + 6, inner.width(), 24);
    painter.drawText(valueBox, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(text).elidedText(counter_.value, Qt::ElideRight, int(inner.width())));
    text.setPixelSize(12);
    text.setBold(false);
    painter.setFont(text);
    painter.setPen(scheme.onSurfaceVariant);
    // The title takes the height left under the value. At 112 px the inner box runs from 12.5 to
    // 99.5 and the value ends at 74.5, which leaves 23 px from 76.5 on.
    painter.drawText(QRectF(inner.left(), valueBox.bottom() + 2, inner.width(), inner.bottom() - valueBox.bottom() - 2),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, counter_.title);
    return;
  }
  const QRectF tile(inner.right() - 40, inner.top(), 40, 40);
  drawIconTile(painter, tile, counter_, 22);
  text.setPixelSize(13);
  painter.setFont(text);
  painter.setPen(scheme.onSurfaceVariant);
  const QRectF titleBox(inner.left(), inner.top(), tile.left() - inner.left() - 8, 20);
  painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(text).elidedText(counter_.title, Qt::ElideRight, int(titleBox.width())));
  text.setPixelSize(28);
  text.setBold(true);
  painter.setFont(text);
  painter.setPen(scheme.onSurface);
  const QRectF valueBox(inner.left(), tile.bottom() - 4, inner.width(), 36);
  painter.drawText(valueBox, Qt::AlignLeft | Qt::AlignVCenter, counter_.value);
  const QRectF trendIcon(inner.left(), valueBox.bottom() + 4, 16, 16);
  drawCounterGlyph(painter, trendIcon, counter_.trendIsUp ? PageGlyph::trendingUp : PageGlyph::trendingDown,
                   trendColor(), 16);
  text.setPixelSize(11);
  text.setBold(false);
  painter.setFont(text);
  painter.setPen(trendColor());
  const QRectF trendBox(trendIcon.right() + 4, trendIcon.top(), inner.right() - trendIcon.right() - 4, 16);
  painter.drawText(trendBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(text).elidedText(counter_.trendText, Qt::ElideRight, int(trendBox.width())));
}

DashboardCountersRow::DashboardCountersRow(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("dashboardCounters"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

void DashboardCountersRow::start() {
  if (started_) return;
  // Set before the rebuild below, which shows nothing but a spinner while this is false.
  started_ = true;
  stats_ = container_.listen(dashboardStatsProvider, this, [this](const auto&) { rebuild(); });
  // Shows what the provider holds at this moment without waiting for its next notification.
  rebuild();
}

QList<StatsSummaryCard*> DashboardCountersRow::cards() const {
  return body_ ? body_->findChildren<StatsSummaryCard*>() : QList<StatsSummaryCard*>();
}

QString DashboardCountersRow::errorText() const {
  auto* label = body_ ? body_->findChild<QLabel*>(QStringLiteral("statsError")) : nullptr;
  return label ? label->text() : QString();
}

void DashboardCountersRow::rebuild() {
  const int width = window()->width();
  widthClass_ = width < kCountersMobileWidth ? 0 : width < kCountersDesktopWidth ? 1 : 2;
  QVBoxLayout* column = brenk::replaceBody(*this, body_, 0);
  if (!started_) {
    column->addWidget(pageSpinner(body_, 28));
    return;
  }
  const auto value = container_.read(dashboardStatsProvider);
  // A failure that is being retried is not shown as an error; the body then shows the value if one
  // is held, else the spinner.
  if (value.hasError() && !value.isLoading()) {
    auto* label = pageText(QStringLiteral("Error loading stats: ") + value.errorText(), 13, 400,
                           brenk::currentTheme().colorScheme.error, body_);
    label->setObjectName(QStringLiteral("statsError"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    return;
  }
  const DashboardStats* stats = value.valueOrNull();
  if (!stats) {
    column->addWidget(pageSpinner(body_, 28));
    return;
  }
  auto* grid = new QGridLayout;
  const int spacing = widthClass_ == 0 ? 10 : 16;
  grid->setHorizontalSpacing(spacing);
  grid->setVerticalSpacing(spacing);
  const auto counters = dashboard::statsCounters(*stats);
  const int perRow = widthClass_ == 2 ? 4 : 2;
  for (int i = 0; i < counters.size(); ++i) {
    // Cards fill the grid row by row: with two per row, the card at index 3 goes to row 1, column
    // 1.
    grid->addWidget(new StatsSummaryCard(counters[i], widthClass_ == 0, body_), i / perRow, i % perRow);
  }
  // Equal stretch keeps the columns the same width whatever their cards hold.
  for (int c = 0; c < perRow; ++c) grid->setColumnStretch(c, 1);
  column->addLayout(grid);
}

void DashboardCountersRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int width = window()->width();
  const int widthClass = width < kCountersMobileWidth ? 0 : width < kCountersDesktopWidth ? 1 : 2;
  // rebuild() stores the new class, so a resize that the rebuild itself brings about finds no
  // difference and does not start another.
  if (widthClass != widthClass_) rebuild();
}

}  // namespace kestrova
