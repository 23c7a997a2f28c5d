/*
 * Turns an uploaded rate sheet into JSON products. readUploadedRateSheet picks a reader by the
 * file name's extension, after a look at the first bytes, and returns plain rows.
 * rateSheetProducts takes such rows, uses the first non-blank one to map columns to product
 * fields, and builds one object from each later non-blank row. Nothing is kept between calls, and
 * the first bad cell or row stops the work with a RateSheetError, so a caller gets the whole list
 * or none of it.
 */
#include "tools/standin/rate_sheet_products.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>

namespace standin {

// Lower-cased, these names are also the keys of the product objects, so renaming a column renames
// its key.
const char* const kRateSheetColumns[8] = {"Name", "Brand",   "Category",    "Price",
                                          "Unit", "Country", "Description", "Specifications"};

namespace {

std::string trimmedRateSheetText(const std::string& text) {
  // std::isspace is undefined for negative values, so bytes are taken as unsigned char; otherwise
  // UTF-8 bytes above 0x7F could break it.
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  auto first = std::find_if_not(text.begin(), text.end(), space);
  // The backward search ends at `first`, so a text of spaces alone gives an empty range instead of
  // running past its start.
  auto last = std::find_if_not(text.rbegin(), std::make_reverse_iterator(first), space).base();
  return std::string(first, last);
}

std::string lowerRateSheetText(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool blankRateSheetRow(const RateSheetRow& row) {
  // A row with no cells counts as blank too, since all_of is true for an empty range.
  return std::all_of(row.cells.begin(), row.cells.end(),
                     [](const std::string& cell) { return trimmedRateSheetText(cell).empty(); });
}

// Whether `text` is valid UTF-8: the JSON writer, which stores the products, refuses anything else.
bool validUtf8(const std::string& text) {
  try {
    (void)Json(text).dump(-1, ' ', false, Json::error_handler_t::strict);
    return true;
  } catch (const Json::type_error&) {
    return false;
  }
}

// The first cell of the sheet that is not valid UTF-8 (a sheet saved in another encoding) is
// named by its row and column; its text is not repeated, it could not be shown.
void requireUtf8Cells(const std::vector<RateSheetRow>& rows) {
  for (const RateSheetRow& row : rows) {
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      if (!validUtf8(row.cells[i])) {
        throw RateSheetError("Row " + std::to_string(row.number) + ", column " + rateSheetColumnName(i) +
                             ": the text is not valid UTF-8; save the sheet as UTF-8 and upload it again");
      }
    }
  }
}

std::string rateSheetExtension(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? std::string() : lowerRateSheetText(fileName.substr(dot + 1));
}

}  // namespace

std::vector<Json> rateSheetProducts(const std::vector<RateSheetRow>& rows) {
  // Must come first: the error messages below quote headings and cell texts, which are then known
  // to be valid UTF-8.
  requireUtf8Cells(rows);
  auto at = std::find_if_not(rows.begin(), rows.end(), blankRateSheetRow);
  if (at == rows.end()) throw RateSheetError("The sheet is empty");
  // Which product field each column of the header row fills ("" for none).
  std::vector<std::string> fields;
  // Runs parallel to `fields`: the heading as the sheet spells it, for error messages.
  std::vector<std::string> labels;
  bool named = false;
  for (const std::string& cell : at->cells) {
    const std::string heading = lowerRateSheetText(trimmedRateSheetText(cell));
    std::string field;
    for (const char* column : kRateSheetColumns) {
      // " PRICE " is trimmed and lowered to "price" and matches "Price". Two columns with the same
      // heading fill the same field, and the later non-empty cell wins.
      if (heading == lowerRateSheetText(column)) field = heading;
    }
    named = named || field == "name";
    fields.push_back(field);
    labels.push_back(trimmedRateSheetText(cell));
  }
  if (!named) {
    throw RateSheetError("Row " + std::to_string(at->number) + ": the first row must name the columns, and the Name column is missing");
  }
  std::vector<Json> products;
  for (++at; at != rows.end(); ++at) {
    if (blankRateSheetRow(*at)) continue;
    Json product = Json::object();
    // Rows may be shorter or longer than the header: missing cells leave their fields out, and
    // cells past the last heading are ignored.
    for (std::size_t i = 0; i < fields.size() && i < at->cells.size(); ++i) {
      if (fields[i].empty()) continue;
      const std::string text = trimmedRateSheetText(at->cells[i]);
      if (text.empty()) continue;
      if (fields[i] == "price") {
        double price = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), price);
        // from_chars stops at the first character it cannot use, so the end must be checked: "12.5
        // kg" parses 12.5 but stops at the space and is refused.
        if (error != std::errc() || end != text.data() + text.size() || text.front() == '+') {
          throw RateSheetError("Row " + std::to_string(at->number) + ", column " + labels[i] + " (" +
                               rateSheetColumnName(i) + "): \"" + text + "\" is not a number");
        }
        product["price"] = price;
      } else {
        product[fields[i]] = text;
      }
    }
    if (!product.contains("name")) {
      // The find cannot miss, because the header check above made sure that a name column exists.
      const auto nameColumn = static_cast<std::size_t>(std::find(fields.begin(), fields.end(), "name") - fields.begin());
      throw RateSheetError("Row " + std::to_string(at->number) + ", column " + labels[nameColumn] + " (" +
                           rateSheetColumnName(nameColumn) + "): a product needs a name");
    }
    products.push_back(std::move(product));
  }
  if (products.empty()) throw RateSheetError("The sheet has no products below its column names");
  return products;
}

std::vector<RateSheetRow> readUploadedRateSheet(const std::string& fileName, std::string_view bytes,
                                                const RateSheetLimits& limits) {
  const std::string extension = rateSheetExtension(fileName);
  // The bytes are checked as well as the extension, so a legacy workbook renamed to .xlsx or .csv
  // still gets the message that explains it.
  if (extension == "xls" || looksLikeLegacyWorkbook(bytes)) {
    throw RateSheetError("Legacy .xls workbooks are not supported; save the sheet as .xlsx and upload it again");
  }
  if (extension == "xlsx") return readRateSheetXlsx(bytes, limits);
  if (extension == "csv") return readRateSheetCsv(bytes, limits);
  throw RateSheetError("Unsupported file type \"" + fileName + "\"; upload an .xlsx or .csv sheet");
}

}  // namespace standin
