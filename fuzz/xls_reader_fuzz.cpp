// Fuzz target of the legacy workbook reader (compound file, record stream, strings across CONTINUE
// records, code pages): any bytes give a workbook within the sheet limits or a failure with a text.
#include <cstdint>
#include <cstdlib>

#include "brenk_common/documents/sheet_limits.h"
#include "brenk_common/documents/xls_workbook_reader.h"
#include "brenk_common/error/errors.h"

using namespace brenk::documents;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  try {
    const Workbook workbook = XlsWorkbookReader().decode(bytes);
    if (workbook.sheetNames.isEmpty()) std::abort();
    for (const QString& name : workbook.sheetNames) {
      if (!workbook.sheets.contains(name)) std::abort();
      const QList<TypedRow> rows = workbook.sheets.value(name);
      if (rows.size() > kMaxSheetRows || (!rows.isEmpty() && rows.last().isEmpty())) std::abort();  // no trailing empty row
      for (const TypedRow& row : rows) {
        if (row.size() > kMaxSheetColumns) std::abort();
        for (const CellValue& cell : row) (void)cellText(cell);
      }
    }
  } catch (const brenk::Error& e) {
    if (e.toString().isEmpty()) std::abort();
  }
  return 0;
}
