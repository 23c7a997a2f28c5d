// Fuzz target of the CSV reader: any bytes give rows without a row of only empty cells.
#include <cstdint>
#include <cstdlib>

#include "brenk_common/documents/csv_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const QStringList& row : brenk::documents::readCsv(bytes)) {
    bool any = false;
    for (const QString& cell : row) any = any || !cell.isEmpty();
    if (!any) std::abort();
  }
  return 0;
}
