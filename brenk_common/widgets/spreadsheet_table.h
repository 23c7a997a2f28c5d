#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include "brenk_common/documents/xlsx_raw_reader.h"

namespace brenk {

// The rows of one sheet as a table: as wide as its longest row, shorter rows filled with empty
// texts; the first row is the header (bold on the highest surface container colour).
class SpreadsheetTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setRows(brenk::documents::SheetRows rows);
  const brenk::documents::SheetRows& rows() const { return rows_; }
  int width() const { return width_; }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(rows_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : width_; }
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  brenk::documents::SheetRows rows_;
  int width_ = 0;
};

// The sheet's table: cells of at most three lines cut with an ellipsis, columns 80 to 300 px as
// wide as their widest cell, grid lines in the divider colour, both scroll bars always shown.
class SpreadsheetTableView final : public QTableView {
  Q_OBJECT

 public:
  static constexpr int kMinColumnWidth = 80;
  static constexpr int kMaxColumnWidth = 300;
  static constexpr int kMaxLines = 3;

  explicit SpreadsheetTableView(QWidget* parent = nullptr);
  void setRows(brenk::documents::SheetRows rows);
  SpreadsheetTableModel* sheetModel() const { return model_; }

 private:
  void applyTheme();
  void layOut();

  SpreadsheetTableModel* model_;
};

}  // namespace brenk
