#pragma once

#include <string>
#include <vector>

#include "tools/standin/document_store.h"
#include "tools/standin/rate_sheet_reader.h"

namespace standin {

// The column names of the rate book's sheets, in the template's order.
extern const char* const kRateSheetColumns[8];

// The products of a read sheet: its first row that is not blank names the columns (the eight
// above, in any order and letter case; others are ignored, and "Name" must be there); every
// later row that is not blank is one product with the named texts (empty cells left out) and a
// number for Price. A row without a name, or a price that is not a plain number, fails with
// its row and column; a sheet with no product fails too.
std::vector<Json> rateSheetProducts(const std::vector<RateSheetRow>& rows);

// The rows of an uploaded sheet, by the file's name: .xlsx through the workbook reader, .csv
// through the CSV reader; a legacy .xls and any other type fail with a message.
std::vector<RateSheetRow> readUploadedRateSheet(const std::string& fileName, std::string_view bytes,
                                                const RateSheetLimits& limits = {});

}  // namespace standin
