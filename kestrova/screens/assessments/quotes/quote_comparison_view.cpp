/*
 * Sets the contractor quotes of one request side by side and lets the user apply one. The view
 * takes its quotes from comparedQuotes and shows either an empty page or a scroll area with a
 * header of widgets above a table that paints its rows itself. Header and table share fixed column
 * widths, so they stay aligned while the outer area scrolls sideways and the table scrolls
 * vertically. A button press leads to runApply, which asks, locks the buttons, awaits the provider
 * call and reports by toast. Row heights are measured in setRows and must match what paintRow
 * draws.
 */
#include "kestrova/screens/assessments/quotes/quote_comparison_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>

#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/quotes/quote_view_parts.h"
#include "kestrova/services/providers/quote_request_providers.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/quote_dialog_base.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// measureRow and paintRow both use these values, so a change here keeps measured and painted rows
// in step.
constexpr int kComparisonPadY = 10;
constexpr int kComparisonPadRight = 12;
constexpr int kComparisonCellMargin = 8;

// Starts from the font a fresh widget gets, so the family follows the application. This needs a
// running QApplication, which rules out building these fonts as constants at program start.
QFont comparisonFont(int pixelSize, int weight, bool spaced = false) {
  QFont font = QWidget().font();
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Weight(weight));
  if (spaced) font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  return font;
}

// This font and the three below are built on first use and then kept; a later change of the
// application font does not reach them.
const QFont& nameFont() {
  static const QFont font = comparisonFont(13, 600);
  return font;
}
const QFont& smallFont() {
  static const QFont font = comparisonFont(11, 400);
  return font;
}
const QFont& tinyFont() {
  static const QFont font = comparisonFont(10, 400);
  return font;
}
const QFont& pillFont() {
  static const QFont font = comparisonFont(9, 700, true);
  return font;
}

// A missing text and an empty one count as the same.
bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// Lays `text` out in `width`, at most `maxLines` lines, the last cut with an ellipsis; gives the
// lines' texts.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines) {
  QStringList lines;
  QTextLayout layout(text, font);
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width has to be set before the line's length is read, since it decides how much text
    // fits on the line.
    line.setLineWidth(width);
    // The last allowed line takes all the remaining text and not just its own share, so the
    // ellipsis shows that something was cut. With maxLines 2, the first line is stored as laid out
    // and the second gets everything after it, with line breaks and double spaces folded to single
    // spaces.
    if (lines.size() == maxLines - 1) {
      const QString rest = text.mid(line.textStart());
      lines << QFontMetrics(font).elidedText(rest.simplified(), Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

// Width left for text in the first column after the indent and the right padding. Group rows pass
// their pill and its gap as extra.
int firstColumnTextWidth(int depth, int extra = 0) {
  return QuoteComparisonTable::kScopeColumnWidth - QuoteComparisonTable::contentIndent(depth) - kComparisonPadRight -
         extra;
}

QString itemName(const brenk::LineItem& item) { return hasText(item.name) ? *item.name : QStringLiteral("Unnamed"); }

// The 12 pixels leave 6 on either side of the centred word.
int groupPillWidth() { return QFontMetrics(pillFont()).horizontalAdvance(QStringLiteral("GROUP")) + 12; }

}  // namespace

// One guide line per ancestor level, 22 pixels apart: depth 3 gives 22, 44 and 66, depth 0 gives
// none.
QList<int> QuoteComparisonTable::guidePositions(int depth) {
  QList<int> xs;
  for (int i = 0; i < depth; ++i) xs << 22 + 22 * i;
  return xs;
}

// Only a missing total becomes a dash; a total of zero is still formatted as an amount.
QString QuoteComparisonTable::cellAmountText(const quotes::ComparisonCell& cell) {
  return cell.total ? quotes::formatDollars(*cell.total) : QStringLiteral("—");
}

// Without a unit price the text is empty even if a quantity is known, and paintRow then draws no
// second line.
QString QuoteComparisonTable::cellUnitText(const quotes::ComparisonCell& cell) {
  if (!cell.unitPrice) return {};
  QString text = QStringLiteral("@") + quotes::formatDollars(*cell.unitPrice);
  if (cell.quantity) text += QStringLiteral(" × ") + quotes::formatQuoteQuantity(*cell.quantity);
  return text;
}

// A unit is shown only together with a quantity, never alone.
QString QuoteComparisonTable::scopeText(const brenk::LineItem& item) {
  if (!item.quantity) return {};
  QString text = QStringLiteral("Scope: ") + quotes::formatQuoteQuantity(*item.quantity);
  if (hasText(item.unit)) text += QLatin1Char(' ') + *item.unit;
  return text;
}

QuoteComparisonTable::QuoteComparisonTable(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("quoteComparisonTable"));
  setFrameShape(QFrame::NoFrame);
  // Sideways scrolling belongs to the view's outer scroll area, which moves the header along with
  // the table.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  verticalScrollBar()->setSingleStep(24);
  // The rows are painted and not child widgets, so scrolling or a new theme shows only after the
  // viewport repaints.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, viewport(), qOverload<>(&QWidget::update));
}

// Turns row heights into running offsets with one extra entry for the end of the last row. Heights
// of 40, 60 and 33 give 0, 40, 100, 133, so row i always spans offsets i to i + 1. Each row must
// carry an item, because measuring and painting read it unchecked.
void QuoteComparisonTable::setRows(std::vector<quotes::ComparisonRow> rows, int contractors) {
  rows_ = std::move(rows);
  contractors_ = contractors;
  offsets_.clear();
  offsets_.reserve(rows_.size() + 1);
  int y = 0;
  for (const auto& row : rows_) {
    offsets_.push_back(y);
    y += measureRow(row);
  }
  offsets_.push_back(y);
  updateScrollBars();
  viewport()->update();
}

// Gives the row's place in content coordinates, before scrolling; an index outside the rows gives
// an empty rectangle.
QRect QuoteComparisonTable::rowRect(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  return QRect(0, offsets_[row], tableWidth(contractors_), offsets_[row + 1] - offsets_[row]);
}

// Follows the same steps as paintRow, with the same fonts, widths and gaps; a change to one needs
// the same change in the other, or text runs into the next row. The taller of first column and
// cells wins: with a name line of 16 and a small line of 13, a plain row needs 20 + 16 = 36, but a
// unit price makes the cells need 16 + 33 = 49.
int QuoteComparisonTable::measureRow(const quotes::ComparisonRow& row) const {
  const brenk::LineItem& item = *row.item;
  const QFontMetrics name(nameFont());
  if (row.group) {
    // Groups show only pill and name, so description and scope add no height here. The extra 8 is
    // the gap after the pill.
    const int lines = wrappedLines(itemName(item), nameFont(), firstColumnTextWidth(row.depth, groupPillWidth() + 8), 2).size();
    return kComparisonPadY * 2 + std::max(lines, 1) * name.lineSpacing();
  }
  const int width = firstColumnTextWidth(row.depth);
  int height = std::max<int>(wrappedLines(itemName(item), nameFont(), width, 2).size(), 1) * name.lineSpacing();
  if (hasText(item.description)) {
    height += 2 + wrappedLines(*item.description, smallFont(), width, 2).size() * QFontMetrics(smallFont()).lineSpacing();
  }
  if (!scopeText(item).isEmpty()) height += 2 + QFontMetrics(tinyFont()).lineSpacing();
  int cellHeight = 18;
  for (const auto& cell : row.cells) {
    // One cell with a unit price makes room for the whole row. The total is checked too, since
    // paintRow draws just a dash without it.
    if (cell.total && cell.unitPrice) cellHeight = 18 + 2 + QFontMetrics(tinyFont()).lineSpacing();
  }
  return std::max(kComparisonPadY * 2 + height, kComparisonCellMargin * 2 + cellHeight);
}

void QuoteComparisonTable::updateScrollBars() {
  verticalScrollBar()->setPageStep(viewport()->height());
  // Content of 500 in a viewport of 300 can scroll from 0 to 200. Content that fits gives the
  // range 0 to 0, and the bar goes away.
  verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

void QuoteComparisonTable::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void QuoteComparisonTable::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  const int top = verticalScrollBar()->value();
  const QRect area = event->rect().translated(0, top);
  // The first row that reaches into the area, found by its offset.
  auto first = std::upper_bound(offsets_.begin(), offsets_.end(), area.top());
  // upper_bound finds the first offset beyond the area's top, so the row before it is the one that
  // contains the top. With offsets 0, 40, 100, 133 and a top of 50 it stops at 100, index 2, and
  // painting starts with row 1. The loop then ends at the first row below the area, so rows out of
  // sight cost nothing.
  int index = std::max(0, static_cast<int>(first - offsets_.begin()) - 1);
  for (; index < static_cast<int>(rows_.size()) && offsets_[index] <= area.bottom(); ++index) {
    paintRow(painter, rows_[index], rowRect(index).translated(0, -top));
  }
}

// rect is in viewport coordinates, already shifted by the scroll position. Backgrounds and guides
// come first, as later drawing covers earlier drawing.
void QuoteComparisonTable::paintRow(QPainter& painter, const quotes::ComparisonRow& row, const QRect& rect) const {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& cs = theme.colorScheme;
  const QColor green = brenk::semanticColors(theme).success;
  const brenk::LineItem& item = *row.item;
  if (row.group) {
    painter.fillRect(rect, row.depth == 0 ? cs.surfaceContainerHigh : cs.surfaceContainerLow);
  }
  painter.setPen(QPen(cs.outlineVariant, 0.5));
  // QRect::bottom() is one less than top plus height. For a row from 0 with height 40 the line is
  // centred at 39.75 and covers 39.5 to 40, so it stays inside its own row.
  painter.drawLine(QPointF(rect.left(), rect.bottom() + 0.75), QPointF(rect.right(), rect.bottom() + 0.75));
  for (const int x : guidePositions(row.depth)) {
    painter.fillRect(QRect(rect.left() + x, rect.top(), 1, rect.height()), faded(cs.outlineVariant, 0.5));
  }

  int x = rect.left() + contentIndent(row.depth);
  int y = rect.top() + kComparisonPadY;
  const QFontMetrics nameMetrics(nameFont());
  if (row.group) {
    // Centres the 16 pixel pill on the first name line, also when the name wraps to two.
    const QRect pill(x, y + (nameMetrics.lineSpacing() - 16) / 2, groupPillWidth(), 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(cs.secondaryContainer, 0.6));
    painter.drawRoundedRect(pill, 4, 4);
    painter.setFont(pillFont());
    painter.setPen(cs.onSecondaryContainer);
    painter.drawText(pill, Qt::AlignCenter, QStringLiteral("GROUP"));
    x += pill.width() + 8;
  }
  painter.setFont(nameFont());
  painter.setPen(cs.onSurface);
  // x already includes the pill, so this equals the width measureRow used. A different width would
  // wrap the name differently from what was measured.
  const int width = rect.left() + kScopeColumnWidth - kComparisonPadRight - x;
  for (const QString& line : wrappedLines(itemName(item), nameFont(), width, 2)) {
    painter.drawText(QRect(x, y, width, nameMetrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += nameMetrics.lineSpacing();
  }
  if (!row.group) {
    if (hasText(item.description)) {
      y += 2;
      painter.setFont(smallFont());
      painter.setPen(cs.onSurfaceVariant);
      const int lineHeight = QFontMetrics(smallFont()).lineSpacing();
      for (const QString& line : wrappedLines(*item.description, smallFont(), width, 2)) {
        painter.drawText(QRect(x, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
      }
    }
    const QString scope = scopeText(item);
    if (!scope.isEmpty()) {
      y += 2;
      painter.setFont(tinyFont());
      painter.setPen(faded(cs.onSurfaceVariant, 0.7));
      painter.drawText(QRect(x, y, width, QFontMetrics(tinyFont()).lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                       scope);
    }
  }

  for (size_t i = 0; i < row.cells.size(); ++i) {
    const quotes::ComparisonCell& cell = row.cells[i];
    // Cells are placed by position alone, so row.cells must follow the order of the contractor
    // cells in the header.
    const QRect column(rect.left() + kScopeColumnWidth + kContractorColumnWidth * static_cast<int>(i), rect.top(),
                       kContractorColumnWidth, rect.height());
    const QRect inner = column.adjusted(kComparisonCellMargin, kComparisonCellMargin, -kComparisonCellMargin,
                                        -kComparisonCellMargin);
    if (!cell.total) {
      painter.setFont(row.group ? smallFont() : comparisonFont(13, 500));
      painter.setPen(faded(cs.onSurfaceVariant, 0.5));
      painter.drawText(inner, Qt::AlignRight | Qt::AlignTop, QStringLiteral("—"));
      continue;
    }
    const QString amount = cellAmountText(cell);
    if (row.group) {
      painter.setFont(comparisonFont(11, 600));
      painter.setPen(cs.onSurfaceVariant);
      // Moves the amount from the cell margin of 8 down to the row padding of 10, level with the
      // top of the group's name.
      painter.drawText(inner.adjusted(0, kComparisonPadY - kComparisonCellMargin, 0, 0), Qt::AlignRight | Qt::AlignTop,
                       amount);
      continue;
    }
    if (cell.lowest) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(faded(green, 0.15));
      // The tint is drawn before the amount, which would otherwise lie under it.
      painter.drawRoundedRect(column.adjusted(2, 2, -2, -2), 6, 6);
      const QFont bold = comparisonFont(13, 700);
      painter.setFont(bold);
      painter.setPen(green);
      const int amountWidth = QFontMetrics(bold).horizontalAdvance(amount);
      painter.drawText(QRect(inner.left(), inner.top(), inner.width(), 18), Qt::AlignRight | Qt::AlignVCenter, amount);
      // The amount is right-aligned, so its measured width tells where it begins. With the right
      // edge at 200 and an amount 50 wide, the 11 pixel check mark starts at 136, just left of the
      // digits.
      const QRect marker(inner.right() - amountWidth - 3 - 11, inner.top() + 3, 11, 11);
      brenk::iconFontIcon(QuoteGlyph::check, green, 11).paint(&painter, marker);
    } else {
      painter.setFont(comparisonFont(13, 500));
      painter.setPen(cs.onSurface);
      painter.drawText(QRect(inner.left(), inner.top(), inner.width(), 18), Qt::AlignRight | Qt::AlignVCenter, amount);
    }
    const QString unit = cellUnitText(cell);
    if (!unit.isEmpty()) {
      painter.setFont(tinyFont());
      painter.setPen(cs.onSurfaceVariant);
      // 20 is the 18 pixel amount line plus a gap of 2, the same sum measureRow reserves.
      painter.drawText(QRect(inner.left(), inner.top() + 20, inner.width(), QFontMetrics(tinyFont()).lineSpacing()),
                       Qt::AlignRight | Qt::AlignVCenter, unit);
    }
  }
}

QuoteComparisonView::QuoteComparisonView(brenk::ProviderContainer& container, brenk::QuoteRequest request,
                                         brenk::Assessment assessment, QWidget* parent)
    : QWidget(parent), container_(container), request_(std::move(request)), assessment_(std::move(assessment)) {
  setObjectName(QStringLiteral("quoteComparisonView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_);

  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  empty_ = new QWidget(stack_);
  empty_->setObjectName(QStringLiteral("comparisonEmpty"));
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(pageIcon(QuoteGlyph::compare, faded(cs.onSurfaceVariant, 0.6), 48, empty_), 0, Qt::AlignHCenter);
  emptyColumn->addWidget(pageText(QStringLiteral("No submitted quotes to compare"), 14, 500, cs.onSurfaceVariant, empty_),
                         0, Qt::AlignHCenter);
  stack_->addWidget(empty_);

  scroll_ = new QScrollArea(stack_);
  scroll_->setObjectName(QStringLiteral("comparisonScroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  // The table has its own vertical bar. Keeping this one off lets the header stay in place while
  // the rows scroll.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("comparisonContent"));
  auto* contentColumn = new QVBoxLayout(content_);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  contentColumn->setSpacing(0);
  header_ = new QWidget(content_);
  header_->setObjectName(QStringLiteral("comparisonHeader"));
  header_->setAutoFillBackground(true);
  contentColumn->addWidget(header_, 0, Qt::AlignLeft);
  auto* divider = new QFrame(content_);
  divider->setObjectName(QStringLiteral("comparisonDivider"));
  divider->setFixedHeight(1);
  contentColumn->addWidget(divider);
  table_ = new QuoteComparisonTable(content_);
  contentColumn->addWidget(table_, 1, Qt::AlignLeft);
  scroll_->setWidget(content_);
  stack_->addWidget(scroll_);
  // Runs last, because rebuild touches the stack, header, content and table made above.
  rebuild();
}

// May also arrive while an apply is running; applying_ is left alone, so the new header keeps its
// buttons locked.
void QuoteComparisonView::setRequest(brenk::QuoteRequest request) {
  request_ = std::move(request);
  rebuild();
}

void QuoteComparisonView::rebuild() {
  compared_ = quotes::comparedQuotes(request_);
  if (compared_.isEmpty()) {
    stack_->setCurrentWidget(empty_);
    // Empties the table as well, so it keeps no rows of the earlier request behind the empty page.
    table_->setRows({}, 0);
  } else {
    const int width = QuoteComparisonTable::tableWidth(static_cast<int>(compared_.size()));
    // The minimum width makes the outer area scroll sideways when the window is narrower. In a
    // wider window the content grows, while header and table keep their fixed width at the left.
    content_->setMinimumWidth(width);
    header_->setFixedWidth(width);
    table_->setFixedWidth(width);
    table_->setRows(quotes::buildComparisonRows(request_), static_cast<int>(compared_.size()));
    rebuildHeader();
    stack_->setCurrentWidget(scroll_);
  }
  if (pendingError_) {
    // The failure of the last apply is shown once, after this rebuild.
    QPointer<QuoteComparisonView> self(this);
    // Several rebuilds may each queue a timer before the first one fires. That one takes the error
    // out of pendingError_, and the others find it empty and show nothing.
    QTimer::singleShot(0, this, [self] {
      if (!self || !self->pendingError_) return;
      const QString text = *self->pendingError_;
      self->pendingError_.reset();
      showErrorToast(self, text);
    });
  }
}

void QuoteComparisonView::rebuildHeader() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  // The map holds pointers to the buttons about to be removed, so it is emptied first.
  applyButtons_.clear();
  // A widget takes no second layout while it has one, so the old one must go before the new row is
  // made. Deleting a layout leaves its widgets alive, hence the loop below.
  delete header_->layout();
  // Old cells go on the next turn: the button whose press rebuilt the header may still be
  // delivering its click.
  for (QWidget* child : header_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    child->hide();
    // Detaching takes the old cell out of the header at once, so a search among the header's
    // children finds only new ones even before the deletion happens.
    child->setParent(nullptr);
    child->deleteLater();
  }
  QPalette palette = header_->palette();
  palette.setColor(QPalette::Window, cs.surfaceContainerLow);
  header_->setPalette(palette);
  if (auto* divider = content_->findChild<QFrame*>(QStringLiteral("comparisonDivider"))) {
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(cs.outlineVariant.name()));
  }
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* scope = new QWidget(header_);
  scope->setFixedWidth(QuoteComparisonTable::kScopeColumnWidth);
  auto* scopeColumn = new QVBoxLayout(scope);
  scopeColumn->setContentsMargins(16, 12, 12, 12);
  auto* label = pageText(QStringLiteral("Scope item"), 11, 700, cs.onSurfaceVariant, scope);
  QFont spaced = label->font();
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  label->setFont(spaced);
  scopeColumn->addWidget(label);
  scopeColumn->addStretch(1);
  row->addWidget(scope);
  // The order of compared_ sets the order of the contractor columns.
  for (const auto& quote : compared_) row->addWidget(contractorHeaderCell(*quote, header_));
  row->addStretch(1);
}

QWidget* QuoteComparisonView::contractorHeaderCell(const brenk::ContractorQuote& quote, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& cs = theme.colorScheme;
  auto* cell = new QWidget(parent);
  cell->setObjectName(QStringLiteral("comparisonContractor_") + quote.id);
  cell->setFixedWidth(QuoteComparisonTable::kContractorColumnWidth);
  auto* column = new QVBoxLayout(cell);
  column->setContentsMargins(8, 10, 8, 10);
  column->setSpacing(4);
  column->setAlignment(Qt::AlignTop);
  auto* name = new QuoteElidedLabel(quote.contractorName, 13, 700, cs.onSurface, cell);
  name->setObjectName(QStringLiteral("comparisonContractorName"));
  column->addWidget(name);
  if (quote.totalAmount) {
    auto* total = pageText(quotes::formatDollars(*quote.totalAmount), 11, 400, cs.onSurfaceVariant, cell);
    total->setObjectName(QStringLiteral("comparisonContractorTotal"));
    column->addWidget(total);
  }
  const bool applied = quote.status == brenk::ContractorQuoteStatus::applied;
  if (applied) {
    auto* pill = quotePill(QStringLiteral("Applied"), brenk::semanticColors(theme).success, 0.15, cell);
    pill->setObjectName(QStringLiteral("comparisonApplied"));
    column->addWidget(pill, 0, Qt::AlignLeft);
  }
  auto* apply = new QPushButton(applied ? QStringLiteral("Reapply") : QStringLiteral("Apply Quote"), cell);
  apply->setObjectName(QStringLiteral("comparisonApply"));
  brenk::setButtonKind(apply, brenk::ButtonKind::raised);
  apply->setFixedHeight(28);
  QFont small = apply->font();
  small.setPixelSize(11);
  apply->setFont(small);
  // One flag locks every button, not only the one pressed, and each shows a spinner in place of
  // its text. A second apply therefore can't be started from the header meanwhile.
  apply->setEnabled(!applying_);
  if (applying_) {
    apply->setText(QString());
    auto* spinnerRow = new QHBoxLayout(apply);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    auto* ring = new brenk::ProgressRing(12, 2, cs.primary, apply);
    ring->setObjectName(QStringLiteral("buttonSpinner"));
    spinnerRow->addWidget(ring, 0, Qt::AlignCenter);
  }
  // The click comes after this call has returned, so the lambda keeps a copy of the id; runApply
  // looks the quote up again in the current list.
  const QString id = quote.id;
  connect(apply, &QPushButton::clicked, this, [this, id] { confirmApply(id); });
  applyButtons_.insert(id, apply);
  column->addWidget(apply, 0, Qt::AlignLeft);
  return cell;
}

// The click handler can't await, so the coroutine is started here and runs on its own.
void QuoteComparisonView::confirmApply(const QString& contractorQuoteId) {
  brenk::spawn(runApply(contractorQuoteId));
}

// The id is taken by value, because a rebuilt header destroys the button whose lambda held it
// while this coroutine is suspended. self is checked after each co_await before a member is
// touched, as the view may be gone by then.
QCoro::Task<> QuoteComparisonView::runApply(QString contractorQuoteId) {
  QPointer<QuoteComparisonView> self(this);
  // Shared ownership keeps the quote alive if setRequest replaces compared_ during the wait.
  std::shared_ptr<brenk::ContractorQuote> quote;
  for (const auto& candidate : compared_) {
    if (candidate->id == contractorQuoteId) quote = candidate;
  }
  // Nothing happens if the id is no longer in the list or an apply is already running.
  if (!quote || applying_) co_return;
  const quotes::ApplyConfirmation text = quotes::applyConfirmationFor(request_, *quote);
  QuoteConfirmation asked{text.title, text.text, text.confirmLabel};
  auto asking = prompts.confirm(this, std::move(asked));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !self) co_return;
  // Set before the header is rebuilt, since the new buttons read it; an error left from an earlier
  // try is dropped.
  applying_ = true;
  pendingError_.reset();
  rebuildHeader();
  std::exception_ptr failure;
  try {
    co_await applyContractorQuote(container_, assessment_.id, quote->id, request_.id);
  } catch (...) {
    // Only stored here, so that the check for a destroyed view comes first on success and failure
    // alike.
    failure = std::current_exception();
  }
  if (!self) co_return;
  applying_ = false;
  if (failure) {
    // The error is parked for rebuild, which shows it on the next turn of the event loop.
    pendingError_ = QuoteDialogBase::shownError(failure);
    rebuild();
    co_return;
  }
  // Unlocks the buttons. compared_ is still the list of the last rebuild; a new one comes only
  // with setRequest.
  rebuildHeader();
  showSuccessToast(this, QStringLiteral("Quote from %1 applied").arg(quote->contractorName));
}

}  // namespace kestrova
