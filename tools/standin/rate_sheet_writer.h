#pragma once

#include <string>
#include <vector>

namespace standin {

// The writing side of the rate sheets: CSV as the reader reads it, and a one-sheet .xlsx
// workbook (inline strings; a cell that reads as a number is written as one) for the template
// the stand-in serves and for fixtures.

// Fields joined by commas, each row ended by a line feed; a field holding a comma, a double
// quote, a line feed or a carriage return (or a byte-order mark at the very start) is quoted.
std::string writeRateSheetCsv(const std::vector<std::vector<std::string>>& rows);

// A workbook whose first (only) worksheet, named `sheetName`, holds `rows` from A1.
std::string writeRateSheetXlsx(const std::vector<std::vector<std::string>>& rows,
                               const std::string& sheetName = "Rate book");

}  // namespace standin
