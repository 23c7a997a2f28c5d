#pragma once

#include "brenk_common/documents/spreadsheet_workbook.h"

namespace brenk::documents {

// True when the bytes are a legacy (BIFF) workbook: a compound file, or a bare BIFF 2 to 4
// worksheet stream.
bool isLegacyWorkbook(const QByteArray& bytes);

// Reads legacy XLS workbooks, BIFF 2 to 8, from their record stream: texts (shared, inline and rich,
// in the workbook's code page), numbers, booleans, error constants ("#DIV/0!"), dates, date-times,
// times and elapsed times by the cells' number formats, the 1900 and 1904 systems, and the cached
// results of formulas; chart and module sheets are left out, as are trailing empty cells and rows.
// Password-protected workbooks, files over `maxBytes` and sheets with too many cells are refused.
// Failures are DocumentError "Cannot read XLS workbook: ...", or "The workbook is
// password-protected" for an encrypted package (a password-protected XLSX).
class XlsWorkbookReader final : public SpreadsheetReader {
 public:
  explicit XlsWorkbookReader(qint64 maxBytes = 64LL * 1024 * 1024) : maxBytes_(maxBytes) {}
  Workbook decode(const QByteArray& bytes) const override;

 private:
  qint64 maxBytes_;
};

}  // namespace brenk::documents
