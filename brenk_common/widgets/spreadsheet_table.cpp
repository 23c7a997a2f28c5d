#include "brenk_common/widgets/spreadsheet_table.h"

#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include "brenk_common/widgets/theme_manager.h"

namespace brenk {
namespace {

constexpr int kCellPadding = 8;

QFont cellFont(const QFont& base, bool header) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  return (header ? theme.textTheme.bodyMedium.withWeight(700) : theme.textTheme.bodyMedium).toFont(base);
}

// Paints a cell's text in at most three lines, the last cut with an ellipsis.
class CellDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const brenk::ThemeData& theme = brenk::currentTheme();
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.isValid()) painter->fillRect(option.rect, background.value<QColor>());
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return;
    const QFont font = index.data(Qt::FontRole).isValid() ? index.data(Qt::FontRole).value<QFont>() : option.font;
    const QRect area = option.rect.adjusted(kCellPadding, kCellPadding / 2, -kCellPadding, -kCellPadding / 2);
    const QFontMetrics metrics(font);
    painter->save();
    painter->setFont(font);
    painter->setPen(theme.colorScheme.onSurface);
    QTextLayout layout(text, font);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    layout.beginLayout();
    int y = area.top();
    for (int line = 0; line < SpreadsheetTableView::kMaxLines; ++line) {
      QTextLine textLine = layout.createLine();
      if (!textLine.isValid()) break;
      textLine.setLineWidth(area.width());
      const bool last = line == SpreadsheetTableView::kMaxLines - 1 || y + 2 * metrics.lineSpacing() > area.bottom() + 1;
      const int end = textLine.textStart() + textLine.textLength();
      if (last && end < text.size()) {
        const QString rest = text.mid(textLine.textStart()).replace(QLatin1Char('\n'), QLatin1Char(' '));
        painter->drawText(QPoint(area.left(), y + metrics.ascent()), metrics.elidedText(rest, Qt::ElideRight, area.width()));
        break;
      }
      textLine.draw(painter, QPointF(area.left(), y) - textLine.position());
      y += metrics.lineSpacing();
      if (last) break;
    }
    layout.endLayout();
    painter->restore();
  }
};

}  // namespace

void SpreadsheetTableModel::setRows(brenk::documents::SheetRows rows) {
  beginResetModel();
  rows_ = std::move(rows);
  width_ = 0;
  for (const QStringList& row : rows_) width_ = std::max(width_, static_cast<int>(row.size()));
  endResetModel();
}

QVariant SpreadsheetTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
      const QStringList& row = rows_.at(index.row());
      return index.column() < row.size() ? row.at(index.column()) : QString();
    }
    case Qt::FontRole:
      return index.row() == 0 ? QVariant(cellFont(QFont(), true)) : QVariant(cellFont(QFont(), false));
    case Qt::BackgroundRole:
      if (index.row() == 0) return brenk::currentTheme().colorScheme.surfaceContainerHighest;
      return {};
    default:
      return {};
  }
}

SpreadsheetTableView::SpreadsheetTableView(QWidget* parent) : QTableView(parent), model_(new SpreadsheetTableModel(this)) {
  setModel(model_);
  setItemDelegate(new CellDelegate(this));
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  setShowGrid(true);
  setWordWrap(true);
  applyTheme();
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] {
    applyTheme();
    layOut();
  });
}

void SpreadsheetTableView::applyTheme() {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const QColor divider = theme.dividerColor;
  const QString line = QStringLiteral("rgba(%1, %2, %3, %4)").arg(divider.red()).arg(divider.green()).arg(divider.blue()).arg(divider.alpha());
  setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; border: 1px solid %1; background: %2; }").arg(line, theme.colorScheme.surface.name()));
}

void SpreadsheetTableView::setRows(brenk::documents::SheetRows rows) {
  model_->setRows(std::move(rows));
  layOut();
}

void SpreadsheetTableView::layOut() {
  const brenk::documents::SheetRows& rows = model_->rows();
  const int width = model_->width();
  const QFontMetrics headerMetrics(cellFont(font(), true));
  const QFontMetrics bodyMetrics(cellFont(font(), false));
  // Widest line of every cell, measured once for the column widths and the row heights.
  QList<int> columnWidths(width, kMinColumnWidth);
  QList<QList<int>> advances(rows.size());
  // Sheets repeat their texts (shared strings, units, categories): each is measured once.
  QHash<QString, int> bodyAdvances;
  for (qsizetype r = 0; r < rows.size(); ++r) {
    const QFontMetrics& metrics = r == 0 ? headerMetrics : bodyMetrics;
    const QStringList& row = rows.at(r);
    advances[r].resize(row.size());
    for (qsizetype c = 0; c < row.size(); ++c) {
      const QString& text = row.at(c);
      if (text.isEmpty()) continue;
      const auto measure = [&metrics, &text] {
        int advance = 0;
        if (text.contains(QLatin1Char('\n'))) {
          for (const QString& line : text.split(QLatin1Char('\n'))) advance = std::max(advance, metrics.horizontalAdvance(line));
        } else {
          advance = metrics.horizontalAdvance(text);
        }
        return advance;
      };
      int advance = 0;
      if (r == 0) {
        advance = measure();
      } else {
        auto known = bodyAdvances.constFind(text);
        if (known == bodyAdvances.constEnd()) known = bodyAdvances.insert(text, measure());
        advance = *known;
      }
      advances[r][c] = advance;
      columnWidths[c] = std::max(columnWidths[c], std::min(kMaxColumnWidth, advance + 2 * kCellPadding + 1));
    }
  }
  for (int c = 0; c < width; ++c) setColumnWidth(c, columnWidths.at(c));
  const int lineHeight = bodyMetrics.lineSpacing();
  const int oneLine = lineHeight + kCellPadding + 1;
  verticalHeader()->setDefaultSectionSize(oneLine);
  verticalHeader()->setMinimumSectionSize(1);
  for (qsizetype r = 0; r < rows.size(); ++r) {
    int lines = 1;
    const QStringList& row = rows.at(r);
    for (qsizetype c = 0; c < row.size() && lines < kMaxLines; ++c) {
      const int advance = advances.at(r).at(c);
      if (advance == 0) continue;
      const int room = columnWidths.at(c) - 2 * kCellPadding;
      const int wrapped = room > 0 ? (advance + room - 1) / room : 1;
      lines = std::max(lines, std::min<int>(kMaxLines, static_cast<int>(wrapped + row.at(c).count(QLatin1Char('\n')))));
    }
    if (lines > 1) setRowHeight(static_cast<int>(r), lines * lineHeight + kCellPadding + 1);
  }
}

}  // namespace brenk
