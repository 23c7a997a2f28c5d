#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/documents/spreadsheet_loader.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/widgets/viewer_load.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/viewer_pages.h"

namespace brenk {
class SpreadsheetTableView;
}

namespace kestrova {

struct SpreadsheetReading;

// Shows a spreadsheet file (XLSX, legacy XLS or CSV) one sheet at a time under the file toolbar.
// The host picks the sheet by index and hears the sheet count and names after every load.
// A file whose key ends in ".csv" (any case) is read as CSV; others as workbooks, with the
// repair and raw fallbacks, on a worker thread while the viewer shows its loading state. A load
// overtaken by another file ends without effect.
class SpreadsheetViewer final : public QWidget {
  Q_OBJECT

 public:
  enum class Shown { loading, error, empty, table, blank };

  SpreadsheetViewer(brenk::AssessmentFile file, int selectedSheetIndex, std::function<void(int)> onTotalPagesChanged,
                    std::function<void(const QStringList&)> onSheetNamesChanged,
                    brenk::documents::SpreadsheetReaders readers = brenk::documents::SpreadsheetReaders::defaults(),
                    QWidget* parent = nullptr);

  // New inputs from the host: another file id loads again, the same one only shows the sheet.
  void setInputs(brenk::AssessmentFile file, int selectedSheetIndex);
  void retry();

  Shown shown() const { return shown_; }
  std::optional<QString> errorText() const { return load_.error(); }
  const QStringList& sheetNames() const { return loaded_.sheetNames; }
  bool isCsv() const { return csv_; }
  std::optional<QString> sheetChip() const;
  brenk::documents::SheetRows currentRows() const { return loaded_.rowsOf(selectedSheetIndex_); }
  FileViewerToolbar* toolbar() const { return pages_.toolbar(); }
  brenk::SpreadsheetTableView* table() const { return table_; }

 signals:
  void loadFinished();

 private:
  void load();
  void read(const SpreadsheetReading& reading, const brenk::S3Object& object);
  void failed(std::exception_ptr failure, const brenk::S3Object& object);
  void settle();
  void refresh();

  brenk::AssessmentFile file_;
  int selectedSheetIndex_;
  std::function<void(int)> onTotalPagesChanged_;
  std::function<void(const QStringList&)> onSheetNamesChanged_;
  brenk::documents::SpreadsheetReaders readers_;
  bool csv_ = false;
  brenk::documents::LoadedSpreadsheet loaded_;
  Shown shown_ = Shown::loading;
  std::pair<quint64, int> tableSheet_{0, -1};  // load and sheet the table shows

  brenk::ViewerLoad load_;
  ViewerPages pages_;
  QWidget* emptyPage_;
  QWidget* blankPage_;
  brenk::SpreadsheetTableView* table_;
};

}  // namespace kestrova
