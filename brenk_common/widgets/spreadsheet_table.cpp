#include "brenk_common/widgets/spreadsheet_table.h"

#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/spreadsheet_cell_painter.h"
#include "brenk_common/widgets/theme_manager.h"

namespace brenk {
namespace {

QFont sheetCellFont(const QFont& base, bool header) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  return (header ? theme.textTheme.bodyMedium.withWeight(700) : theme.textTheme.bodyMedium).toFont(base);
}

// The divider colour as drawn on the surface, opaque: translucent grid lines cost the raster
// engine a blend of every pixel of every line, on each frame.
QColor sheetGridColor(const brenk::ThemeData& theme) {
  return brenk::theme::blendOver(theme.dividerColor, theme.colorScheme.surface);
}

// The sheet's first row as the table's horizontal header, so it stays in view while the rows
// scroll; its cells are painted as the others (bold on the header fill), with the grid's lines.
class SpreadsheetHeaderRow final : public QHeaderView {
 public:
  SpreadsheetHeaderRow(const SpreadsheetCellPainter* cells, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), cells_(cells) {
    setSectionsClickable(false);
    setHighlightSections(false);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(viewport());
    const brenk::ThemeData& theme = brenk::currentTheme();
    painter.fillRect(event->rect(), theme.colorScheme.surface);
    const int first = std::max(0, logicalIndexAt(event->rect().left()));
    int last = logicalIndexAt(event->rect().right());
    if (last < 0) last = count() - 1;
    for (int column = first; column <= last; ++column) {
      if (isSectionHidden(column)) continue;
      const QRect rect(sectionViewportPosition(column), 0, sectionSize(column), viewport()->height());
      cells_->paintCell(&painter, rect, 0, column);
      painter.setPen(sheetGridColor(theme));
      painter.drawLine(rect.topRight(), rect.bottomRight());
      painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
  }

 private:
  const SpreadsheetCellPainter* cells_;
};

}  // namespace

void SpreadsheetTableModel::setRows(brenk::documents::SheetRows rows) {
  beginResetModel();
  rows_ = std::move(rows);
  table_ = {};
  csv_ = false;
  rowCount_ = static_cast<int>(rows_.size());
  width_ = 0;
  for (const QStringList& row : rows_) width_ = std::max(width_, static_cast<int>(row.size()));
  endResetModel();
}

void SpreadsheetTableModel::setTable(brenk::documents::CsvTable table) {
  beginResetModel();
  table_ = std::move(table);
  rows_ = {};
  csv_ = true;
  rowCount_ = static_cast<int>(table_.rowCount());
  width_ = 0;
  for (int r = 0; r < rowCount_; ++r) width_ = std::max(width_, static_cast<int>(table_.cellCount(r)));
  endResetModel();
}

qsizetype SpreadsheetTableModel::rowLength(int row) const {
  if (csv_) return table_.cellCount(row);
  return row >= 0 && row < rows_.size() ? rows_.at(row).size() : 0;
}

QStringView SpreadsheetTableModel::cellView(int row, int column) const {
  if (csv_) return table_.cell(row, column);
  if (row < 0 || row >= rows_.size() || column < 0) return {};
  const QStringList& cells = rows_.at(row);
  return column < cells.size() ? QStringView(cells.at(column)) : QStringView();
}

QString SpreadsheetTableModel::cellText(int row, int column) const {
  if (csv_) return table_.cell(row, column).toString();
  if (row < 0 || row >= rows_.size() || column < 0) return {};
  return rows_.at(row).value(column);
}

void SpreadsheetTableModel::setLook(const QFont& headerFont, const QFont& bodyFont, const QColor& headerFill) {
  headerFont_ = headerFont;
  bodyFont_ = bodyFont;
  headerFill_ = headerFill;
  if (rowCount_ > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, std::max(0, width_ - 1)), {Qt::FontRole, Qt::BackgroundRole});
}

QVariant SpreadsheetTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount_) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return cellText(index.row(), index.column());
    case Qt::FontRole:
      return index.row() == 0 ? headerFont_ : bodyFont_;
    case Qt::BackgroundRole:
      if (index.row() == 0) return headerFill_;
      return {};
    default:
      return {};
  }
}

SpreadsheetTableView::SpreadsheetTableView(QWidget* parent)
    : QTableView(parent), model_(new SpreadsheetTableModel(this)), cells_(new SpreadsheetCellPainter(this)) {
  setHorizontalHeader(new SpreadsheetHeaderRow(cells_, this));
  setModel(model_);
  setItemDelegate(cells_);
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
  cells_->forget();
  model_->setLook(sheetCellFont(font(), true), sheetCellFont(font(), false), theme.colorScheme.surfaceContainerHighest);
  horizontalHeader()->viewport()->update();
  setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; border: 1px solid %1; background: %2; }")
                    .arg(sheetGridColor(theme).name(), theme.colorScheme.surface.name()));
}

void SpreadsheetTableView::setRows(brenk::documents::SheetRows rows) {
  model_->setRows(std::move(rows));
  layOut();
}

void SpreadsheetTableView::setTable(brenk::documents::CsvTable table) {
  model_->setTable(std::move(table));
  layOut();
}

void SpreadsheetTableView::setCellInsets(int horizontal, int vertical) {
  insetX_ = std::max(0, horizontal);
  insetY_ = std::max(0, vertical);
  layOut();
}

int SpreadsheetTableView::cellAdvance(int row, int column) const {
  if (row < 0 || row >= advances_.size() || column < 0) return 0;
  const QList<int>& advances = advances_.at(row);
  return column < advances.size() ? advances.at(column) : 0;
}

void SpreadsheetTableView::layOut() {
  const SpreadsheetTableModel& model = *model_;
  const int rowCount = model.rowCount();
  const int width = model.width();
  const QFontMetrics headerMetrics(model.headerFont());
  const QFontMetrics bodyMetrics(model.bodyFont());
  // Widest line of every cell, measured once for the column widths, the row heights and the
  // painting of the cells that fit on one line.
  QList<int> columnWidths(width, kMinColumnWidth);
  QList<QList<int>>& advances = advances_;
  advances = QList<QList<int>>(rowCount);
  // Sheets repeat their texts (shared strings, units, categories): each is measured once.
  QHash<QStringView, int> bodyAdvances;
  for (int r = 0; r < rowCount; ++r) {
    const QFontMetrics& metrics = r == 0 ? headerMetrics : bodyMetrics;
    const qsizetype length = model.rowLength(r);
    advances[r].resize(length);
    for (qsizetype c = 0; c < length; ++c) {
      const QStringView text = model.cellView(r, static_cast<int>(c));
      if (text.isEmpty()) continue;
      const auto measure = [&metrics, text] {
        int advance = 0;
        for (const QStringView line : text.tokenize(u'\n')) {
          advance = std::max(advance, metrics.horizontalAdvance(QString::fromRawData(line.data(), line.size())));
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
      columnWidths[c] = std::max(columnWidths[c], std::min(kMaxColumnWidth, advance + 2 * insetX_ + 1));
    }
  }
  columnWidths_ = std::move(columnWidths);
  const int lineHeight = bodyMetrics.lineSpacing();
  oneLine_ = lineHeight + 2 * insetY_ + 1;
  headerHeight_ = headerMetrics.lineSpacing() + 2 * insetY_ + 1;
  tallRows_.clear();
  for (int r = 0; r < rowCount; ++r) {
    int lines = 1;
    const qsizetype length = model.rowLength(r);
    for (qsizetype c = 0; c < length && lines < kMaxLines; ++c) {
      const int advance = advances.at(r).at(c);
      if (advance == 0) continue;
      const int room = columnWidths_.at(c) - 2 * insetX_;
      const int wrapped = room > 0 ? (advance + room - 1) / room : 1;
      lines = std::max(lines, std::min<int>(kMaxLines, static_cast<int>(wrapped + model.cellView(r, static_cast<int>(c)).count(u'\n'))));
    }
    if (r == 0) {
      headerHeight_ = lines * headerMetrics.lineSpacing() + 2 * insetY_ + 1;
    } else if (lines > 1) {
      tallRows_.append({r, lines * lineHeight + 2 * insetY_ + 1});
    }
  }
  applySizes();
}

void SpreadsheetTableView::applySizes() {
  // The application's style gives every table its own row height and no grid when it polishes
  // it; the sheet keeps the sizes of its cells and its lines.
  setShowGrid(true);
  for (int c = 0; c < columnWidths_.size(); ++c) setColumnWidth(c, columnWidths_.at(c));
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(oneLine_);  // every shown row, the tall ones again below
  const int rows = model_->rowCount();
  for (const auto& [row, height] : std::as_const(tallRows_)) setRowHeight(row, height);
  // The first row is shown by the header, which stays in view.
  horizontalHeader()->setFixedHeight(headerHeight_);
  if (rows > 0) setRowHidden(0, true);
}

bool SpreadsheetTableView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
      return QAbstractScrollArea::viewportEvent(event);
    default:
      return QTableView::viewportEvent(event);
  }
}

bool SpreadsheetTableView::event(QEvent* event) {
  const bool handled = QTableView::event(event);
  if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) applySizes();
  return handled;
}

}  // namespace brenk
