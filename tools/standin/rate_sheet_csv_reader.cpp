/*
 * Splits CSV text into rows in one forward pass and throws RateSheetError, with the position where
 * it can, on malformed or oversized input. Characters collect in a cell, cells in a row and rows
 * in the result, with limits tested before each is added. Two small helpers name columns by letter
 * and recognise a file by its leading bytes.
 */
#include "tools/standin/rate_sheet_reader.h"

namespace standin {

// Takes a zero-based index. The letters have no zero digit, hence the column - 1 in each step: 27
// becomes 28, gives 'B' and leaves 1, which gives 'A', so the name is "AB".
std::string rateSheetColumnName(std::size_t column) {
  std::string name;
  ++column;
  while (column > 0) {
    const std::size_t rest = (column - 1) % 26;
    name.insert(name.begin(), static_cast<char>('A' + rest));
    column = (column - 1) / 26;
  }
  return name;
}

namespace {

class CsvSheetReader {
 public:
  CsvSheetReader(std::string_view bytes, const RateSheetLimits& limits) : text_(bytes), limits_(limits) {
    // Left in place, the byte order mark would join the first cell and hide an opening quote.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
  }

  std::vector<RateSheetRow> read() {
    while (at_ < text_.size()) readRow();
    // Moves the rows out, so a reader is good for one read.
    return std::move(rows_);
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    // Both lists hold finished items only, so their sizes point at the row and cell being read.
    throw RateSheetError("Row " + std::to_string(rows_.size() + 1) + ", column " + rateSheetColumnName(row_.size()) +
                         ": " + why);
  }

  void addCell() {
    if (row_.size() >= limits_.maxColumns) fail("the row has more than " + std::to_string(limits_.maxColumns) + " columns");
    row_.push_back(std::move(cell_));
    cell_.clear();
  }
  void addChar(char c) {
    if (cell_.size() >= limits_.maxCellBytes) fail("the cell is longer than " + std::to_string(limits_.maxCellBytes) + " bytes");
    cell_.push_back(c);
  }
  // Consumes a line end at the read position, if there is one.
  bool lineEnd() {
    if (text_[at_] == '\n') {
      ++at_;
      return true;
    }
    if (text_[at_] == '\r') {
      at_ += (at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ? 2 : 1;
      return true;
    }
    return false;
  }

  void readRow() {
    if (rows_.size() >= limits_.maxRows) {
      throw RateSheetError("The sheet has more than " + std::to_string(limits_.maxRows) + " rows");
    }
    row_.clear();
    cell_.clear();
    while (true) {
      // A quote opens a quoted field only at the start of a cell; later in plain text it is an
      // ordinary character.
      if (at_ < text_.size() && text_[at_] == '"') {
        ++at_;
        readQuoted();
      } else {
        while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\n' && text_[at_] != '\r') addChar(text_[at_++]);
      }
      // The end of the text also ends the row, so "a," gives two cells, "a" and an empty one.
      if (at_ >= text_.size()) break;
      if (text_[at_] == ',') {
        ++at_;
        addCell();
        continue;
      }
      if (lineEnd()) break;
      fail("text follows a closing quote");
    }
    addCell();
    // Numbers count from 1 and follow rows, not lines, as a quoted cell may span several lines. A
    // blank line still makes a row with one empty cell.
    rows_.push_back(RateSheetRow{rows_.size() + 1, std::move(row_)});
    row_ = {};
  }

  void readQuoted() {
    while (true) {
      if (at_ >= text_.size()) fail("a quoted field is not closed");
      // Commas and line ends are kept as text here, and a doubled quote stands for one: "a""b"
      // reads as a"b.
      const char c = text_[at_++];
      if (c != '"') {
        addChar(c);
      } else if (at_ < text_.size() && text_[at_] == '"') {
        addChar('"');
        ++at_;
      } else {
        return;
      }
    }
  }

  std::string_view text_;
  // Held by reference, so the limits must outlive the reader.
  const RateSheetLimits& limits_;
  std::size_t at_ = 0;
  std::vector<RateSheetRow> rows_;
  std::vector<std::string> row_;
  std::string cell_;
};

}  // namespace

std::vector<RateSheetRow> readRateSheetCsv(std::string_view bytes, const RateSheetLimits& limits) {
  return CsvSheetReader(bytes, limits).read();
}

bool looksLikeLegacyWorkbook(std::string_view bytes) {
  // The explicit length fixes the comparison at eight bytes; shorter input simply does not match.
  return bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

}  // namespace standin
