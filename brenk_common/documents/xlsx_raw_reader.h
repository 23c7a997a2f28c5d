#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "brenk_common/documents/sheet_limits.h"
#include "brenk_common/documents/zip_archive.h"

namespace brenk::documents {

// One sheet: rows of cell texts; rows may differ in length.
using SheetRows = QList<QStringList>;

// What the raw workbook reader found.
struct RawWorkbook {
  QStringList sheetNames;              // workbook order
  QHash<QString, SheetRows> sheets;    // by name
  qint64 droppedCells = 0;             // cells past the last column or rows past the last row
};

// Zero-based column of a cell reference: letters (either case) read in base 26 up to the first
// character that is no letter ("B7" gives 1); the empty text or "12" give 0. Very long references
// saturate at the largest int instead of overflowing.
int columnRefToIndex(QStringView reference);

// Reads the cell texts of every sheet straight from the workbook's XML parts: shared and inline
// strings resolved, booleans as "TRUE"/"FALSE", everything else as stored. Elements are matched
// by namespace and local name, whatever their prefix. Rows follow one another in document order;
// a cell without a reference takes the column after the previous cell of its row. Trailing empty
// cells and rows are left out. Fails with brenk::Error "Invalid XLSX: missing workbook.xml" or
// "No readable sheets found in XLSX", or a DocumentError of the container, the XML or a sheet
// with too many cells.
RawWorkbook loadExcelRaw(const QByteArray& bytes, qint64 entryLimit = kDefaultEntryLimit, qint64 cellLimit = kMaxSheetCells);

}  // namespace brenk::documents
