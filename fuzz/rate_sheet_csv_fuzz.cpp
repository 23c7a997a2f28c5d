// Fuzz target of the stand-in's CSV rate-sheet reader: any input reads or fails with the
// reader's own error, and the cells it read, written as CSV and read again, are the same cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/standin/rate_sheet_reader.h"
#include "tools/standin/rate_sheet_writer.h"

namespace {

std::vector<std::vector<std::string>> cellsOf(const std::vector<standin::RateSheetRow>& rows) {
  std::vector<std::vector<std::string>> out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.push_back(row.cells);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  standin::RateSheetLimits limits;
  limits.maxRows = 2000;
  limits.maxColumns = 64;
  limits.maxCellBytes = 4096;
  std::vector<standin::RateSheetRow> rows;
  try {
    rows = standin::readRateSheetCsv(text, limits);
  } catch (const standin::RateSheetError&) {
    return 0;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].number != i + 1 || rows[i].cells.empty()) std::abort();
  }
  const auto cells = cellsOf(rows);
  const std::string written = standin::writeRateSheetCsv(cells);
  std::vector<standin::RateSheetRow> again;
  try {
    again = standin::readRateSheetCsv(written, limits);
  } catch (const standin::RateSheetError&) {
    std::abort();  // what was read is always written readably
  }
  if (cellsOf(again) != cells) std::abort();
  return 0;
}
