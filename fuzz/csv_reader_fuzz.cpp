// Fuzz target of the CSV reader: any bytes give rows without a row of only empty cells, whose
// texts read the same from the table and from its rows.
#include <cstdint>
#include <cstdlib>

#include "brenk_common/documents/csv_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const brenk::documents::CsvTable table = brenk::documents::readCsv(bytes);
  const QList<QStringList> rows = table.toRows();
  if (rows.size() != table.rowCount()) std::abort();
  for (qsizetype r = 0; r < rows.size(); ++r) {
    const QStringList& row = rows.at(r);
    if (row.size() != table.cellCount(r)) std::abort();
    bool any = false;
    for (qsizetype c = 0; c < row.size(); ++c) {
      any = any || !row.at(c).isEmpty();
      if (row.at(c) != table.cell(r, c)) std::abort();
    }
    if (!any) std::abort();
  }
  return 0;
}
