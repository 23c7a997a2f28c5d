#pragma once

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/documents/csv_table.h"
#include "brenk_common/documents/spreadsheet_workbook.h"
#include "brenk_common/documents/xlsx_raw_reader.h"
#include "brenk_common/logging/logging.h"

namespace brenk::documents {

// The readers a spreadsheet load uses; tests may put in their own.
struct SpreadsheetReaders {
  std::shared_ptr<const SpreadsheetReader> workbook;  // Office Open XML workbooks
  std::shared_ptr<const SpreadsheetReader> legacy;    // XLS workbooks
  static SpreadsheetReaders defaults();
};

// A loaded spreadsheet: at most one of a CSV table, a typed workbook or the raw reader's sheets.
struct LoadedSpreadsheet {
  QStringList sheetNames;
  std::optional<CsvTable> csv;
  std::optional<Workbook> workbook;
  std::optional<RawWorkbook> raw;

  // The rows of the sheet at `index` as cell texts (the first sheet when the index is past the end).
  SheetRows rowsOf(int index) const;
};

// CSV bytes as one sheet "Sheet 1".
LoadedSpreadsheet loadCsvSpreadsheet(const QByteArray& bytes);

// Where a load's notes go: the log, unless the load runs off the UI thread and collects them for
// the UI thread to log.
using LoadLog = std::function<void(brenk::LogLevel, const QString&)>;
// Writes each note to the log at its level.
void logLoadNote(brenk::LogLevel level, const QString& message);

// A workbook: legacy XLS through the legacy reader; otherwise the workbook reader, then, when it
// refuses the bytes, the reader again on the bytes with their number formats repaired, then the raw
// reader on the original bytes. Notes each fallback; throws the last reader's failure. A workbook
// that is password-protected (an encrypted package) fails with "The workbook is password-protected".
LoadedSpreadsheet loadWorkbookSpreadsheet(const QByteArray& bytes, const SpreadsheetReaders& readers, const LoadLog& log = logLoadNote);

}  // namespace brenk::documents
