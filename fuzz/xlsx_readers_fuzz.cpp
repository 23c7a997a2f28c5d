// Fuzz target of the two workbook readers on the same input: each either reads the workbook or
// refuses it with a failure that has a text; neither crashes nor inflates past its limit.
#include <cstdint>
#include <cstdlib>

#include "brenk_common/documents/xlsx_raw_reader.h"
#include "brenk_common/documents/xlsx_workbook_reader.h"
#include "brenk_common/error/errors.h"

using namespace brenk::documents;

namespace {
// Large enough that a part nested deeper than the readers allow reaches the XML reader.
constexpr qint64 kLimit = 4 * 1024 * 1024;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  try {
    const RawWorkbook raw = loadExcelRaw(bytes, kLimit);
    if (raw.sheetNames.isEmpty()) std::abort();
    for (const QStringList& row : raw.sheets.value(raw.sheetNames.first())) {
      if (row.size() > kMaxSheetColumns) std::abort();
    }
  } catch (const brenk::Error& e) {
    if (e.toString().isEmpty()) std::abort();
  }
  try {
    const Workbook workbook = XlsxWorkbookReader(kLimit).decode(bytes);
    for (const QString& name : workbook.sheetNames) {
      for (const TypedRow& row : workbook.sheets.value(name)) {
        if (row.size() > kMaxSheetColumns) std::abort();
        for (const CellValue& cell : row) (void)cellText(cell);
      }
    }
  } catch (const brenk::Error& e) {
    if (e.toString().isEmpty()) std::abort();
  }
  return 0;
}
