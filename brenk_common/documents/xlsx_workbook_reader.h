#pragma once

#include "brenk_common/documents/sheet_limits.h"
#include "brenk_common/documents/spreadsheet_workbook.h"
#include "brenk_common/documents/zip_archive.h"

namespace brenk::documents {

// Our own typed reader of Office Open XML workbooks: shared and inline strings, cell types,
// formula results, the styles' number formats for dates and times, the 1900 and 1904 date
// systems; rows are placed by their numbers and cells by their references. Strict where the
// format is: a custom number format that redefines a built-in id (1 to 163), a shared-string index
// outside the list or a number that does not parse is refused. Cells past column XFD and rows past
// row 1,048,576 are dropped and counted; a sheet of more than `cellLimit` cells is refused. Chart
// and dialog sheets are left out. Elements are matched by namespace, whatever their prefix.
class XlsxWorkbookReader final : public SpreadsheetReader {
 public:
  explicit XlsxWorkbookReader(qint64 entryLimit = kDefaultEntryLimit, qint64 cellLimit = kMaxSheetCells)
      : entryLimit_(entryLimit), cellLimit_(cellLimit) {}
  Workbook decode(const QByteArray& bytes) const override;

 private:
  qint64 entryLimit_;
  qint64 cellLimit_;
};

}  // namespace brenk::documents
