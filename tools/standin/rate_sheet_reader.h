#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// The rate-sheet reader of the stand-in's rate-book parser: the cells of the first worksheet of
// an .xlsx workbook, or of a .csv sheet, read whole before anything is stored. Plain C++ (libzip
// and expat for workbooks), so the fuzz targets build it alone.

// What a sheet may hold; past any of these it is refused.
struct RateSheetLimits {
  std::size_t maxEntryBytes = 32u << 20;  // each ZIP entry, counted as it is inflated
  std::size_t maxRows = 100000;
  std::size_t maxColumns = 256;
  std::size_t maxCellBytes = 32767;
};

// One row as the sheet numbers it (from 1), its cells from column A; missing cells are empty.
struct RateSheetRow {
  std::size_t number = 0;
  std::vector<std::string> cells;
  bool operator==(const RateSheetRow&) const = default;
};

// A sheet the reader cannot take; the message says why and, for a cell, names its row and column.
class RateSheetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "A", "B", ..., "Z", "AA", ... for a column index from 0.
std::string rateSheetColumnName(std::size_t column);

// A CSV sheet: fields separated by commas; a field in double quotes may hold commas, doubled
// double quotes and line breaks; a UTF-8 byte-order mark is skipped; lines end in LF, CR LF or CR.
// Every line is a row (an empty line is a row of one empty cell); a final line end adds none.
std::vector<RateSheetRow> readRateSheetCsv(std::string_view bytes, const RateSheetLimits& limits = {});

// The first worksheet of an .xlsx workbook, found through the package's and the workbook's
// relationships, with shared and inline strings and numbers as written. Document type
// declarations are refused (so no entity is ever expanded).
std::vector<RateSheetRow> readRateSheetXlsx(std::string_view bytes, const RateSheetLimits& limits = {});

// True when the bytes start like a legacy (compound file) workbook.
bool looksLikeLegacyWorkbook(std::string_view bytes);

}  // namespace standin
