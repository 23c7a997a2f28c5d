#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brenk_common/documents/zip_archive.h"
#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/rate_sheet_products.h"
#include "tools/standin/rate_sheet_reader.h"
#include "tools/standin/rate_sheet_writer.h"

using standin::Json;
using standin::RateSheetError;
using Cells = std::vector<std::vector<std::string>>;

namespace {

// Drops the row numbers so that a test can compare cell text alone. Where numbering matters, the
// workbook test compares whole RateSheetRow values instead.
Cells cellsOf(const std::vector<standin::RateSheetRow>& rows) {
  Cells out;
  for (const auto& row : rows) out.push_back(row.cells);
  return out;
}

// Turns a refusal into text that a table can compare. Another exception type passes through and
// fails the test, and a read that succeeds yields "(no error)", which matches none of the expected
// messages.
std::string errorOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const RateSheetError& e) {
    return e.what();
  }
  return "(no error)";
}

// Both are XML namespaces. kRels also serves as the stem of the relationship types, put in for %1
// below.
const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A workbook of our own parts: the package and workbook relationships, the sheet and, when
// given, shared strings.
std::string workbookWith(const std::string& sheetData, const std::vector<std::string>& shared = {},
                         const std::string& workbookPrefix = "") {
  using brenk::documents::ZipEntry;
  // The target counts from the package root here, while the targets in the workbook's own
  // relationships below count from xl/.
  const QString pkgRels = QStringLiteral(
                              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"%1/officeDocument\" Target=\"xl/workbook.xml\"/>"
                              "</Relationships>")
                              .arg(QString::fromLatin1(kRels));
  // The Id must equal the r:id of the sheet element below. "worksheets/data.xml" resolves to the
  // entry xl/worksheets/data.xml, the name the size error later reports.
  QString links = QStringLiteral("<Relationship Id=\"rId7\" Type=\"%1/worksheet\" Target=\"worksheets/data.xml\"/>")
                      .arg(QString::fromLatin1(kRels));
  // workbookPrefix lands before the root element, the one place where XML allows a document type,
  // so a test can inject one.
  QList<ZipEntry> entries{{QStringLiteral("_rels/.rels"), pkgRels.toUtf8()},
                          {QStringLiteral("xl/workbook.xml"),
                           QString::fromStdString(workbookPrefix + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRels +
                                                  "\"><sheets><sheet name=\"Rates\" sheetId=\"1\" r:id=\"rId7\"/>"
                                                  "</sheets></workbook>")
                               .toUtf8()}};
  // With no shared strings, both the part and its relationship are left out, so the workbook stays
  // consistent.
  if (!shared.empty()) {
    links += QStringLiteral("<Relationship Id=\"rId8\" Type=\"%1/sharedStrings\" Target=\"strings.xml\"/>")
                 .arg(QString::fromLatin1(kRels));
    std::string items;
    // Each item carries a phonetic run "x" beside its text, so a reader that joined all text would
    // return "Namex" for "Name". The strings go in unescaped and must already be valid XML text.
    for (const auto& s : shared) items += "<si><r><t>" + s + "</t></r><rPh><t>x</t></rPh></si>";
    entries.append({QStringLiteral("xl/strings.xml"), QByteArray::fromStdString("<sst xmlns=\"" + std::string(kMain) + "\">" + items + "</sst>")});
  }
  // Added after the shared strings branch because links must be complete before it is copied into
  // this part.
  entries.append({QStringLiteral("xl/_rels/workbook.xml.rels"),
                  QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">%1"
                                 "</Relationships>")
                      .arg(links)
                      .toUtf8()});
  // sheetData is raw XML, so callers can write cells with gaps, odd references or bad indexes.
  entries.append({QStringLiteral("xl/worksheets/data.xml"),
                  QByteArray::fromStdString("<worksheet xmlns=\"" + std::string(kMain) + "\"><sheetData>" + sheetData +
                                            "</sheetData></worksheet>")});
  return brenk::documents::writeZip(entries).toStdString();
}

// Both headers of the sheet entry declare 200 bytes; it inflates to 40 MiB.
std::string workbookLargerThanDeclared() {
  // 40 × 1,048,576 = 41,943,040 spaces, well past the 32 MB named in the expected error.
  const std::string spaces(40u << 20, ' ');
  std::string bytes = workbookWith(spaces);
  // Must repeat the wrapper used in workbookWith character for character. Its length is the number
  // searched for in the archive, so if the two drift apart the loop below finds nothing to
  // replace.
  const std::string sheet = "<worksheet xmlns=\"" + std::string(kMain) + "\"><sheetData>" + spaces + "</sheetData></worksheet>";
  // ZIP stores sizes as four bytes, lowest first: 200 becomes C8 00 00 00.
  const auto little = [](std::uint32_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
                       static_cast<char>(v >> 24)};
  };
  const std::string real = little(static_cast<std::uint32_t>(sheet.size())), declared = little(200);
  // Searches for the size as plain bytes instead of parsing the headers. The replacement is also
  // four bytes long, so the offsets recorded in the archive stay right, and the search resumes
  // just after each one.
  for (std::size_t at = bytes.find(real); at != std::string::npos; at = bytes.find(real, at + 4)) bytes.replace(at, 4, declared);
  return bytes;
}

}  // namespace

// The table fixes the row rules. LF, CRLF and a lone CR each end a row outside quotes but are kept
// inside them, and a final line end starts no extra row. In "a\rb\r\n\nc," the blank line gives a
// row with one empty cell, and the last comma gives "c" an empty neighbour. Empty text gives no
// rows at all.
TEST(RateSheetCsv, ReadsQuotedFieldsLineEndsAndTheByteOrderMark) {
  struct Case {
    const char* text;
    Cells cells;
  } cases[] = {
      {"a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {"\xEF\xBB\xBFName,Price\r\nRoof,12\r\n", {{"Name", "Price"}, {"Roof", "12"}}},
      {"\"x, y\",\"say \"\"hi\"\"\"\n", {{"x, y", "say \"hi\""}}},
      {"\"two\nlines\",\"cr\ronly\",\"crlf\r\nin\"", {{"two\nlines", "cr\ronly", "crlf\r\nin"}}},
      {"a\rb\r\n\nc,", {{"a"}, {"b"}, {""}, {"c", ""}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(cellsOf(standin::readRateSheetCsv(c.text)), c.cells) << c.text;
  // Writing what was read and reading it again gives the same cells.
  const Cells tricky{{"\xEF\xBB\xBF" "bom", "a,b", "q\"", "lf\n", "cr\r", ""}, {""}, {"=1+2", " spaced "}};
  // The first cell begins with the byte order mark itself, which the reader strips from the start
  // of a file, so the writer's output must keep that cell distinguishable. The row holding one
  // empty cell must also come back as a row.
  EXPECT_EQ(cellsOf(standin::readRateSheetCsv(standin::writeRateSheetCsv(tricky))), tricky);

  struct Bad {
    const char* text;
    const char* error;
  } bad[] = {
      {"Name\nok,\"never closed", "Row 2, column B: a quoted field is not closed"},
      {"\"a\"b", "Row 1, column A: text follows a closing quote"},
  };
  // Positions count from row 1 and column A. The unclosed field is reported where it stands, after
  // "ok," in the second row.
  for (const Bad& b : bad) EXPECT_EQ(errorOf([&] { standin::readRateSheetCsv(b.text); }), b.error);
  // The limits are small enough that each text below breaks just one: four columns against three,
  // six bytes in "longer" against four, three rows against two.
  standin::RateSheetLimits limits;
  limits.maxColumns = 3;
  limits.maxCellBytes = 4;
  limits.maxRows = 2;
  EXPECT_EQ(errorOf([&] { standin::readRateSheetCsv("a,b,c,d", limits); }), "Row 1, column D: the row has more than 3 columns");
  EXPECT_EQ(errorOf([&] { standin::readRateSheetCsv("a\nlonger", limits); }), "Row 2, column A: the cell is longer than 4 bytes");
  EXPECT_EQ(errorOf([&] { standin::readRateSheetCsv("a\nb\nc", limits); }), "The sheet has more than 2 rows");
}

TEST(RateSheetXlsx, ReadsTheFirstSheetWithSharedAndInlineStringsWhereItsCellsStand) {
  // Our own writer's workbook reads back cell for cell.
  const Cells written{{"Name", "Price", "Note"}, {"Gutter & <downpipe>", "42.5", "say \"hi\"\r\nok"}, {"", "", "last"}};
  // The leading empty cells of the last row must survive so that "last" stays in the third column.
  // The CR LF inside the Note cell is a second trap, because XML parsing turns a literal CR LF
  // into LF.
  EXPECT_EQ(cellsOf(standin::readRateSheetXlsx(standin::writeRateSheetXlsx(written))),
            (Cells{written[0], written[1], {"", "", "last"}}));
  // Shared strings (runs joined, phonetic text left out), gaps kept, rows numbered as written.
  const auto rows = standin::readRateSheetXlsx(workbookWith(
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"C2\" t=\"s\"><v>1</v></c></row>"
      "<row r=\"5\"><c r=\"B5\"><v>7</v></c><c r=\"C5\" t=\"b\"><v>1</v></c>"
      "<c r=\"D5\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c></row>",
      {"Name", "Price"}));
  // Rows 3 and 4 are absent from the XML and are not made up as empty rows. The assertion stops
  // the test before the indexing below could run past the end.
  ASSERT_EQ(rows.size(), 2u);
  // Only A2 and C2 are given, so B2 is filled with an empty string to keep "Price" in the third
  // place.
  EXPECT_EQ(rows[0], (standin::RateSheetRow{2, {"Name", "", "Price"}}));
  // Values arrive as text: the number stays "7", the boolean 1 becomes "TRUE", and the runs "in"
  // and "line" join.
  EXPECT_EQ(rows[1], (standin::RateSheetRow{5, {"", "7", "TRUE", "inline"}}));

  // The bytes are a std::string because an archive contains zero bytes, which would cut a C string
  // short.
  struct Bad {
    std::string bytes;
    const char* error;
  } bad[] = {
      {"plain text", "The file is not an .xlsx workbook (it is no ZIP archive)"},
      {workbookWith("<row r=\"3\"><c r=\"B3\" t=\"s\"><v>4</v></c></row>", {"Name"}),
       "Row 3, column B: shared string 4 is out of range (the workbook has 1)"},
      {workbookWith("", {}, "<!DOCTYPE w [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"),
       "The workbook part xl/workbook.xml declares a document type, which is not allowed"},
      {workbookWith("<row><c r=\"AAAA1\"><v>1</v></c></row>"), "Row 1, column A: the cell reference \"AAAA1\" is not valid"},
      {workbookLargerThanDeclared(), "The workbook part xl/worksheets/data.xml is larger than 32 MB"},
  };
  // Index 4 fails because one shared string allows only index 0. The document type is refused for
  // being declared at all, though its entities would expand to just 16 letters. The row without an
  // r attribute is reported as row 1.
  for (const Bad& b : bad) EXPECT_EQ(errorOf([&] { standin::readRateSheetXlsx(b.bytes); }), b.error);
}

namespace {

class RateSheetRoutesTest : public testsupport::StandinTest {
 protected:
  // The base set-up runs before the store is used. The token's subject "ann" matches the user's
  // cognitoId, which is how requests come to act as u-ann and products get the owner "user:u-ann".
  void SetUp() override {
    StandinTest::SetUp();
    standin().store().put("users", "u-ann", Json{{"id", "u-ann"}, {"email", "ann@example.com"}, {"cognitoId", "ann"}});
    token_ = "Bearer " + signedToken(3600, "ann").toUtf8();
  }
  // Builds the multipart body by hand. Each delimiter is the boundary with two dashes in front,
  // and the last has two more behind; the header carries the bare boundary. The file name goes
  // into quotes unescaped, so it must contain none. Its extension matters, as the refusals of .xls
  // and .txt names show.
  testsupport::ProbeReply upload(const std::string& fileName, const std::string& bytes) {
    const std::string boundary = "rate-sheet-boundary";
    std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName +
                       "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
    return testsupport::httpProbe("POST", url(QStringLiteral("/go-api/file/rate-book-parser")), QByteArray::fromStdString(body),
                                  {{"Authorization", token_},
                                   {"Content-Type", QByteArray::fromStdString("multipart/form-data; boundary=" + boundary)}});
  }
  // Holds the whole header value, "Bearer " included.
  QByteArray token_;
};

}  // namespace

TEST_F(RateSheetRoutesTest, TheTemplateIsAWorkbookAndAFilledCopyIsStoredInOneWrite) {
  const auto got = testsupport::httpProbe("GET", url(QStringLiteral("/go-api/file/rate-book-template")), {},
                                          {{"Authorization", token_}});
  ASSERT_EQ(got.status, 200);
  const auto rows = standin::readRateSheetXlsx(got.body.toStdString());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"Name", "Brand", "Category", "Price", "Unit", "Country", "Description",
                                                     "Specifications"}));
  // Reuses the template's own header row, so the upload follows whatever columns the template
  // names. Of the four rows after it, the blank one is skipped, which leaves three products.
  Cells filled{rows[0].cells,
               {"Roof sheet", "Lysaght", "Roofing", "42.5", "m2", "AU", "Corrugated", "0.42 mm"},
               {"", "", "", "", "", "", "", ""},
               {"  Gutter  ", "", "", "", "m", "", "", ""},
               {"Paint", "", "", "12", "", "NZ", "", ""}};
  const auto before = standin().store().writeCount();
  const auto reply = upload("Rates filled.xlsx", standin::writeRateSheetXlsx(filled));
  ASSERT_EQ(reply.status, 200);
  const Json answer = Json::parse(reply.body.toStdString());
  EXPECT_EQ(answer["success"], true);
  EXPECT_EQ(answer["num_products"], 3);
  // Three products raise the count by one, so they are saved together and not one at a time.
  EXPECT_EQ(standin().store().writeCount(), before + 1);
  std::map<std::string, Json> stored;
  for (const auto& p : standin().store().list("user-products")) stored[p["name"]] = p;
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored["Roof sheet"]["price"], 42.5);
  EXPECT_EQ(stored["Roof sheet"]["owner"], "user:u-ann");
  // A blank cell is expected as an absent field, not as zero or an empty string.
  EXPECT_FALSE(stored["Gutter"].contains("price"));
  EXPECT_FALSE(stored["Gutter"].contains("brand"));
  EXPECT_EQ(stored["Paint"]["price"], 12);

  // A CSV sheet reads the same way.
  const auto csv = upload("more.csv", "\xEF\xBB\xBFname,PRICE\r\n\"Nails, 50 mm\",0.5\r\n");
  // Headings match whatever their case, and the comma in "Nails, 50 mm" must not split the row.
  EXPECT_EQ(Json::parse(csv.body.toStdString())["num_products"], 1);
}

TEST_F(RateSheetRoutesTest, ABadSheetIsAnsweredWithItsReasonAndStoresNothing) {
  // A product already in the store lets the last check show that failed uploads neither add nor
  // remove anything.
  standin().store().put("user-products", "kept", Json{{"id", "kept"}, {"name", "Kept"}, {"owner", "user:u-ann"}});
  const std::vector<std::string> header{"Name", "Brand", "Category", "Price"};
  Cells badPrice{header};
  // Five good rows fill sheet rows 2 to 6, so the bad price comes after products that could
  // already have been saved. Price is the fourth column, hence D in the message.
  for (int i = 0; i < 5; ++i) badPrice.push_back({"Item " + std::to_string(i), "", "", "3"});
  badPrice.push_back({"Tiles", "", "", "12,5"});  // row 7
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"rates.xlsx", "not a zip at all", "The file is not an .xlsx workbook (it is no ZIP archive)"},
      {"rates.xlsx",
       brenk::documents::writeZip({{QStringLiteral("xl/workbook.xml"), QByteArray("<workbook><sheets/></workbook>")}}).toStdString(),
       "The workbook has no worksheet"},
      {"rates.xlsx", workbookWith("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row>", {"Name"}),
       "Row 1, column A: shared string 3 is out of range (the workbook has 1)"},
      {"rates.xlsx", standin::writeRateSheetXlsx(badPrice), "Row 7, column Price (D): \"12,5\" is not a number"},
      {"rates.xlsx", workbookLargerThanDeclared(), "The workbook part xl/worksheets/data.xml is larger than 32 MB"},
      {"rates.xlsx", workbookWith("", {}, "<!DOCTYPE w [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"),
       "The workbook part xl/workbook.xml declares a document type, which is not allowed"},
      {"rates.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'),
       "Legacy .xls workbooks are not supported; save the sheet as .xlsx and upload it again"},
      {"rates.xlsx", standin::writeRateSheetXlsx({}), "The sheet is empty"},
      {"rates.csv", "Brand,Price\nx,1\n", "Row 1: the first row must name the columns, and the Name column is missing"},
      {"rates.csv", "Name,Price\n,4\n", "Row 2, column Name (A): a product needs a name"},
      {"rates.txt", "Name\nx\n", "Unsupported file type \"rates.txt\"; upload an .xlsx or .csv sheet"},
      {"rates.csv", "Name,Price\nNails,1\nCaf\xE9 table,4\n",
       "Row 3, column A: the text is not valid UTF-8; save the sheet as UTF-8 and upload it again"},
      {"rates.csv", "Name,Price\nNails,\xFF\xFE\n",
       "Row 2, column B: the text is not valid UTF-8; save the sheet as UTF-8 and upload it again"},
  };
  // In the text cases, byte E9 followed by a space is an unfinished UTF-8 sequence, and FF can
  // never occur in UTF-8. The reader names the cell by its letter alone, while errors about a
  // product's field also give the column's heading.
  for (const Case& c : cases) {
    // Counted afresh for each case, so an unwanted write is blamed on the sheet that caused it.
    const auto before = standin().store().writeCount();
    const auto reply = upload(c.name, c.bytes);
    // A refused sheet still answers 200; callers must look at "success" and "error" in the body.
    ASSERT_EQ(reply.status, 200) << c.reason;
    const Json answer = Json::parse(reply.body.toStdString());
    EXPECT_EQ(answer["success"], false) << c.reason;
    EXPECT_EQ(answer.value("error", ""), c.reason);
    EXPECT_EQ(standin().store().writeCount(), before) << c.reason;
  }
  EXPECT_EQ(standin().store().list("user-products").size(), 1u);
}

// The book's pages come from the database: the owner's products only, searched case-blind in
// four fields, ordered by text or number (ties in the order they were made), counted in all.
TEST_F(RateSheetRoutesTest, PagesAreFilteredSearchedOrderedAndCounted) {
  // Sets id and owner last, so they override anything in fields. Products belong to Ann's account
  // unless an owner is passed.
  const auto put = [&](const std::string& id, Json fields, const std::string& owner = "user:u-ann") {
    fields["id"] = id;
    fields["owner"] = owner;
    standin().store().put("user-products", id, fields);
  };
  put("a", {{"name", "beam"}, {"price", 12}, {"brand", "Stramit"}});
  put("b", {{"name", "Anchor"}, {"price", 2.5}});
  put("c", {{"name", "Clip"}, {"price", 12}, {"description", "Fits a BEAM"}});
  put("d", {{"name", "Alpha"}});
  // Would come first by name and have the lowest price among the priced products, so a leak from
  // another owner would show in the lists.
  put("other", {{"name", "Aardvark"}, {"price", 1}}, "user:u-bob");
  struct Case {
    const char* query;
    std::vector<std::string> ids;
    int total;
  };
  // By name, case ignored, the order is Alpha, Anchor, beam, Clip. By price, d has none and comes
  // first going up and last going down; 2.5 precedes 12, which text order would reverse. The tied
  // a and c keep their order both ways, so descending is not a plain reversal. A limit of 2 from
  // offset 1 cuts "b", "a" out of d, b, a, c. The sort field with a quote in it leaves creation
  // order.
  const Case cases[] = {
      {"", {"d", "b", "a", "c"}, 4},
      {"?sort_by=name&sort_dir=desc", {"c", "a", "b", "d"}, 4},
      {"?sort_by=price", {"d", "b", "a", "c"}, 4},
      {"?sort_by=price&sort_dir=desc", {"a", "c", "b", "d"}, 4},
      {"?limit=2&offset=1", {"b", "a"}, 4},
      {"?offset=9", {}, 4},
      {"?q=BeAm", {"a", "c"}, 2},
      {"?q=stramit", {"a"}, 1},
      {"?q=aardvark", {}, 0},
      {"?sort_by=na%22me", {"a", "b", "c", "d"}, 4},
  };
  for (const Case& c : cases) {
    const auto got = testsupport::httpProbe("GET", url(QStringLiteral("/go-api/user-products") + QString::fromLatin1(c.query)),
                                            {}, {{"Authorization", token_}});
    ASSERT_EQ(got.status, 200) << c.query;
    const Json body = Json::parse(got.body.toStdString());
    std::vector<std::string> ids;
    for (const auto& p : body["products"]) {
      ids.push_back(p["id"]);
      // The owner is used to filter but is not shown to the client.
      EXPECT_FALSE(p.contains("owner")) << c.query;
    }
    EXPECT_EQ(ids, c.ids) << c.query;
    // The total counts matches before paging, so an offset of 9 gives an empty page and still a
    // total of 4.
    EXPECT_EQ(body["total"], c.total) << c.query;
  }
}
