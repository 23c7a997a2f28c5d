#include "brenk_common/widgets/spreadsheet_cell_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <vector>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/spreadsheet_table.h"
#include "brenk_common/widgets/theme_manager.h"

namespace brenk {
namespace {

QStaticText shapedCellLine(const QString& text, const QFont& font) {
  QStaticText line(text);
  line.setTextFormat(Qt::PlainText);
  line.prepare(QTransform(), font);
  return line;
}

// The lines of `text` broken at word boundaries (anywhere inside a word too long for a line) to
// `width`, at most `maxLines`, the last cut with an ellipsis when the text goes on.
QStringList brokenCellLines(const QString& text, const QFont& font, int width, int maxLines) {
  QStringList lines;
  const QFontMetrics metrics(font);
  // The layout breaks lines at the line separator only; a cell's own line breaks become one, one
  // character for one, so the line positions still index `text`.
  QString laidOut = text;
  laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(laidOut, font);
  QTextOption textOption;
  textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(textOption);
  layout.beginLayout();
  for (int line = 0; line < maxLines; ++line) {
    QTextLine textLine = layout.createLine();
    if (!textLine.isValid()) break;
    textLine.setLineWidth(width);
    const int start = textLine.textStart();
    const int end = start + textLine.textLength();
    if (line == maxLines - 1 && end < text.size()) {
      const QString rest = text.mid(start).replace(QLatin1Char('\n'), QLatin1Char(' '));
      lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
      break;
    }
    QString piece = text.mid(start, end - start);
    while (piece.endsWith(QLatin1Char('\n')) || piece.endsWith(QLatin1Char('\r'))) piece.chop(1);
    lines.append(piece);
  }
  layout.endLayout();
  return lines;
}

}  // namespace

SpreadsheetCellPainter::SpreadsheetCellPainter(SpreadsheetTableView* view) : QStyledItemDelegate(view), view_(view) {}

void SpreadsheetCellPainter::forget() { kept_.clear(); }

void SpreadsheetCellPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  paintCell(painter, option.rect, index.row(), index.column());
}

void SpreadsheetCellPainter::paintCell(QPainter* painter, const QRect& rect, int row, int column) const {
  const SpreadsheetTableModel& model = *view_->sheetModel();
  const bool header = row == 0;
  if (header) painter->fillRect(rect, model.headerFill());
  const QStringView cell = model.cellView(row, column);
  if (cell.isEmpty()) return;
  const QRect area = rect.adjusted(view_->horizontalInset(), view_->verticalInset(), -view_->horizontalInset(), -view_->verticalInset());
  if (area.width() <= 0) return;
  const QFont& font = header ? model.headerFont() : model.bodyFont();
  const QFontMetrics metrics(font);
  const int lineSpacing = std::max(1, metrics.lineSpacing());
  const int maxLines = std::clamp(area.height() / lineSpacing, 1, SpreadsheetTableView::kMaxLines);
  // Of a long text no more is shaped, kept or hashed than the cell's lines can show: first what
  // they hold at half an average character's width a character, and only when that does not
  // fill them (narrow characters) as much as they hold at a pixel a character.
  const auto linesOfPart = [&](qsizetype reach) -> const Lines& {
    const QStringView part = cell.size() > reach ? cell.first(reach) : cell;
    // Looked up without a copy; a kept entry holds a copy of its own (see linesFor).
    const QString text = QString::fromRawData(part.data(), part.size());
    return linesFor(Key{text, area.width(), maxLines, header}, view_->cellAdvance(row, column));
  };
  const qsizetype likely = 2 * qsizetype(maxLines) * area.width() / std::max(1, metrics.averageCharWidth()) + 1;
  const Lines* shown = &linesOfPart(likely);
  if (cell.size() > likely && shown->lines.size() < maxLines) shown = &linesOfPart(qsizetype(maxLines) * area.width() + 1);
  const Lines& lines = *shown;
  painter->setFont(font);
  painter->setPen(currentTheme().colorScheme.onSurface);
  int y = area.top();
  for (const QStaticText& line : lines.lines) {
    painter->drawStaticText(QPoint(area.left(), y), line);
    y += lineSpacing;
  }
}

const SpreadsheetCellPainter::Lines& SpreadsheetCellPainter::linesFor(const Key& key, int advance) const {
  ++clock_;
  auto kept = kept_.find(key);
  if (kept != kept_.end()) {
    kept->used = clock_;
    return *kept;
  }
  if (kept_.size() >= kKeptCells) dropOldest();
  // The entry and its lines hold a copy of their own: the rows' text may go before they do.
  Key owned = key;
  owned.text = QString(key.text.constData(), key.text.size());
  const QFont& font = key.header ? view_->sheetModel()->headerFont() : view_->sheetModel()->bodyFont();
  Lines made;
  made.used = clock_;
  // Most cells are one line that fits: the advance measured with the rows says so without
  // breaking the text again.
  if (advance > 0 && advance <= key.width && !owned.text.contains(QLatin1Char('\n'))) {
    made.lines.append(shapedCellLine(owned.text, font));
  } else {
    for (const QString& line : brokenCellLines(owned.text, font, key.width, key.maxLines)) made.lines.append(shapedCellLine(line, font));
  }
  return *kept_.insert(std::move(owned), std::move(made));
}

void SpreadsheetCellPainter::dropOldest() const {
  std::vector<quint64> uses;
  uses.reserve(kept_.size());
  for (const Lines& lines : std::as_const(kept_)) uses.push_back(lines.used);
  const auto middle = uses.begin() + static_cast<std::ptrdiff_t>(uses.size() / 2);
  std::nth_element(uses.begin(), middle, uses.end());
  const quint64 cut = *middle;
  kept_.removeIf([cut](const QHash<Key, Lines>::iterator& entry) { return entry->used <= cut; });
}

}  // namespace brenk
