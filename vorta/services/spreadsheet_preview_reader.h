#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

#include "brenk_common/documents/csv_table.h"
#include "brenk_common/documents/xlsx_raw_reader.h"

namespace vorta {

// What the spreadsheet preview shows: the sheets in display order with their rows of cell
// texts, and the notes to log on the UI thread (the reading runs on a worker).
struct PreviewSheets {
  QStringList names;
  QHash<QString, brenk::documents::SheetRows> rows;  // by name
  std::optional<brenk::documents::CsvTable> csv;     // a CSV file's one sheet, instead of its rows
  QStringList warnings;
};

// Each member of a previewed archive may inflate to at most this.
inline constexpr qint64 kPreviewEntryLimit = 64LL * 1024 * 1024;

// A CSV file as one sheet "Sheet 1": the bytes as UTF-8 when they are valid UTF-8, else one
// character per byte (Windows-1252), split at the separator found most often outside quotes on
// the first line (comma, semicolon, tab or vertical bar; a tie goes to the comma).
PreviewSheets readPreviewCsv(const QByteArray& bytes);

// A workbook: the legacy (BIFF) reader first; when it refuses the bytes, a warning note and the
// module's own XLSX reader, whose failure is the read's failure. Cells the XLSX reader dropped
// (past column XFD or row 1,048,576) are counted in a warning.
PreviewSheets readPreviewWorkbook(const QByteArray& bytes);

}  // namespace vorta
