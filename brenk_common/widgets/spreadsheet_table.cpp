#include "brenk_common/widgets/spreadsheet_table.h"

#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <utility>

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
  width_ = static_cast<int>(table_.widestRow());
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
  prepareRows();
  model_->setRows(std::move(rows));
  layOut();
}

void SpreadsheetTableView::setTable(brenk::documents::CsvTable table) {
  prepareRows();
  model_->setTable(std::move(table));
  layOut();
}

void SpreadsheetTableView::prepareRows() {
  // The header tells the view of every row whose height a change of the default height moves,
  // one by one. The rows are made at the height they keep: the style has given the table its
  // own row height before they come, and the sheet's one-line height is the default.
  ensurePolished();
  oneLine_ = QFontMetrics(model_->bodyFont()).lineSpacing() + 2 * insetY_ + 1;
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(oneLine_);
}

void SpreadsheetTableView::setCellInsets(int horizontal, int vertical) {
  insetX_ = std::max(0, horizontal);
  insetY_ = std::max(0, vertical);
  layOut();
}

namespace {

// As far as a line is ever drawn: three lines of the widest column, at a pixel a character at
// the least.
constexpr int kLineReach = SpreadsheetTableView::kMaxLines * SpreadsheetTableView::kMaxColumnWidth;

// The widest of the first lines of `text` that a cell can show, each measured no further than
// `reach` pixels: a line that goes past it counts as `reach` + 1.
int widestShownLine(const QFontMetrics& metrics, QStringView text, int reach) {
  int widest = 0;
  int lines = 0;
  for (const QStringView line : text.tokenize(u'\n')) {
    if (lines++ == SpreadsheetTableView::kMaxLines) break;
    const auto advanceOf = [&metrics](QStringView part) {
      return metrics.horizontalAdvance(QString::fromRawData(part.data(), part.size()));
    };
    // Most long lines pass the reach within twice the characters an average one needs; only a
    // line of narrow characters is measured as far as the reach in characters.
    const qsizetype likely = 2 * reach / std::max(1, metrics.averageCharWidth());
    int advance = 0;
    if (line.size() > likely && advanceOf(line.first(likely)) > reach) {
      advance = reach + 1;
    } else if (line.size() > reach) {
      advance = std::max(advanceOf(line.first(reach)), reach + 1);
    } else {
      advance = std::min(advanceOf(line), reach + 1);
    }
    widest = std::max(widest, advance);
  }
  return widest;
}

// How many line breaks `text` has, counted up to `most`.
int lineBreaks(QStringView text, int most) {
  int breaks = 0;
  for (qsizetype at = text.indexOf(u'\n'); at >= 0 && breaks < most; at = text.indexOf(u'\n', at + 1)) ++breaks;
  return breaks;
}

}  // namespace

int SpreadsheetTableView::cellAdvance(int row, int column) const {
  if (row < 0 || row >= model_->rowCount() || column < 0) return 0;
  const QList<int>& advances = rowAdvances(row);
  return column < advances.size() ? advances.at(column) : 0;
}

const QList<int>& SpreadsheetTableView::rowAdvances(int row) const {
  auto known = advances_.constFind(row);
  if (known != advances_.constEnd()) return *known;
  const SpreadsheetTableModel& model = *model_;
  const QFontMetrics metrics(row == 0 ? model.headerFont() : model.bodyFont());
  const qsizetype length = model.rowLength(row);
  QList<int> advances(length, 0);
  for (qsizetype c = 0; c < length; ++c) {
    const QStringView text = model.cellView(row, static_cast<int>(c));
    if (!text.isEmpty()) advances[c] = widestShownLine(metrics, text, kLineReach);
  }
  return *advances_.insert(row, std::move(advances));
}

int SpreadsheetTableView::linesOf(int row) const {
  const QList<int>& advances = rowAdvances(row);
  int lines = 1;
  for (qsizetype c = 0; c < advances.size() && c < columnWidths_.size() && lines < kMaxLines; ++c) {
    const int advance = advances.at(c);
    if (advance == 0) continue;
    const int room = columnWidths_.at(c) - 2 * insetX_;
    const int wrapped = room > 0 ? (advance + room - 1) / room : 1;
    const int breaks = lineBreaks(model_->cellView(row, static_cast<int>(c)), kMaxLines);
    lines = std::max(lines, std::min(kMaxLines, wrapped + breaks));
  }
  return lines;
}

void SpreadsheetTableView::layOut() {
  const SpreadsheetTableModel& model = *model_;
  const int rowCount = model.rowCount();
  const QFontMetrics headerMetrics(model.headerFont());
  const QFontMetrics bodyMetrics(model.bodyFont());
  advances_.clear();
  // The column widths from a sample of the rows: the first ones, then rows spread evenly over the
  // rest. The widths are capped, so a sample finds them as well as every row would, and no line is
  // measured further than the widest column.
  QList<int> columnWidths(model.width(), kMinColumnWidth);
  const int widest = kMaxColumnWidth - 2 * insetX_ - 1;
  QHash<QStringView, int> known;  // sheets repeat their texts (units, categories): each is measured once
  const auto widen = [&](int row) {
    const QFontMetrics& metrics = row == 0 ? headerMetrics : bodyMetrics;
    const qsizetype length = model.rowLength(row);
    for (qsizetype c = 0; c < length; ++c) {
      const QStringView text = model.cellView(row, static_cast<int>(c));
      if (text.isEmpty()) continue;
      auto wanted = row == 0 ? known.constEnd() : known.constFind(text);
      const int advance = wanted != known.constEnd() ? *wanted : widestShownLine(metrics, text, widest);
      if (row > 0 && wanted == known.constEnd()) known.insert(text, advance);
      columnWidths[c] = std::max(columnWidths[c], std::min(kMaxColumnWidth, advance + 2 * insetX_ + 1));
    }
  };
  const int leading = std::min(rowCount, kSampleRows / 2);
  for (int r = 0; r < leading; ++r) widen(r);
  const int spread = kSampleRows - leading;
  if (rowCount > leading && spread > 0) {
    const double step = std::max(1.0, double(rowCount - leading) / spread);
    int last = leading - 1;
    for (double at = leading; at < rowCount; at += step) {
      const int r = static_cast<int>(at);
      if (r > last) widen(last = r);
    }
  }
  columnWidths_ = std::move(columnWidths);
  oneLine_ = bodyMetrics.lineSpacing() + 2 * insetY_ + 1;
  headerHeight_ = (rowCount > 0 ? linesOf(0) : 1) * headerMetrics.lineSpacing() + 2 * insetY_ + 1;
  // Rows laid out before are measured again as they come into view.
  const QHash<int, int> formerTallRows = std::exchange(tallRows_, {});
  for (auto it = formerTallRows.cbegin(); it != formerTallRows.cend(); ++it) {
    if (it.key() < rowCount) setRowHeight(it.key(), oneLine_);
  }
  laidOutRows_.assign(static_cast<size_t>(rowCount), false);
  applySizes();
  layOutRowsInView();
}

void SpreadsheetTableView::layOutRowsInView() {
  if (layingOutRows_ || laidOutRows_.empty()) return;
  int row = rowAt(0);
  if (row < 0) return;
  layingOutRows_ = true;
  const int rowCount = static_cast<int>(laidOutRows_.size());
  const int lineHeight = oneLine_ - 2 * insetY_ - 1;
  const int reach = 2 * viewport()->height();
  for (int y = rowViewportPosition(row); row < rowCount && y < reach; ++row) {
    if (!laidOutRows_[static_cast<size_t>(row)]) {
      laidOutRows_[static_cast<size_t>(row)] = true;
      const int lines = row > 0 ? linesOf(row) : 1;
      if (lines > 1) {
        const int height = lines * lineHeight + 2 * insetY_ + 1;
        tallRows_.insert(row, height);
        setRowHeight(row, height);
      }
    }
    if (!isRowHidden(row)) y += rowHeight(row);
  }
  layingOutRows_ = false;
}

void SpreadsheetTableView::applySizes() {
  // The application's style gives every table its own row height and no grid when it polishes
  // it; the sheet keeps the sizes of its cells and its lines.
  setShowGrid(true);
  for (int c = 0; c < columnWidths_.size(); ++c) setColumnWidth(c, columnWidths_.at(c));
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(oneLine_);  // every shown row, the tall ones again below
  const int rows = model_->rowCount();
  for (auto it = tallRows_.cbegin(); it != tallRows_.cend(); ++it) setRowHeight(it.key(), it.value());
  // The first row is shown by the header, which stays in view.
  horizontalHeader()->setFixedHeight(headerHeight_);
  if (rows > 0) setRowHidden(0, true);
}

void SpreadsheetTableView::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  if (dy != 0) layOutRowsInView();
}

void SpreadsheetTableView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  layOutRowsInView();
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
