/*
 * Reads the first worksheet of an .xlsx workbook held in memory into rows of text.
 * readRateSheetXlsx opens the ZIP archive, follows the package's relationships to the workbook
 * part, and that part's relationships to the worksheet and the shared strings. Each XML part is
 * inflated whole under a size limit and passed by parsePart to a small handler struct that
 * collects what it needs from expat's events. Shared strings must be parsed before the sheet,
 * because cells look up their text by index as they end. Problems found in the file are raised as
 * RateSheetError.
 */
#include <expat.h>
#include <zip.h>

#include <memory>
#include <optional>

#include "tools/standin/rate_sheet_reader.h"

namespace standin {

// The reader's parts, in a namespace of their own (the stand-in builds as unity files).
namespace rate_sheet_xlsx {

struct ZipCloser {
  // zip_discard closes the archive without writing anything back, which suits one opened for
  // reading only.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct XmlParserFree {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// The workbook's container, read from memory.
class WorkbookArchive {
 public:
  WorkbookArchive(std::string_view bytes, const RateSheetLimits& limits) : limits_(limits) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 means libzip neither copies nor frees the bytes, so the caller's buffer must outlive
    // this object.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source) {
      archive_.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
      // zip_open_from_source takes over the source only when it succeeds; after a failure it must
      // be freed here.
      if (!archive_) zip_source_free(source);
    }
    zip_error_fini(&error);
    if (!archive_) throw RateSheetError("The file is not an .xlsx workbook (it is no ZIP archive)");
  }

  // The lookup is exact, letter case included.
  bool has(const std::string& name) const { return zip_name_locate(archive_.get(), name.c_str(), 0) >= 0; }

  // The entry's bytes, counted as they are inflated, whatever its header declares.
  std::string read(const std::string& name) const {
    const zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
    if (index < 0) throw RateSheetError("The workbook has no part " + name);
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0));
    if (!file) throw RateSheetError("The workbook part " + name + " cannot be opened: " + zip_strerror(archive_.get()));
    std::string out;
    char chunk[16384];
    while (true) {
      const zip_int64_t got = zip_fread(file.get(), chunk, sizeof chunk);
      if (got < 0) throw RateSheetError("The workbook part " + name + " cannot be read: " + zip_file_strerror(file.get()));
      if (got == 0) break;
      // Checked before appending, so `out` stays within the limit: at the default of 33554432
      // bytes, an entry of exactly that size passes and one more byte is refused.
      if (out.size() + static_cast<std::size_t>(got) > limits_.maxEntryBytes) {
        throw RateSheetError("The workbook part " + name + " is larger than " + std::to_string(limits_.maxEntryBytes >> 20) +
                             " MB");
      }
      out.append(chunk, static_cast<std::size_t>(got));
    }
    return out;
  }

 private:
  // A reference, so the limits must outlive the archive object.
  const RateSheetLimits& limits_;
  std::unique_ptr<zip_t, ZipCloser> archive_;
};

// An element's name without its namespace prefix.
std::string_view localName(const XML_Char* name) {
  // The parser is created without namespace processing, so names arrive as written: "x:row" gives
  // "row" and "r:id" gives "id". The view points into expat's memory and is good only during the
  // callback.
  std::string_view text(name);
  const std::size_t colon = text.rfind(':');
  return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

const XML_Char* attribute(const XML_Char** attributes, std::string_view wanted) {
  // expat passes names and values in turn, ended by a null pointer. The first match wins, and null
  // means the attribute is absent.
  for (int i = 0; attributes[i]; i += 2) {
    if (localName(attributes[i]) == wanted) return attributes[i + 1];
  }
  return nullptr;
}

// One XML part through expat with the callbacks of `Handler` (start, end, text); document type
// declarations stop the parse.
template <typename Handler>
void parsePart(const std::string& partName, const std::string& xml, Handler& handler) {
  // Naming the encoding here overrides whatever the part's own XML declaration says.
  std::unique_ptr<XML_ParserStruct, XmlParserFree> parser(XML_ParserCreate("UTF-8"));
  if (!parser) throw RateSheetError("Out of memory reading " + partName);
  // The callbacks share this through expat's user data pointer. It can live on the stack because
  // XML_Parse runs them all before it returns.
  struct Context {
    XML_Parser parser;
    Handler* handler;
    std::optional<std::string> failure;
    bool doctype = false;
  } context{parser.get(), &handler, std::nullopt, false};
  XML_SetUserData(parser.get(), &context);
  XML_SetStartDoctypeDeclHandler(parser.get(), [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* c = static_cast<Context*>(data);
    c->doctype = true;
    XML_StopParser(c->parser, XML_FALSE);
  });
  XML_SetElementHandler(
      parser.get(),
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* c = static_cast<Context*>(data);
        // expat may still deliver some events after XML_StopParser; this check ignores them and so
        // keeps the first failure.
        if (c->failure || c->doctype) return;
        try {
          c->handler->start(localName(name), attributes);
        } catch (const RateSheetError& e) {
          c->failure = e.what();
          XML_StopParser(c->parser, XML_FALSE);
        }
      },
      [](void* data, const XML_Char* name) {
        auto* c = static_cast<Context*>(data);
        if (c->failure || c->doctype) return;
        try {
          c->handler->end(localName(name));
        } catch (const RateSheetError& e) {
          c->failure = e.what();
          XML_StopParser(c->parser, XML_FALSE);
        }
      });
  XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* text, int length) {
    auto* c = static_cast<Context*>(data);
    if (c->failure || c->doctype) return;
    try {
      c->handler->text(std::string_view(text, static_cast<std::size_t>(length)));
    } catch (const RateSheetError& e) {
      c->failure = e.what();
      XML_StopParser(c->parser, XML_FALSE);
    }
  });
  // XML_Parse takes its length as an int, hence the size check. The part is passed as the final
  // piece, so XML that breaks off early counts as an error.
  const bool parsed = xml.size() <= static_cast<std::size_t>(INT32_MAX) &&
                      XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
  // A stopped parse also makes XML_Parse fail, so the two causes for stopping come first;
  // otherwise they would be reported as malformed XML.
  if (context.doctype) {
    throw RateSheetError("The workbook part " + partName + " declares a document type, which is not allowed");
  }
  if (context.failure) throw RateSheetError(*context.failure);
  if (!parsed) {
    throw RateSheetError("The workbook part " + partName + " is not well-formed XML (line " +
                         std::to_string(XML_GetCurrentLineNumber(parser.get())) +
                         "): " + XML_ErrorString(XML_GetErrorCode(parser.get())));
  }
}

// The folder of a part ("xl/workbook.xml" gives "xl/") and a relationship target resolved from it.
std::string partFolder(const std::string& part) {
  const std::size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}
// A leading slash means the package root: "/xl/a.xml" gives "xl/a.xml". Each leading "../" drops
// the last folder: from "a/b/", "../c.xml" cuts the path to "a/" and gives "a/c.xml". At the root
// there is nothing left to drop and the path stays empty.
std::string resolveTarget(const std::string& folder, std::string target) {
  if (!target.empty() && target.front() == '/') return target.substr(1);
  std::string path = folder;
  while (target.rfind("../", 0) == 0) {
    target.erase(0, 3);
    if (!path.empty()) path.pop_back();
    const std::size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  }
  return path + target;
}
// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; an empty part name gives "_rels/.rels",
// the relationships of the package itself.
std::string relsOf(const std::string& part) {
  const std::size_t slash = part.rfind('/');
  return slash == std::string::npos ? "_rels/" + part + ".rels"
                                    : part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

struct Relationship {
  std::string id, type, target;
};

struct RelationshipsHandler {
  std::vector<Relationship> found;
  void start(std::string_view name, const XML_Char** attributes) {
    if (name != "Relationship") return;
    const XML_Char* id = attribute(attributes, "Id");
    const XML_Char* type = attribute(attributes, "Type");
    const XML_Char* target = attribute(attributes, "Target");
    // Entries without an id or a target cannot be followed and are dropped; a missing type is kept
    // as empty text, which matches none of the type endings looked for.
    if (id && target) found.push_back({id, type ? type : "", target});
  }
  void end(std::string_view) {}
  void text(std::string_view) {}
};

std::vector<Relationship> relationships(const WorkbookArchive& archive, const std::string& part) {
  const std::string name = relsOf(part);
  RelationshipsHandler handler;
  // A part without a relationships file gives an empty list rather than an error, which lets the
  // caller fall back on usual part names.
  if (archive.has(name)) parsePart(name, archive.read(name), handler);
  // The explicit move is needed: a member of a local object is not moved on return by itself.
  return std::move(handler.found);
}

// Only the ending is compared because the strict and transitional forms of Office Open XML begin
// their relationship types differently.
bool typeEndsWith(const std::string& type, std::string_view tail) {
  return type.size() >= tail.size() && type.compare(type.size() - tail.size(), tail.size(), tail) == 0;
}

struct WorkbookHandler {
  std::optional<std::string> firstSheetId;
  void start(std::string_view name, const XML_Char** attributes) {
    // The first sheet element with an id wins, in document order; one without an id is passed
    // over. The wanted "id" matches "r:id" but not "sheetId".
    if (name != "sheet" || firstSheetId) return;
    if (const XML_Char* id = attribute(attributes, "id")) firstSheetId = id;
  }
  void end(std::string_view) {}
  void text(std::string_view) {}
};

// Shared strings: the text of each <si>, its runs joined; phonetic runs left out.
struct SharedStringsHandler {
  explicit SharedStringsHandler(const RateSheetLimits& l) : limits(l) {}
  const RateSheetLimits& limits;
  // A string's position here is the index that cells use, so an empty item must be stored too.
  std::vector<std::string> strings;
  std::string current;
  bool inItem = false, inText = false;
  int phonetic = 0;
  void start(std::string_view name, const XML_Char**) {
    if (name == "si") {
      inItem = true;
      current.clear();
    } else if (name == "rPh") {
      ++phonetic;
    } else if (name == "t" && inItem && phonetic == 0) {
      inText = true;
    }
  }
  void end(std::string_view name) {
    if (name == "si") {
      // At the default of 100000 rows this allows 400000 strings.
      if (strings.size() >= limits.maxRows * 4) throw RateSheetError("The workbook has too many shared strings");
      strings.push_back(std::move(current));
      current.clear();
      inItem = false;
    } else if (name == "rPh") {
      --phonetic;
    } else if (name == "t") {
      inText = false;
    }
  }
  void text(std::string_view text) {
    if (!inText) return;
    // expat may hand over one text in several pieces, and an item may have several runs, so the
    // limit is applied to the joined length.
    if (current.size() + text.size() > limits.maxCellBytes) {
      throw RateSheetError("Shared string " + std::to_string(strings.size()) + " is longer than " +
                           std::to_string(limits.maxCellBytes) + " bytes");
    }
    current.append(text);
  }
};

// "C12" as a column index and a row number (0 where a part is missing).
bool parseCellReference(std::string_view reference, std::size_t& column, std::size_t& row) {
  std::size_t at = 0, letters = 0;
  column = 0;
  while (at < reference.size() && reference[at] >= 'A' && reference[at] <= 'Z') {
    if (++letters > 3) return false;
    // Letters count in base 26 without a zero: "C" is 3 and "AB" is 1 * 26 + 2 = 28. The column
    // therefore starts at 1, and callers subtract 1 for an index.
    column = column * 26 + static_cast<std::size_t>(reference[at] - 'A' + 1);
    ++at;
  }
  if (letters == 0) return false;
  row = 0;
  std::size_t digits = 0;
  while (at < reference.size() && reference[at] >= '0' && reference[at] <= '9') {
    // The caps of three letters and seven digits keep both numbers small: at most 18278 ("ZZZ")
    // and 9999999.
    if (++digits > 7) return false;
    row = row * 10 + static_cast<std::size_t>(reference[at] - '0');
    ++at;
  }
  // Anything after the digits makes the reference invalid, as in "C12x". A reference without
  // digits passes with row 0.
  return at == reference.size() && column > 0;
}

// Builds rows from the sheet's events: a row element opens `row`, each cell gathers its text in
// `value`, and the end of the cell stores it. The flags decide which text events count. `shared`
// is a reference, so the string list must outlive this handler and be filled already.
struct SheetHandler {
  SheetHandler(const RateSheetLimits& l, const std::vector<std::string>& s) : limits(l), shared(s) {}
  const RateSheetLimits& limits;
  const std::vector<std::string>& shared;
  std::vector<RateSheetRow> rows;
  RateSheetRow row;
  bool inRow = false, inCell = false, inValue = false, inInlineText = false;
  int phonetic = 0;
  std::size_t column = 0;  // of the current cell, from 0
  std::string type, value;

  // The message uses `row.number` and `column`, so both must be set for the current cell before
  // this is called.
  [[noreturn]] void fail(const std::string& why) const {
    throw RateSheetError("Row " + std::to_string(row.number) + ", column " + rateSheetColumnName(column) + ": " + why);
  }

  void start(std::string_view name, const XML_Char** attributes) {
    if (name == "row") {
      if (rows.size() >= limits.maxRows) throw RateSheetError("The sheet has more than " + std::to_string(limits.maxRows) + " rows");
      // A row without a number follows the one before it. Gaps are kept in the numbers alone:
      // after row 2, a row marked 5 is stored as 5 with no filler rows between.
      const std::size_t next = rows.empty() ? 1 : rows.back().number + 1;
      std::size_t number = next;
      if (const XML_Char* r = attribute(attributes, "r")) {
        const std::string_view text(r);
        number = 0;
        if (text.empty() || text.size() > 7) throw RateSheetError("A row has the bad number \"" + std::string(text) + "\"");
        for (char c : text) {
          if (c < '0' || c > '9') throw RateSheetError("A row has the bad number \"" + std::string(text) + "\"");
          number = number * 10 + static_cast<std::size_t>(c - '0');
        }
        // Numbers must rise, so a repeated row is refused; so is row 0, since `next` is at least
        // 1.
        if (number < next) throw RateSheetError("Row " + std::to_string(number) + " is out of order");
      }
      row = RateSheetRow{number, {}};
      inRow = true;
      column = 0;
    } else if (name == "c" && inRow) {
      // A cell without a reference takes the column after the last stored cell.
      std::size_t at = row.cells.size();
      if (const XML_Char* r = attribute(attributes, "r")) {
        std::size_t letterColumn = 0, rowNumber = 0;
        if (!parseCellReference(r, letterColumn, rowNumber)) {
          column = at;
          fail("the cell reference \"" + std::string(r) + "\" is not valid");
        }
        at = letterColumn - 1;
      }
      column = at;
      // Checked before the row is padded, so one far reference such as "ZZZ1" (index 18277) cannot
      // blow the row up under the default of 256 columns.
      if (at >= limits.maxColumns) fail("the sheet has more than " + std::to_string(limits.maxColumns) + " columns");
      // After A1 and C1 the row holds three cells, so B1 (index 1) is refused. This also makes
      // sure that the resize at the cell's end can only grow the row.
      if (at < row.cells.size()) fail("the cell is given twice or out of order");
      const XML_Char* t = attribute(attributes, "t");
      // A cell without a type holds a number, the format's default.
      type = t ? t : "n";
      value.clear();
      inCell = true;
    } else if (inCell && name == "v") {
      inValue = true;
    } else if (inCell && name == "rPh") {
      ++phonetic;
    } else if (inCell && name == "t" && type == "inlineStr" && phonetic == 0) {
      inInlineText = true;
    }
  }

  void end(std::string_view name) {
    if (name == "v") {
      inValue = false;
    } else if (name == "t") {
      inInlineText = false;
    } else if (name == "rPh") {
      --phonetic;
    } else if (name == "c" && inCell) {
      inCell = false;
      // Fills skipped columns with empty cells: with only A1 stored, C1 has column 2, so the row
      // grows to two cells and C1 becomes the third.
      row.cells.resize(column);
      row.cells.push_back(cellText());
    } else if (name == "row" && inRow) {
      inRow = false;
      rows.push_back(std::move(row));
      row = {};
    }
  }

  void text(std::string_view text) {
    // Text elsewhere is ignored, including a formula's source: a cell with the formula A1*2 and
    // the value 84 yields "84".
    if (!(inValue || inInlineText)) return;
    if (value.size() + text.size() > limits.maxCellBytes) {
      fail("the cell is longer than " + std::to_string(limits.maxCellBytes) + " bytes");
    }
    value.append(text);
  }

  std::string cellText() {
    if (type == "s") {
      std::size_t index = 0;
      // The shared index must be one to ten digits, so a shared-string cell without a value is
      // refused.
      if (value.empty() || value.size() > 10) fail("the shared string index \"" + value + "\" is not valid");
      for (char c : value) {
        if (c < '0' || c > '9') fail("the shared string index \"" + value + "\" is not valid");
        index = index * 10 + static_cast<std::size_t>(c - '0');
      }
      // With three shared strings, "2" gives the last one and "3" is refused.
      if (index >= shared.size()) {
        fail("shared string " + value + " is out of range (the workbook has " + std::to_string(shared.size()) + ")");
      }
      return shared[index];
    }
    // Only "1" counts as true; any other value, even an empty one, gives "FALSE".
    if (type == "b") return value == "1" ? "TRUE" : "FALSE";
    // Moving is fine because `value` is cleared when the next cell starts. Cell styles are not
    // read, so a date stored as a number comes out as that number.
    return std::move(value);  // numbers, inline strings, formula strings and errors as written
  }
};

}  // namespace rate_sheet_xlsx

std::vector<RateSheetRow> readRateSheetXlsx(std::string_view bytes, const RateSheetLimits& limits) {
  using namespace rate_sheet_xlsx;
  // Checked before the archive is opened; such a file would otherwise only be reported as no ZIP
  // archive.
  if (looksLikeLegacyWorkbook(bytes)) {
    throw RateSheetError("Legacy .xls workbooks are not supported; save the sheet as .xlsx and upload it again");
  }
  const WorkbookArchive archive(bytes, limits);
  std::string workbookPart;
  for (const Relationship& r : relationships(archive, "")) {
    // If several relationships have this type, the last one is used.
    if (typeEndsWith(r.type, "/officeDocument")) workbookPart = resolveTarget("", r.target);
  }
  if (workbookPart.empty()) workbookPart = "xl/workbook.xml";
  // Tells an ordinary ZIP file apart from a workbook before any of its XML is parsed.
  if (!archive.has(workbookPart)) throw RateSheetError("The file is not an .xlsx workbook (it has no workbook part)");
  WorkbookHandler workbook;
  parsePart(workbookPart, archive.read(workbookPart), workbook);
  const std::vector<Relationship> links = relationships(archive, workbookPart);
  std::string sheetPart, sharedPart;
  for (const Relationship& r : links) {
    // Targets are relative to the folder of the workbook part: "worksheets/sheet1.xml" beside
    // "xl/workbook.xml" becomes "xl/worksheets/sheet1.xml".
    if (workbook.firstSheetId && r.id == *workbook.firstSheetId) sheetPart = resolveTarget(partFolder(workbookPart), r.target);
    if (typeEndsWith(r.type, "/sharedStrings")) sharedPart = resolveTarget(partFolder(workbookPart), r.target);
  }
  // The path is also empty when the workbook lists no sheet with an id, or when that id has no
  // relationship.
  if (sheetPart.empty() || !archive.has(sheetPart)) throw RateSheetError("The workbook has no worksheet");
  if (sharedPart.empty()) sharedPart = partFolder(workbookPart) + "sharedStrings.xml";
  SharedStringsHandler strings(limits);
  // The part is optional, as a workbook may hold only numbers and inline strings. The list is then
  // empty, and a cell that asks for a shared string fails as out of range.
  if (!sharedPart.empty() && archive.has(sharedPart)) parsePart(sharedPart, archive.read(sharedPart), strings);
  SheetHandler sheet(limits, strings.strings);
  parsePart(sheetPart, archive.read(sheetPart), sheet);
  return std::move(sheet.rows);
}

}  // namespace standin
