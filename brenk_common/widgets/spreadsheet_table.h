#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QTableView>
#include <utility>
#include <vector>

#include "brenk_common/documents/csv_table.h"
#include "brenk_common/documents/xlsx_raw_reader.h"

namespace brenk {

// The rows of one sheet as a table: as wide as its longest row, shorter rows filled with empty
// texts; the first row is the header (bold on the highest surface container colour). The rows
// are lists of texts or a CSV table, whose cells become strings only when they are asked for.
class SpreadsheetTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setRows(brenk::documents::SheetRows rows);
  void setTable(brenk::documents::CsvTable table);
  int width() const { return width_; }
  // The cells `row` has of its own.
  qsizetype rowLength(int row) const;
  // The text of a cell (empty past the end of its row), valid until the rows are set again.
  QStringView cellView(int row, int column) const;
  // The same text as a string of its own.
  QString cellText(int row, int column) const;
  // The fonts and the header's fill that the cells are given; the view sets them from the theme.
  void setLook(const QFont& headerFont, const QFont& bodyFont, const QColor& headerFill);
  const QFont& headerFont() const { return headerFont_; }
  const QFont& bodyFont() const { return bodyFont_; }
  const QColor& headerFill() const { return headerFill_; }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rowCount_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : width_; }
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  brenk::documents::SheetRows rows_;
  brenk::documents::CsvTable table_;
  bool csv_ = false;  // the rows are table_
  int rowCount_ = 0;
  int width_ = 0;
  QFont headerFont_;
  QFont bodyFont_;
  QColor headerFill_;
};

// The sheet's table: cells of at most three lines cut with an ellipsis, columns 80 to 300 px as
// wide as their widest cell, grid lines in the divider colour, both scroll bars always shown.
// It lays out lazily, so that a sheet of any size shows at once: the column widths come from a
// sample of the rows (the first ones and rows spread over the rest), and a row is measured for
// its height when it comes into view. Only the visible cells are painted; each cell's lines are
// broken and shaped once and kept for the next frames (see spreadsheet_cell_painter.h).
class SpreadsheetTableView final : public QTableView {
  Q_OBJECT

 public:
  static constexpr int kMinColumnWidth = 80;
  static constexpr int kMaxColumnWidth = 300;
  static constexpr int kMaxLines = 3;
  // How many rows the column widths are measured on: the first of them and the rest spread
  // evenly over the sheet.
  static constexpr int kSampleRows = 60;

  explicit SpreadsheetTableView(QWidget* parent = nullptr);
  void setRows(brenk::documents::SheetRows rows);
  void setTable(brenk::documents::CsvTable table);
  SpreadsheetTableModel* sheetModel() const { return model_; }
  // The text's inset in every cell: `horizontal` left and right, `vertical` above and below
  // (8 and 4 unless set); the column widths and row heights are laid out again.
  void setCellInsets(int horizontal, int vertical);
  int horizontalInset() const { return insetX_; }
  int verticalInset() const { return insetY_; }
  // The widest line of a cell in its font (0 for an empty cell), measured once, when its row is
  // first laid out or painted. A line too long for any cell is measured only as far as three
  // lines of the widest column reach, which is all that is ever drawn of it.
  int cellAdvance(int row, int column) const;

 protected:
  bool event(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;
  // The sheet is read only: cells under the pointer are not highlighted.
  bool viewportEvent(QEvent* event) override;

 private:
  void applyTheme();
  // Before new rows come: the table polished and the rows' default height set.
  void prepareRows();
  void layOut();
  void applySizes();
  const QList<int>& rowAdvances(int row) const;
  int linesOf(int row) const;
  // Gives the rows in view, and a screenful below them, their heights.
  void layOutRowsInView();

  SpreadsheetTableModel* model_;
  class SpreadsheetCellPainter* cells_;
  mutable QHash<int, QList<int>> advances_;  // row: the advance of each of its cells
  int insetX_ = 8;
  int insetY_ = 4;
  QList<int> columnWidths_;
  int oneLine_ = 1;
  int headerHeight_ = 1;
  std::vector<bool> laidOutRows_;
  QHash<int, int> tallRows_;  // row: height, for the laid-out rows of more than one line
  bool layingOutRows_ = false;
};

}  // namespace brenk
