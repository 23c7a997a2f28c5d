#pragma once

#include "brenk_common/documents/spreadsheet_workbook.h"

namespace brenk::documents {

// True when the bytes start with the compound-file signature of a legacy (BIFF) workbook.
bool isLegacyWorkbook(const QByteArray& bytes);

// Reads legacy XLS workbooks (BIFF 2 to 8) through FreeXL: texts, numbers, dates, date-times and
// times per sheet; trailing empty cells and rows are left out. Password-protected workbooks and
// files over `maxBytes` are refused. Failures are DocumentError "Cannot read XLS workbook: ...".
class XlsWorkbookReader final : public SpreadsheetReader {
 public:
  explicit XlsWorkbookReader(qint64 maxBytes = 64LL * 1024 * 1024) : maxBytes_(maxBytes) {}
  Workbook decode(const QByteArray& bytes) const override;

 private:
  qint64 maxBytes_;
};

}  // namespace brenk::documents
