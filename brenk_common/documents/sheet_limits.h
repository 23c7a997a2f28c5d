#pragma once

#include <QString>

#include "brenk_common/documents/document_error.h"

namespace brenk::documents {

// The widest row a worksheet may have (columns A to XFD) and its most rows.
inline constexpr int kMaxSheetColumns = 16384;
inline constexpr int kMaxSheetRows = 1048576;
// The most cells one sheet may bring into a table (each row counts as wide as its last
// non-empty cell, an empty row as one).
inline constexpr qint64 kMaxSheetCells = 2000000;

// A sheet with more cells than a table may take; no other reader of the same bytes would fare better.
class SheetTooLargeError : public DocumentError {
 public:
  using DocumentError::DocumentError;
};

// Counts the cells of one sheet as they are read and refuses the sheet once it passes
// its limit, with the SheetTooLargeError "The sheet "<name>" has more than 2,000,000 cells".
class SheetCellBudget {
 public:
  explicit SheetCellBudget(QString sheet, qint64 limit = kMaxSheetCells) : sheet_(std::move(sheet)), limit_(limit) {}
  void add(qint64 cells);

 private:
  QString sheet_;
  qint64 limit_;
  qint64 used_ = 0;
};

}  // namespace brenk::documents
