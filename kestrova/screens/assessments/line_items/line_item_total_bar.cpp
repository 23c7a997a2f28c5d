/*
 * Shows a strip of totals in one of two styles and moves its labels between grid cells as the
 * width allows. setTotals and a theme change call rebuild, which writes the texts first and
 * measures them afterwards, because the placement depends on their size hints. The flags stacked_,
 * totalUnder_ and marginUnder_ record the placement last built. On a resize relayoutIfNeeded
 * compares them with fresh measurements and rebuilds only on a difference.
 */
#include "kestrova/screens/assessments/line_items/line_item_total_bar.h"

#include <QGridLayout>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/line_items/line_item_texts.h"
#include "kestrova/widgets/layouts/chat_icon_clearance.h"

namespace kestrova::lineitems {

QString toString(LineItemTotalBarStyle style) {
  return style == LineItemTotalBarStyle::full ? QStringLiteral("LineItemTotalBarStyle.full")
                                              : QStringLiteral("LineItemTotalBarStyle.compact");
}

LineItemTotalBar::LineItemTotalBar(QWidget* parent)
    : QWidget(parent),
      heading_(new QLabel(QStringLiteral("Total"), this)),
      summary_(new QLabel(this)),
      total_(new QLabel(this)),
      beforeMargin_(new QLabel(this)) {
  setObjectName(QStringLiteral("line_item_total_bar"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(16, 10, 16, 10);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(2);
  total_->setTextFormat(Qt::RichText);
  total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  beforeMargin_->setAlignment(Qt::AlignRight);
  // In a narrow pane the summary goes under the figures, and breaks into lines only where even
  // the whole width is too little for it.
  summary_->setWordWrap(true);
  summary_->setObjectName(QStringLiteral("total_bar_summary"));
  total_->setObjectName(QStringLiteral("total_bar_total"));
  beforeMargin_->setObjectName(QStringLiteral("total_bar_before_margin"));
  // Colours are written into style sheets and rich text, so a new theme reaches the labels only
  // through a rebuild.
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { rebuild(); });
  rebuild();
  // The grand total at the window's bottom right stays clear of the assistant's round icon.
  ChatIconClearance::keepClear(this);
}

void LineItemTotalBar::setTotals(const LineItemTotals& totals) {
  totals_ = totals;
  rebuild();
}

void LineItemTotalBar::rebuild() {
  auto* grid = static_cast<QGridLayout*>(layout());
  for (QWidget* w : {static_cast<QWidget*>(heading_), static_cast<QWidget*>(summary_), static_cast<QWidget*>(total_),
                     static_cast<QWidget*>(beforeMargin_)}) {
    // removeWidget takes the label out of the grid but leaves it a child of the bar, so it can be
    // placed again in another cell below.
    grid->removeWidget(w);
  }
  const auto& s = brenk::currentTheme().colorScheme;
  const QString muted = QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name());
  summary_->setStyleSheet(muted);
  beforeMargin_->setStyleSheet(muted);
  const bool full = totals_.style == LineItemTotalBarStyle::full;
  const double size = full ? 24 : 16;
  const CostTextParts parts = costTextParts(totals_.totalCost);
  // %1 fills the colour in both spans. In the full style the whole part is 24 px and the decimals
  // 24 * 0.75 = 18 px; in the compact style they are 16 and 12.
  total_->setText(QStringLiteral("<span style=\"color:%1; font-weight:700; font-size:%2px\">%3</span>"
                                 "<span style=\"color:%1; font-weight:700; font-size:%4px\">%5</span>")
                      .arg(s.primary.name())
                      .arg(size)
                      .arg(parts.whole.toHtmlEscaped())
                      .arg(size * 0.75)
                      .arg(parts.decimals));
  // Set before anything is measured, since both fit tests read isHidden() on this label.
  beforeMargin_->setVisible(totals_.costBeforeMargin.has_value());
  if (totals_.costBeforeMargin) beforeMargin_->setText(lineitems::beforeMarginText(*totals_.costBeforeMargin, totals_.showMarkup));
  QFont small = font();
  small.setPixelSize(12);
  summary_->setFont(small);
  beforeMargin_->setFont(small);
  if (full) {
    summary_->setText(totalsSummaryText(totals_.itemCount, totals_.totalCost, totals_.taxRate, totals_.taxName));
  } else {
    QString text = QString::number(totals_.itemCount) + QStringLiteral(" items");
    const QString tax = compactTaxText(totals_.totalCost, totals_.taxRate, totals_.taxName);
    if (!tax.isEmpty()) text += QLatin1Char(' ') + tax;
    summary_->setText(text);
  }
  // Before the bar has a width its one-line form is what it asks for.
  stacked_ = width() > 0 && !summaryFitsBesideTheFigures();
  totalUnder_ = full && width() > 0 && !fitsBesideTheHeading(total_);
  // A total on its own line takes row 1, where the figure before margin would stand, so that
  // figure has to move down with it.
  marginUnder_ = full && width() > 0 && (totalUnder_ || !fitsBesideTheHeading(beforeMargin_));
  if (full) {
    heading_->show();
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(15);
    heading_->setFont(bold);
    grid->addWidget(heading_, 0, 0);
    // A figure that does not fit beside the heading has a line of its own under it, across both
    // columns and right-aligned; the summary comes after the figures.
    int row = 1;
    if (totalUnder_) {
      grid->addWidget(total_, row++, 0, 1, 2, Qt::AlignRight);
    } else {
      grid->addWidget(total_, 0, 1);
    }
    if (marginUnder_) {
      grid->addWidget(beforeMargin_, row++, 0, 1, 2, Qt::AlignRight);
    } else {
      grid->addWidget(beforeMargin_, 1, 1);
    }
    if (stacked_ || marginUnder_) {
      // With both figures on their own lines they fill rows 1 and 2, row is 3 and the summary goes
      // there. With only the margin figure moved, row is 2. When just the summary is stacked, row
      // is still 1 and the maximum puts it in row 2, below the margin figure in row 1.
      grid->addWidget(summary_, std::max(row, 2), 0, 1, 2);
    } else {
      grid->addWidget(summary_, 1, 0);
    }
  } else {
    heading_->hide();
    if (stacked_) {
      grid->addWidget(summary_, 2, 0, 1, 2);
    } else {
      // Spans both rows, so the summary is centred against the total and the figure before margin
      // together.
      grid->addWidget(summary_, 0, 0, 2, 1, Qt::AlignVCenter);
    }
    grid->addWidget(total_, 0, 1);
    grid->addWidget(beforeMargin_, 1, 1);
  }
  // The first column takes the spare width, which pushes the figures to the right edge.
  grid->setColumnStretch(0, 1);
  update();
}

// Compares the unwrapped summary, the column gap and the wider figure with the width inside all
// margins. With no contents margins on the bar, a width of 400 leaves 400 - 32 = 368: a summary of
// 200 and a figure of 120 need 200 + 12 + 120 = 332 and fit, while at 340 only 308 is left and
// they do not.
bool LineItemTotalBar::summaryFitsBesideTheFigures() const {
  auto* grid = static_cast<QGridLayout*>(layout());
  const int room = contentsRect().marginsRemoved(grid->contentsMargins()).width();
  const int figures =
      std::max(total_->sizeHint().width(), beforeMargin_->isHidden() ? 0 : beforeMargin_->sizeHint().width());
  // Measured from the text because the size hint of a word-wrapping label may describe a wrapped
  // shape. The extra pixel is slack for rounding.
  const int summary = summary_->fontMetrics().horizontalAdvance(summary_->text()) + 1;
  return summary + grid->horizontalSpacing() + figures <= room;
}

bool LineItemTotalBar::fitsBesideTheHeading(const QLabel* figure) const {
  // A hidden figure takes no room, so it never asks for a line of its own.
  if (figure->isHidden()) return true;
  auto* grid = static_cast<QGridLayout*>(layout());
  const int room = contentsRect().marginsRemoved(grid->contentsMargins()).width();
  return heading_->sizeHint().width() + grid->horizontalSpacing() + figure->sizeHint().width() <= room;
}

void LineItemTotalBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayoutIfNeeded();
}

void LineItemTotalBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The room kept clear of the assistant's icon changes the contents' width.
  if (event->type() == QEvent::ContentsRectChange) relayoutIfNeeded();
}

void LineItemTotalBar::relayoutIfNeeded() {
  if (width() <= 0) return;
  const bool full = totals_.style == LineItemTotalBarStyle::full;
  const bool totalUnder = full && !fitsBesideTheHeading(total_);
  const bool marginUnder = full && (totalUnder || !fitsBesideTheHeading(beforeMargin_));
  // A resize that leaves all three placements as they were costs only the measuring.
  if (stacked_ != !summaryFitsBesideTheFigures() || totalUnder_ != totalUnder || marginUnder_ != marginUnder) {
    rebuild();
  }
}

void LineItemTotalBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const auto& s = brenk::currentTheme().colorScheme;
  QColor tint = s.primary;
  tint.setAlphaF(0.05f);
  p.fillRect(rect(), tint);
  p.setPen(brenk::currentTheme().dividerColor);
  if (totals_.style == LineItemTotalBarStyle::full) {
    p.drawLine(0, 0, width(), 0);
  } else {
    // The last pixel row inside the bar is height() - 1; a line at height() would be clipped.
    p.drawLine(0, height() - 1, width(), height() - 1);
  }
}

}  // namespace kestrova::lineitems
