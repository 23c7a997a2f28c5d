/*
 * Writes rows of text as a CSV sheet or as a minimal .xlsx workbook, both returned as bytes in a
 * string. The CSV side appends fields straight to the output and quotes those that need it. The
 * workbook side builds the sheet's XML, adds four small fixed or nearly fixed parts, and has
 * libzip pack them into a memory buffer that is then read back. The parts refer to each other by
 * path and relationship id, so the constants, the workbook text and the entry names must change
 * together. Failures in libzip surface as std::runtime_error.
 */
#include "tools/standin/rate_sheet_writer.h"

#include <zip.h>

#include <charconv>
#include <stdexcept>
#include <utility>

#include "tools/standin/rate_sheet_reader.h"

namespace standin {

namespace rate_sheet_writing {

bool csvNeedsQuotes(const std::string& field, bool first) {
  // The reader skips a byte-order mark at the start of the file, so a first field that begins with
  // one would lose it; an opening quote in front keeps it as data.
  if (first && field.rfind("\xEF\xBB\xBF", 0) == 0) return true;
  return field.find_first_of(",\"\n\r") != std::string::npos;
}

std::string xmlEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // XML parsers turn a raw carriage return into a line feed; a character reference survives.
      case '\r': out += "&#13;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// A plain decimal number, written the way the sheet's numbers are: "42.5", "-3", "1e3".
bool looksNumeric(const std::string& text) {
  // from_chars alone would accept ".5" and "5."; these stay text so that they keep the spelling
  // they were given.
  if (text.empty() || text.size() > 32 || text.front() == '+' || text.front() == '.' || text.back() == '.') return false;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "42.5" is a number, "42.5 m" is text.
  return error == std::errc() && end == text.data() + text.size();
}

// Each Override names a part by its absolute path, which must match an entry name in
// writeRateSheetXlsx.
constexpr const char* kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(</Types>)";
// The target is relative to the package root and leads a reader to the workbook part.
constexpr const char* kPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
// The id here must equal the r:id of the sheet element in the workbook part; the target is
// relative to the "xl/" folder.
constexpr const char* kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(</Relationships>)";

}  // namespace rate_sheet_writing

std::string writeRateSheetCsv(const std::vector<std::vector<std::string>>& rows) {
  using namespace rate_sheet_writing;
  std::string out;
  bool first = true;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out.push_back(',');
      const std::string& field = row[i];
      if (csvNeedsQuotes(field, first)) {
        out.push_back('"');
        for (char c : field) {
          // A quote inside a quoted field is doubled: the field 5" pipe is written as "5"" pipe".
          if (c == '"') out.push_back('"');
          out.push_back(c);
        }
        out.push_back('"');
      } else {
        out += field;
      }
      first = false;
    }
    // A first row without fields also ends the start of the file, since its line feed now comes
    // before any later field.
    first = false;
    out.push_back('\n');
  }
  return out;
}

std::string writeRateSheetXlsx(const std::vector<std::vector<std::string>>& rows, const std::string& sheetName) {
  using namespace rate_sheet_writing;
  std::string sheet =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Sheet rows count from 1, so index 0 becomes row "1" and its third cell gets the reference
    // "C1".
    const std::string number = std::to_string(r + 1);
    sheet += "<row r=\"" + number + "\">";
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const std::string& text = rows[r][c];
      // Empty cells can be left out because each written cell carries its own reference; a reader
      // fills the gap from that.
      if (text.empty()) continue;
      const std::string reference = rateSheetColumnName(c) + number;
      if (looksNumeric(text)) {
        sheet += "<c r=\"" + reference + "\"><v>" + text + "</v></c>";
      } else {
        // Without xml:space="preserve", spreadsheet programs may drop spaces at either end of the
        // text.
        sheet += "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + xmlEscaped(text) +
                 "</t></is></c>";
      }
    }
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";
  const std::string workbook =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
      "<sheet name=\"" + xmlEscaped(sheetName) + R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)";

  // This array owns the bytes of the parts. libzip does not copy them and reads them only in
  // zip_close, so the array must live until then.
  const std::pair<const char*, std::string> entries[] = {{"[Content_Types].xml", kContentTypes},
                                                         {"_rels/.rels", kPackageRels},
                                                         {"xl/workbook.xml", workbook},
                                                         {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                                                         {"xl/worksheets/sheet1.xml", std::move(sheet)}};
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!target) throw std::runtime_error("cannot make a workbook buffer");
  // The archive takes over one reference to the buffer and gives it up when closed or discarded;
  // this second one keeps the buffer alive for reading back.
  zip_source_keep(target);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (!archive) {
    zip_source_free(target);
    throw std::runtime_error("cannot start a workbook");
  }
  for (const auto& [name, bytes] : entries) {
    zip_source_t* part = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!part || zip_file_add(archive, name, part, ZIP_FL_ENC_UTF_8) < 0) {
      // A part belongs to the archive only once zip_file_add succeeds, so on failure it is freed
      // here.
      if (part) zip_source_free(part);
      zip_discard(archive);
      zip_source_free(target);
      throw std::runtime_error(std::string("cannot add ") + name + " to a workbook");
    }
  }
  if (zip_close(archive) < 0) {
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    zip_discard(archive);
    zip_source_free(target);
    throw std::runtime_error("cannot finish a workbook");
  }
  std::string out;
  if (zip_source_open(target) == 0) {
    zip_source_seek(target, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    if (size > 0) {
      out.resize(static_cast<std::size_t>(size));
      const zip_int64_t got = zip_source_read(target, out.data(), static_cast<zip_uint64_t>(size));
      // Cuts the string to what was really read; a failed read leaves it empty and is reported
      // below.
      out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    zip_source_close(target);
  }
  zip_source_free(target);
  if (out.empty()) throw std::runtime_error("cannot read the workbook back");
  return out;
}

}  // namespace standin
