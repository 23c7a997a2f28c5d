#pragma once

#include <QWidget>

#include "brenk_common/widgets/viewer_load.h"
#include "vorta/models/file_preview_item.h"
#include "vorta/screens/file_preview/preview_frame.h"
#include "vorta/services/spreadsheet_preview_reader.h"

class QComboBox;
class QLabel;
class QStackedWidget;

namespace brenk {
class SpreadsheetTableView;
}

namespace vorta {

// A spreadsheet file one sheet at a time as a table whose first row is the header: a key ending
// in ".csv" (any case) is read as CSV, anything else as a workbook. With several sheets the
// toolbar has a sheet picker; the scroll positions stay when another sheet is picked.
class SpreadsheetPreview : public QWidget {
  Q_OBJECT
 public:
  explicit SpreadsheetPreview(FilePreviewItem item, QWidget* parent = nullptr);

  void retry() { load(); }
  void selectSheet(int index);

  bool isCsv() const { return isCsv_; }
  const QStringList& sheetNames() const { return sheets_.names; }
  int selectedSheet() const { return selected_; }
  // The rows of the selected sheet (the first sheet when the index is past the names).
  brenk::documents::SheetRows currentSheetRows() const;
  const PreviewFrame& frame() const { return frame_; }
  // The drop-down of the sheet names; shown only with two sheets or more.
  QComboBox* sheetPicker() const { return picker_; }
  bool showsSheetPicker() const;
  brenk::SpreadsheetTableView* table() const { return table_; }
  // "table", "empty" (no rows: "This sheet is empty") or "blank" (rows without cells).
  QString contentState() const { return contentState_; }

 signals:
  void loadFinished();

 private:
  void load();
  void showState();
  void showSheet();
  void rebuildPicker();

  FilePreviewItem item_;
  bool isCsv_ = false;
  PreviewSheets sheets_;
  int selected_ = 0;
  QString contentState_;

  brenk::ViewerLoad load_;
  PreviewFrame frame_;
  QComboBox* picker_ = nullptr;
  QStackedWidget* pages_;
  brenk::SpreadsheetTableView* table_;
  QLabel* empty_;
  QWidget* blank_;
};

}  // namespace vorta
