#pragma once

#include <QByteArray>
#include <QStringList>
#include <memory>
#include <optional>

#include "brenk_common/documents/spreadsheet_workbook.h"
#include "brenk_common/documents/xlsx_raw_reader.h"

namespace brenk::documents {

// The readers a spreadsheet load uses; tests may put in their own.
struct SpreadsheetReaders {
  std::shared_ptr<const SpreadsheetReader> workbook;  // Office Open XML workbooks
  std::shared_ptr<const SpreadsheetReader> legacy;    // XLS workbooks
  static SpreadsheetReaders defaults();
};

// A loaded spreadsheet: at most one of CSV rows, a typed workbook or the raw reader's sheets.
struct LoadedSpreadsheet {
  QStringList sheetNames;
  std::optional<SheetRows> csvRows;
  std::optional<Workbook> workbook;
  std::optional<RawWorkbook> raw;

  // The rows of the sheet at `index` as cell texts (the first sheet when the index is past the end).
  SheetRows rowsOf(int index) const;
};

// CSV bytes as one sheet "Sheet 1".
LoadedSpreadsheet loadCsvSpreadsheet(const QByteArray& bytes);

// A workbook: legacy XLS through the legacy reader; otherwise the workbook reader, then, when it
// refuses the bytes, the reader again on the bytes with their number formats repaired, then the raw
// reader on the original bytes. Logs each fallback; throws the last reader's failure.
LoadedSpreadsheet loadWorkbookSpreadsheet(const QByteArray& bytes, const SpreadsheetReaders& readers);

}  // namespace brenk::documents
