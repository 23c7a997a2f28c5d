// Fuzz target of the stand-in's workbook rate-sheet reader: any bytes read as rows or fail with
// the reader's own error, within its limits (a small entry limit here, so bombs stop early).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/standin/rate_sheet_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  standin::RateSheetLimits limits;
  limits.maxEntryBytes = 1u << 20;
  limits.maxRows = 2000;
  limits.maxColumns = 64;
  limits.maxCellBytes = 4096;
  try {
    const auto rows = standin::readRateSheetXlsx(bytes, limits);
    std::size_t last = 0;
    for (const auto& row : rows) {
      if (row.number <= last || row.cells.size() > limits.maxColumns) std::abort();
      for (const auto& cell : row.cells) {
        if (cell.size() > limits.maxCellBytes) std::abort();
      }
      last = row.number;
    }
    if (rows.size() > limits.maxRows) std::abort();
  } catch (const standin::RateSheetError&) {
  }
  return 0;
}
