/*
 * Builds small workbooks in memory, runs them through the spreadsheet readers and compares the
 * resulting rows or error texts. The same kinds of input go down several paths: the typed XLSX and
 * XLS readers, whose cells become text through cellText, and loadExcelRaw, which keeps values
 * closer to how they are stored. The last test joins these paths, as loadWorkbookSpreadsheet moves
 * from the typed reader to the number format repair and then to the raw reader. Many tests change
 * one WorkbookParts object step by step, so the order of their statements matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "brenk_common/documents/document_error.h"
#include "brenk_common/documents/number_format_repair.h"
#include "brenk_common/documents/spreadsheet_loader.h"
#include "brenk_common/documents/xls_workbook_reader.h"
#include "brenk_common/documents/xlsx_raw_reader.h"
#include "brenk_common/documents/xlsx_workbook_reader.h"
#include "brenk_common/documents/zip_archive.h"
#include "brenk_common/error/errors.h"
#include "tests/brenk_common/documents/legacy_workbook_fixtures.h"
#include "tests/brenk_common/documents/workbook_fixtures.h"
#include "tests/brenk_common/logging/log_test_support.h"

namespace {

using namespace brenk::documents;
using testsupport::makeWorkbook;
using testsupport::stylesPart;
using testsupport::WorkbookParts;

// Matches the whole message, so a record that merely contains the text does not count.
bool logged(testsupport::ScopedLogBuffer& log, const QString& message) {
  for (const auto& record : log->bufferedRecords()) {
    // The key is tested first because at() throws when a record has no message.
    if (record.contains("message") && QString::fromStdString(record.at("message").get<std::string>()) == message) return true;
  }
  return false;
}

// Turns a failure into text that can be compared. Anything not derived from std::exception passes
// through, and a read that succeeds gives a marker that matches none of the expected messages, so
// a missing failure shows up as a mismatch.
QString spreadsheetFailureOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const std::exception& e) {
    return brenk::errorText(e);
  }
  return QStringLiteral("<no failure>");
}

TEST(ColumnRefToIndex, ReadsLettersOnlyInBase26) {
  // Letters count as base 26 digits from A = 1 to Z = 26, and one is taken off at the end: AA is
  // 1*26 + 1 - 1 = 26, and XFD is 24*676 + 6*26 + 4 - 1 = 16383. Case makes no difference, and a
  // reference without letters gives 0.
  const std::pair<const char*, int> cases[] = {{"A1", 0}, {"Z9", 25}, {"AA3", 26}, {"ab", 27}, {"", 0}, {"12", 0}, {"XFD1", 16383}, {"a1", 0}, {"Z7", 25}};
  for (const auto& [reference, expected] : cases) EXPECT_EQ(columnRefToIndex(QString::fromLatin1(reference)), expected) << reference;
  // Two hundred letters are far beyond an int. The result has to stop at the maximum, since a
  // wrapped value could look like a valid or negative column.
  EXPECT_EQ(columnRefToIndex(QString(200, QLatin1Char('Z'))), std::numeric_limits<int>::max()) << "saturates";
}

// One sheet for the raw reader: the XML inside its sheetData element and the rows expected from
// it. The name appears in the output when a case fails.
struct RawCase {
  const char* name;
  QString sheetData;
  QList<QStringList> rows;
};

TEST(XlsxRawReader, BuildsRowsAsTheCellsSay) {
  // Indexes 0 to 4 stand for a, bc, x, y and z; the second entry joins its two runs. Indexes 7 and
  // -1 lie outside the list, and the raw reader then returns the index itself as the cell's text.
  const QString shared = QStringLiteral("<si><t>a</t></si><si><r><t>b</t></r><r><t>c</t></r></si><si><t>x</t></si><si><t>y</t></si><si><t>z</t></si>");
  // A cell without a reference goes one column after the cell before it, so the cell following E1
  // lands in column F. Gaps inside a row become empty strings, while empty cells at the end of a
  // row and empty rows at the end of the sheet disappear. An empty row between filled ones stays,
  // because dropping it would move the rows below.
  const RawCase cases[] = {
      {"shared index past the list", QStringLiteral("<row><c t=\"s\"><v>7</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>-1</v></c></row>"),
       {{"7", "bc", "-1"}}},
      {"cells without r follow one another", QStringLiteral("<row><c><v>1</v></c><c><v>2</v></c><c r=\"E1\"><v>5</v></c><c><v>6</v></c></row>"),
       {{"1", "2", "", "", "5", "6"}}},
      {"cells at B and D", QStringLiteral("<row><c r=\"B1\"><v>b</v></c><c r=\"D1\"><v>d</v></c></row>"), {{"", "b", "", "d"}}},
      {"row numbers are not used", QStringLiteral("<row r=\"1\"><c><v>1</v></c></row><row r=\"2\"><c><v>2</v></c></row><row r=\"5\"><c><v>5</v></c></row>"),
       {{"1"}, {"2"}, {"5"}}},
      {"booleans, inline strings, numbers as stored",
       QStringLiteral("<row><c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"b\"><v>0</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>in</t><r><t>line</t></r></is></c>"
                      "<c r=\"D1\" s=\"1\"><v>45292</v></c><c r=\"E1\"><f>1+1</f><v>2</v></c></row>"),
       {{"TRUE", "FALSE", "inline", "45292", "2"}}},
      {"a row without cells", QStringLiteral("<row/><row><c><v>x</v></c></row>"), {{}, {"x"}}},
      {"shared string 2 is the third", QStringLiteral("<row><c r=\"A1\" t=\"s\"><v>2</v></c></row>"), {{"x"}}},
      {"C5 alone in its row", QStringLiteral("<row r=\"5\"><c r=\"C5\"><v>9</v></c></row>"), {{"", "", "9"}}},
      {"elements found by namespace, not by prefix",
       QStringLiteral("<row><c><v>1</v></c></row><x:row xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:c><x:v>2</x:v></x:c></x:row>"
                      "<o:row xmlns:o=\"urn:other\"><o:c><o:v>3</o:v></o:c></o:row>"),
       {{"1"}, {"2"}}},
      {"trailing empty cells and rows left out",
       QStringLiteral("<row><c r=\"A1\"><v>a</v></c><c r=\"D1\" s=\"1\"/></row><row/><row><c r=\"B3\"><v>b</v></c></row><row><c r=\"C4\" s=\"2\"/></row><row/>"),
       {{"a"}, {}, {"", "b"}}},
  };
  for (const RawCase& c : cases) {
    WorkbookParts parts;
    parts.sheetXml = {c.sheetData};
    parts.sharedStrings = shared;
    const RawWorkbook workbook = loadExcelRaw(makeWorkbook(parts));
    // Stops here when the sheet is absent, since value() below would return an empty list and
    // report a misleading difference in rows.
    ASSERT_EQ(workbook.sheetNames, QStringList{QStringLiteral("Sheet1")}) << c.name;
    EXPECT_EQ(workbook.sheets.value(QStringLiteral("Sheet1")), c.rows) << c.name;
  }
}

// Packs the given sheet parts with a sheet list and its relationships, which is all these tests
// need. Sheet number n is called S<n> and points through rId<n> to the n-th target. Targets are
// pasted into the XML unescaped, so they must not hold quotes or ampersands. With withWorkbook
// false the relationships are still written but xl/workbook.xml is not.
QByteArray workbookWithTargets(const QStringList& targets, const QList<brenk::documents::ZipEntry>& sheetParts, bool withWorkbook = true) {
  QString sheets;
  QString relationships;
  for (int i = 0; i < targets.size(); ++i) {
    // arg() fills both %1 places at once, so the name and the relationship id share one number.
    sheets += QStringLiteral("<sheet name=\"S%1\" r:id=\"rId%1\"/>").arg(i + 1);
    relationships += QStringLiteral("<Relationship Id=\"rId%1\" Target=\"%2\"/>").arg(i + 1).arg(targets.at(i));
  }
  QList<ZipEntry> entries = sheetParts;
  if (withWorkbook) {
    entries.append({QStringLiteral("xl/workbook.xml"),
                    (QStringLiteral("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>") +
                     sheets + QStringLiteral("</sheets></workbook>")).toUtf8()});
  }
  entries.append({QStringLiteral("xl/_rels/workbook.xml.rels"),
                  (QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") + relationships +
                   QStringLiteral("</Relationships>")).toUtf8()});
  return writeZip(entries);
}

TEST(XlsxRawReader, FindsSheetPartsByTheirRelationshipTargets) {
  // The first target starts at the root of the package, the second is relative to xl/, and the
  // third names a part that is not in the archive. The part names run against the sheet order, so
  // S1 must yield "two"; a reader that went by file name would swap the sheets.
  const QByteArray bytes = workbookWithTargets(
      {QStringLiteral("/xl/worksheets/sheet2.xml"), QStringLiteral("worksheets/sheet1.xml"), QStringLiteral("worksheets/missing.xml")},
      {{QStringLiteral("xl/worksheets/sheet2.xml"), testsupport::sheetPart(QStringLiteral("<row><c><v>two</v></c></row>")).toUtf8()},
       {QStringLiteral("xl/worksheets/sheet1.xml"), testsupport::sheetPart(QStringLiteral("<row><c><v>one</v></c></row>")).toUtf8()}});
  const RawWorkbook workbook = loadExcelRaw(bytes);
  EXPECT_EQ(workbook.sheetNames, (QStringList{QStringLiteral("S1"), QStringLiteral("S2")})) << "the sheet without a part is skipped";
  EXPECT_EQ(workbook.sheets.value(QStringLiteral("S1")), QList<QStringList>{{QStringLiteral("two")}});
  EXPECT_EQ(workbook.sheets.value(QStringLiteral("S2")), QList<QStringList>{{QStringLiteral("one")}});
}

TEST(XlsxRawReader, FailsClearly) {
  // A sheet without its part is skipped, as in the test above; here it was the sole sheet, so
  // skipping it leaves nothing to return and the load fails.
  EXPECT_EQ(spreadsheetFailureOf([] { loadExcelRaw(workbookWithTargets({QStringLiteral("worksheets/a.xml")}, {})); }),
            QStringLiteral("Exception: No readable sheets found in XLSX"));
  EXPECT_EQ(spreadsheetFailureOf([] { loadExcelRaw(workbookWithTargets({QStringLiteral("worksheets/a.xml")}, {}, false)); }),
            QStringLiteral("Exception: Invalid XLSX: missing workbook.xml"));
  EXPECT_TRUE(spreadsheetFailureOf([] { loadExcelRaw(QByteArray("not a zip")); }).startsWith(QStringLiteral("Invalid ZIP container: ")));
  WorkbookParts parts;
  // Eight Z letters give a column number of about 217 billion, which does not fit an int. The cell
  // is dropped and counted, and its neighbour in column A is kept.
  parts.sheetXml = {QStringLiteral("<row><c r=\"A1\"><v>kept</v></c><c r=\"") + QString(8, QLatin1Char('Z')) + QStringLiteral("1\"><v>far</v></c></row>")};
  const RawWorkbook wide = loadExcelRaw(makeWorkbook(parts));
  EXPECT_EQ(wide.sheets.value(QStringLiteral("Sheet1")), QList<QStringList>{{QStringLiteral("kept")}}) << "a far cell does not widen the row";
  EXPECT_EQ(wide.droppedCells, 1);
}

TEST(NumberFormatRepair, RenumbersReservedCustomIds) {
  // Ids below 164 belong to the built-in formats, so the custom definitions of 42 and 5 have to
  // move. New ids follow the order of the old ones, not their place in the text: 5 becomes 164 and
  // 42 becomes 165. The xf entries must change with them or cells would lose their format. Id 14
  // has no custom definition and 170 is already high enough, so both stay. The upper-case tag is
  // matched too.
  const QString styles = QStringLiteral(
      "<numFmts><numFmt numFmtId=\"42\" formatCode=\"0.0\"/><NUMFMT numFmtId=\"5\" formatCode=\"0\"/><numFmt numFmtId=\"170\" formatCode=\"#\"/></numFmts>"
      "<cellXfs><xf numFmtId=\"42\"/><xf numFmtId=\"14\"/><xf numFmtId=\"5\"/><xf numFmtId=\"170\"/></cellXfs>");
  EXPECT_EQ(fixNumFmtIdsInStylesXml(styles),
            QStringLiteral("<numFmts><numFmt numFmtId=\"165\" formatCode=\"0.0\"/><NUMFMT numFmtId=\"164\" formatCode=\"0\"/><numFmt numFmtId=\"170\" formatCode=\"#\"/></numFmts>"
                           "<cellXfs><xf numFmtId=\"165\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"170\"/></cellXfs>"));
  // Here the one custom id is already 164, and the xf with id 3 refers to a format nobody
  // redefined, so the text must come back unchanged.
  const QString high = QStringLiteral("<numFmts><numFmt numFmtId=\"164\" formatCode=\"0\"/></numFmts><xf numFmtId=\"3\"/>");
  EXPECT_EQ(fixNumFmtIdsInStylesXml(high), high);
  WorkbookParts parts;
  parts.styles = high;
  EXPECT_FALSE(fixNumFmtIdInXlsx(makeWorkbook(parts)).bytes) << "nothing to renumber gives none";
}

TEST(NumberFormatRepair, RewritesTheStylesPartByteForByte) {
  WorkbookParts parts;
  parts.sheetXml = {QStringLiteral("<row><c s=\"0\"><v>1.5</v></c></row>")};
  // The format code holds escaped quotes and characters outside ASCII. Parsing and writing the XML
  // again, or converting it through a narrow encoding, would alter those bytes and fail the
  // comparison.
  parts.styles = stylesPart(QStringLiteral("<numFmt numFmtId=\"7\" formatCode=\"0.00 &quot;€&quot; Größe\"/>"), {7});
  const QByteArray original = makeWorkbook(parts);
  const NumberFormatRepair repair = fixNumFmtIdInXlsx(original);
  // Guards the dereferences below, as bytes is empty when there was nothing to repair.
  ASSERT_TRUE(repair.bytes);
  const ZipArchive before(original);
  const ZipArchive after(*repair.bytes);
  EXPECT_EQ(after.entryNames(), before.entryNames());
  QByteArray expected = *before.read(QStringLiteral("xl/styles.xml"));
  // QByteArray::replace changes all occurrences, so the expectation covers the definition and the
  // style that uses it. No other byte may differ.
  expected.replace("numFmtId=\"7\"", "numFmtId=\"164\"");
  EXPECT_EQ(*after.read(QStringLiteral("xl/styles.xml")), expected);
  EXPECT_EQ(*after.read(QStringLiteral("xl/worksheets/sheet1.xml")), *before.read(QStringLiteral("xl/worksheets/sheet1.xml")));
  // Decoding the result shows that the repair is sufficient: the typed reader refuses a workbook
  // that redefines a built-in id.
  EXPECT_EQ(cellText(XlsxWorkbookReader().decode(*repair.bytes).sheets.value(QStringLiteral("Sheet1")).at(0).at(0)), QStringLiteral("1.5"));
  // Unreadable input is reported through failure instead of an exception, so a caller can go on to
  // another way of reading.
  EXPECT_TRUE(fixNumFmtIdInXlsx(QByteArray("garbage")).failure);
}

// One cell element and the text its typed value should give. An empty text also stands for a cell
// that does not appear in the row at all.
struct TypedCase {
  const char* name;
  QString cell;
  QString text;
};

TEST(XlsxWorkbookReader, GivesEachCellItsTextForm) {
  WorkbookParts parts;
  parts.sharedStrings = QStringLiteral("<si><t>hello</t></si><si><r><t>ri</t></r><r><t>ch</t></r><rPh><t>phon</t></rPh></si>");
  // Style 0 plain, 1 built-in date, 2 built-in time, 3 built-in date-time, 4 custom date, 5 custom time.
  parts.styles = stylesPart(QStringLiteral("<numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/><numFmt numFmtId=\"165\" formatCode=\"[h]:mm:ss\"/>"),
                            {0, 14, 21, 22, 164, 165});
  // Serial dates count days, with the fraction as the time of day: 45292 is 2024-01-01, and
  // 45292.75 adds 18 hours. Serial 1 needs care because the 1900 system counts a 29 February 1900
  // that never existed, so dates before March 1900 are offset by one day from later ones. The s
  // attribute selects a style by its position, not by its format id: s="1" leads to format 14.
  const TypedCase cases[] = {
      {"shared string", QStringLiteral("<c t=\"s\"><v>0</v></c>"), QStringLiteral("hello")},
      {"rich text without phonetic runs", QStringLiteral("<c t=\"s\"><v>1</v></c>"), QStringLiteral("rich")},
      {"whole number", QStringLiteral("<c><v>12.0</v></c>"), QStringLiteral("12")},
      {"fraction", QStringLiteral("<c><v>0.1</v></c>"), QStringLiteral("0.1")},
      {"negative", QStringLiteral("<c><v>-2.5E-3</v></c>"), QStringLiteral("-0.0025")},
      {"boolean", QStringLiteral("<c t=\"b\"><v>1</v></c>"), QStringLiteral("true")},
      {"false", QStringLiteral("<c t=\"b\"><v>0</v></c>"), QStringLiteral("false")},
      {"date", QStringLiteral("<c s=\"1\"><v>45292</v></c>"), QStringLiteral("2024-01-01T00:00:00.000Z")},
      {"date before March 1900", QStringLiteral("<c s=\"1\"><v>1</v></c>"), QStringLiteral("1900-01-01T00:00:00.000Z")},
      {"time", QStringLiteral("<c s=\"2\"><v>0.5</v></c>"), QStringLiteral("12:00:00")},
      {"date-time", QStringLiteral("<c s=\"3\"><v>45292.75</v></c>"), QStringLiteral("2024-01-01T18:00:00.000Z")},
      {"custom date", QStringLiteral("<c s=\"4\"><v>45293</v></c>"), QStringLiteral("2024-01-02T00:00:00.000Z")},
      {"custom time", QStringLiteral("<c s=\"5\"><v>0.25</v></c>"), QStringLiteral("06:00:00")},
      {"formula cached value", QStringLiteral("<c><f>A1*2</f><v>24</v></c>"), QStringLiteral("24")},
      {"formula text", QStringLiteral("<c t=\"str\"><f>A1</f><v>done</v></c>"), QStringLiteral("done")},
      {"inline string", QStringLiteral("<c t=\"inlineStr\"><is><t>in</t></is></c>"), QStringLiteral("in")},
      {"empty cell", QStringLiteral("<c s=\"1\"/>"), QString()},
  };
  for (const TypedCase& c : cases) {
    // Just the sheet changes between cases; the styles and shared strings set above serve all of
    // them.
    parts.sheetXml = {QStringLiteral("<row r=\"1\">") + c.cell + QStringLiteral("</row>")};
    const Workbook workbook = XlsxWorkbookReader().decode(makeWorkbook(parts));
    const TypedRow row = workbook.sheets.value(QStringLiteral("Sheet1")).value(0);
    // A styled cell without a value may leave the row empty, and at(0) on an empty list is an
    // error, so that outcome is read as empty text.
    EXPECT_EQ(row.isEmpty() ? QString() : cellText(row.at(0)), c.text) << c.name;
  }
  // Set after the loop because the 1904 system moves dates by 1462 days and would break the
  // expectations above. In this system day 0 is a real date, the first of January 1904.
  parts.date1904 = true;
  parts.sheetXml = {QStringLiteral("<row><c s=\"1\"><v>0</v></c></row>")};
  EXPECT_EQ(cellText(XlsxWorkbookReader().decode(makeWorkbook(parts)).sheets.value(QStringLiteral("Sheet1")).at(0).at(0)),
            QStringLiteral("1904-01-01T00:00:00.000Z"));
}

TEST(XlsxWorkbookReader, PlacesRowsAndCellsByTheirReferences) {
  WorkbookParts parts;
  parts.sheetNames = {QStringLiteral("First"), QStringLiteral("Second")};
  // The row numbers jump from 1 to 3, so an empty row must fill the gap, and B1 needs an empty
  // cell before it. The raw reader differs here: it ignores row numbers.
  parts.sheetXml = {QStringLiteral("<row r=\"1\"><c r=\"B1\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"),
                    QStringLiteral("<row><c t=\"str\"><v>x</v></c></row>")};
  const Workbook workbook = XlsxWorkbookReader().decode(makeWorkbook(parts));
  EXPECT_EQ(workbook.sheetNames, parts.sheetNames);
  // Filled by hand so that rowsOf is tested without the loader and its fallbacks.
  LoadedSpreadsheet loaded;
  loaded.sheetNames = workbook.sheetNames;
  loaded.workbook = workbook;
  EXPECT_EQ(loaded.rowsOf(0), (QList<QStringList>{{"", "1"}, {}, {"3"}}));
  EXPECT_EQ(loaded.rowsOf(5), loaded.rowsOf(0)) << "an index past the sheets gives the first";
}

TEST(XlsxWorkbookReader, ReadsNumbersAsTheirSpellingsSay) {
  // Each spelling beside the number the full conversion of its text gives.
  const QStringList spellings{QStringLiteral("0.1"),   QStringLiteral(" -12 "),  QStringLiteral("1.5E-3"), QStringLiteral("+7"),
                              QStringLiteral(".5"),    QStringLiteral("5."),     QStringLiteral("1e+300"), QStringLiteral("00042"),
                              QStringLiteral("-0"),    QStringLiteral("2.2250738585072011e-308"), QStringLiteral("123456789012345678901234567890")};
  // The cells carry no references, so the cell at position i belongs to the spelling at position
  // i.
  QString cells;
  for (const QString& spelling : spellings) cells += QStringLiteral("<c><v>") + spelling + QStringLiteral("</v></c>");
  WorkbookParts parts;
  parts.sheetXml = {QStringLiteral("<row>") + cells + QStringLiteral("</row>")};
  const TypedRow row = XlsxWorkbookReader().decode(makeWorkbook(parts)).sheets.value(QStringLiteral("Sheet1")).value(0);
  ASSERT_EQ(row.size(), spellings.size());
  for (qsizetype i = 0; i < spellings.size(); ++i) {
    EXPECT_EQ(row[i].kind, CellValue::Kind::number) << spellings[i].toStdString();
    EXPECT_EQ(row[i].number, spellings[i].trimmed().toDouble()) << spellings[i].toStdString();
    // Negative zero compares equal to zero, so the sign of "-0" has to be checked separately.
    EXPECT_EQ(std::signbit(row[i].number), std::signbit(spellings[i].trimmed().toDouble())) << spellings[i].toStdString();
  }
  // These must fail rather than give a partial or infinite value: 1e400 exceeds the largest
  // double, about 1.8e308, and "1-2" and "1e" begin like numbers but do not end as one.
  for (const char* refused : {"1e400", "1-2", "--1", "1e", "nan"}) {
    parts.sheetXml = {QStringLiteral("<row><c><v>%1</v></c></row>").arg(QString::fromLatin1(refused))};
    EXPECT_TRUE(spreadsheetFailureOf([&] { XlsxWorkbookReader().decode(makeWorkbook(parts)); }).startsWith(QStringLiteral("Invalid number")))
        << refused;
  }
}

TEST(XlsxWorkbookReader, RefusesWhatTheFormatForbids) {
  WorkbookParts parts;
  parts.sheetXml = {QStringLiteral("<row><c><v>1</v></c></row>")};
  parts.styles = stylesPart(QStringLiteral("<numFmt numFmtId=\"42\" formatCode=\"0.0\"/>"), {42});
  // This exact text matters beyond this test, since the loader puts it in the log before it tries
  // the repair.
  EXPECT_EQ(spreadsheetFailureOf([&] { XlsxWorkbookReader().decode(makeWorkbook(parts)); }),
            QStringLiteral("Custom number format redefines the built-in format 42"));
  // The bad styles have to go first, or their error would hide the one expected next.
  parts.styles.clear();
  parts.sheetXml = {QStringLiteral("<row><c t=\"s\"><v>3</v></c></row>")};
  // The typed reader is stricter than the raw one, which gives back an index past the list as
  // text.
  EXPECT_TRUE(spreadsheetFailureOf([&] { XlsxWorkbookReader().decode(makeWorkbook(parts)); }).startsWith(QStringLiteral("Shared string index 3 out of range")));
  parts.sheetXml = {QStringLiteral("<row><c><v>abc</v></c></row>")};
  EXPECT_TRUE(spreadsheetFailureOf([&] { XlsxWorkbookReader().decode(makeWorkbook(parts)); }).startsWith(QStringLiteral("Invalid number")));
}

TEST(DocumentContainers, HostileInputEndsInAClearFailure) {
  // A compression bomb: one entry that inflates far past the limit.
  const QByteArray bomb = writeZip({{QStringLiteral("xl/workbook.xml"), QByteArray(8 * 1024 * 1024, ' ')}});
  EXPECT_LT(bomb.size(), 64 * 1024);
  EXPECT_EQ(spreadsheetFailureOf([&] { XlsxWorkbookReader(1024 * 1024).decode(bomb); }), QStringLiteral("xl/workbook.xml inflates to more than 1 MiB"));
  EXPECT_EQ(spreadsheetFailureOf([&] { loadExcelRaw(bomb, 1024 * 1024); }), QStringLiteral("xl/workbook.xml inflates to more than 1 MiB"));

  // Nested entity definitions in the styles part.
  QString laughs = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY a \"aaaaaaaaaa\">");
  // Entity a holds ten characters, and the entities b to j repeat the one before them ten times.
  // Expanding j in full would therefore take 10^10 characters, while the definitions themselves
  // stay tiny.
  for (int i = 1; i < 10; ++i) {
    laughs += QStringLiteral("<!ENTITY %1 \"").arg(QChar(u'a' + i));
    for (int k = 0; k < 10; ++k) laughs += QStringLiteral("&%1;").arg(QChar(u'a' + i - 1));
    laughs += QStringLiteral("\">");
  }
  laughs += QStringLiteral("]><styleSheet><numFmts><numFmt numFmtId=\"170\" formatCode=\"&j;\"/></numFmts></styleSheet>");
  WorkbookParts parts;
  parts.sheetXml = {QStringLiteral("<row><c><v>1</v></c></row>")};
  parts.styles = laughs;
  EXPECT_TRUE(spreadsheetFailureOf([&] { XlsxWorkbookReader().decode(makeWorkbook(parts)); }).startsWith(QStringLiteral("Malformed XML in xl/styles.xml")));

  // A reference of a million columns.
  parts.styles.clear();
  // BDWGN is column 1,000,000, far past XFD, the last column of the format at 16,384. The far cell
  // comes first in the row, so it must be dropped without widening the row or disturbing A1 after
  // it.
  parts.sheetXml = {QStringLiteral("<row><c r=\"BDWGN1\"><v>far</v></c><c r=\"A1\"><v>1</v></c></row>")};
  const Workbook wide = XlsxWorkbookReader().decode(makeWorkbook(parts));
  EXPECT_EQ(wide.sheets.value(QStringLiteral("Sheet1")).at(0).size(), 1);
  EXPECT_EQ(wide.droppedCells, 1);
}

// Takes the first sheet by the order of sheetNames, not by the order of the map. A missing sheet
// or row gives an empty list, so a failed read appears as a difference in the comparison instead
// of a crash.
QStringList firstSheetTexts(const Workbook& workbook, int row = 0) {
  QStringList texts;
  for (const CellValue& cell : workbook.sheets.value(workbook.sheetNames.value(0)).value(row)) texts.append(cellText(cell));
  return texts;
}

TEST(XlsxWorkbookReader, ReadsWhatCurrentSpreadsheetProgramsWrite) {
  WorkbookParts parts;
  // Styles 0 to 4 are a date, elapsed hours, elapsed minutes, the built-in elapsed time 46 and a
  // number with a colour. Brackets alone do not make a time: [hh] and [mm] do, [Red] does not.
  parts.styles = stylesPart(QStringLiteral("<numFmt numFmtId=\"164\" formatCode=\"[hh]:mm\"/><numFmt numFmtId=\"165\" formatCode=\"[mm]:ss\"/>"
                                           "<numFmt numFmtId=\"166\" formatCode=\"[Red]0.00\"/>"),
                            {14, 164, 165, 46, 166});
  // The 1904 system survives the extension element of the same local name.
  parts.date1904 = true;
  parts.workbookExtra = QStringLiteral("<extLst><ext uri=\"{140A7094-0E35-4892-8432-C4D2E57EDEB5}\" "
                                       "xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main\">"
                                       "<x15:workbookPr chartTrackingRefBase=\"1\"/></ext></extLst>");
  // Under the 1904 system 43831 equals 43831 + 1462 = 45293 in the 1900 system, which is
  // 2024-01-02. Losing the flag would give a date four years earlier. The value 1.5 shows as 36
  // hours because elapsed time does not wrap after a day.
  parts.sheetXml = {QStringLiteral("<row><c s=\"0\"><v>43831</v></c><c s=\"1\"><v>1</v></c><c s=\"2\"><v>0.5</v></c><c s=\"3\"><v>1.5</v></c>"
                                   "<c s=\"4\"><v>2</v></c></row>")};
  const Workbook workbook = XlsxWorkbookReader().decode(makeWorkbook(parts));
  EXPECT_EQ(firstSheetTexts(workbook), (QStringList{"2024-01-02T00:00:00.000Z", "24:00:00", "12:00:00", "36:00:00", "2"}))
      << "1904 dates; elapsed hours and minutes keep whole days; a colour section is no time";

  // A prefix of the writer's choosing, and cells and rows without references.
  parts = {};
  parts.wholeSheets = {QStringLiteral("<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                      "<x:sheetData><x:row><x:c><x:v>1</x:v></x:c><x:c><x:v>2</x:v></x:c><x:c r=\"E1\"><x:v>5</x:v></x:c><x:c><x:v>6</x:v></x:c></x:row>"
                                      "<x:row><x:c t=\"inlineStr\"><x:is><x:t>next</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>")};
  const Workbook prefixed = XlsxWorkbookReader().decode(makeWorkbook(parts));
  EXPECT_EQ(firstSheetTexts(prefixed), (QStringList{"1", "2", "", "", "5", "6"}));
  EXPECT_EQ(firstSheetTexts(prefixed, 1), QStringList{"next"});
}

TEST(XlsxWorkbookReader, LeavesChartAndDialogSheetsOutOfTheTables) {
  WorkbookParts parts;
  parts.sheetNames = {QStringLiteral("Data"), QStringLiteral("Chart1"), QStringLiteral("Dialog1")};
  parts.sheetTypes = {QStringLiteral("worksheet"), QStringLiteral("chartsheet"), QStringLiteral("dialogsheet")};
  parts.sheetXml = {QStringLiteral("<row><c><v>1</v></c></row>")};
  parts.wholeSheets = {QString(), QStringLiteral("<chartsheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"),
                       QStringLiteral("<dialogsheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>")};
  const QByteArray bytes = makeWorkbook(parts);
  // Both readers have to agree on which sheets are tables, because the loader may use either one
  // for the same file.
  EXPECT_EQ(XlsxWorkbookReader().decode(bytes).sheetNames, QStringList{QStringLiteral("Data")});
  EXPECT_EQ(loadExcelRaw(bytes).sheetNames, QStringList{QStringLiteral("Data")});
}

TEST(XlsWorkbookReader, LeavesChartAndDialogSheetsOutOfTheTables) {
  using testsupport::biff8String;
  using testsupport::biffRecord;
  using testsupport::le16;
  // A dialog sheet is a worksheet substream whose worksheet options say "dialog".
  const QByteArray cell = biffRecord(0x0203, testsupport::cellAt(0, 0) + testsupport::le64(1));
  // The sheet list gives Data and Dialog1 the same type, so what separates them is bit 0x0010 of
  // the options record: set in 0x0411, clear in 0x04C1. Dialog1 also holds a cell, so it cannot be
  // left out merely for being empty. Chart1 is recognised by its type 2 in the list.
  const QByteArray stream = testsupport::workbookStream(
      0x0600, QByteArray(),
      {{biff8String(QStringLiteral("Data"), false), biffRecord(0x0081, le16(0x04C1)) + cell},
       {biff8String(QStringLiteral("Chart1"), false), QByteArray(), 2},
       {biff8String(QStringLiteral("Dialog1"), false), biffRecord(0x0081, le16(0x0411)) + cell}});
  const Workbook workbook = XlsWorkbookReader().decode(testsupport::compoundFile({{QStringLiteral("Workbook"), stream}}));
  EXPECT_EQ(workbook.sheetNames, QStringList{QStringLiteral("Data")});
  // The map is checked as well as the names, so that no rows remain under a sheet that is not
  // listed.
  EXPECT_EQ(workbook.sheets.keys(), QStringList{QStringLiteral("Data")});
}

// A workbook of one cell holding `value` under the custom format `code`, in either form.
QByteArray formattedXlsx(const QString& code, double value) {
  WorkbookParts parts;
  // A format code may contain double quotes, as "AM/PM" 0.0 does, and unescaped they would end the
  // attribute early.
  parts.styles = stylesPart(QStringLiteral("<numFmt numFmtId=\"164\" formatCode=\"%1\"/>").arg(code.toHtmlEscaped()), {164});
  // Seventeen significant digits carry a double through text without loss; fewer could shift the
  // cases that lie close to a rounding limit.
  parts.sheetXml = {QStringLiteral("<row><c s=\"0\"><v>%1</v></c></row>").arg(QString::number(value, 'g', 17))};
  return makeWorkbook(parts);
}

// Builds the legacy counterpart of formattedXlsx, so that both readers can be held to one table of
// expectations.
QByteArray formattedXls(const QString& code, double value) {
  using testsupport::biffRecord;
  using testsupport::le16;
  // The first record defines format 164 and the two that follow are cell formats: number 0 uses
  // the general format and number 1 uses format 164. The order counts, as a cell names its format
  // by position. The 16 zero bytes fill the two leading fields up to the 20 bytes of a BIFF 8
  // record.
  const QByteArray globals = biffRecord(0x041E, le16(164) + testsupport::biff8String(code)) +
                             biffRecord(0x00E0, le16(0) + le16(0) + QByteArray(16, '\0')) +
                             biffRecord(0x00E0, le16(0) + le16(164) + QByteArray(16, '\0'));
  // The third argument selects cell format 1; with the default of 0 the value would appear as a
  // plain number.
  const QByteArray cell = biffRecord(0x0203, testsupport::cellAt(0, 0, 1) + testsupport::le64(value));
  return testsupport::compoundFile(
      {{QStringLiteral("Workbook"),
        testsupport::workbookStream(0x0600, globals, {{testsupport::biff8String(QStringLiteral("Sheet1"), false), cell}})}});
}

TEST(SpreadsheetReaders, ShowFormattedNumbersAsSpreadsheetProgramsDo) {
  // Times come out as hours, minutes and seconds whatever parts the format names. For 12345.6789
  // days the hours are 296296.2936, the rest is 17.616 minutes, and 0.616 minutes are 36.96
  // seconds, shown as 37. Bracketed formats keep counting past a day and may be negative: -0.0625
  // days are -1.5 hours. A clock format wraps at midnight, and for a negative value the plain
  // number is shown.
  const struct {
    const char* format;
    double value;
    const char* text;
  } cases[] = {
      {"[h]:mm:ss", 0.5, "12:00:00"},
      {"[h]:mm:ss", 12345.6789, "296296:17:37"},  // 36.96 seconds round up
      {"h:mm:ss", 0.50001, "12:00:01"},          // 0.864 seconds past noon
      {"h:mm:ss", 0.50000405, "12:00:00"},       // 0.35 seconds
      {"h:mm:ss", 0.999996, "00:00:00"},         // rounds to midnight and the clock wraps
      {"[h]:mm", -0.0625, "-01:30:00"},
      {"[mm]:ss", -0.5, "-12:00:00"},
      {"[h]:mm:ss", -1.000006, "-24:00:01"},     // 0.52 seconds round away from zero
      {"h:mm", -0.5, "-0.5"},                    // a time of day is never negative
      {"AM/PM", 0.75, "18:00:00"},
      {"a/p", 0.25, "06:00:00"},
      {"\"AM/PM\" 0.0", 0.75, "0.75"},          // quoted: no time
      {"h:mm AM/PM", 0.75, "18:00:00"},
  };
  for (const auto& c : cases) {
    const QString code = QString::fromLatin1(c.format);
    // Runs the same value through both file forms, so a difference between the two readers shows
    // up as a failure marked XLS or XLSX.
    for (const bool legacy : {false, true}) {
      const Workbook workbook =
          legacy ? XlsWorkbookReader().decode(formattedXls(code, c.value)) : XlsxWorkbookReader().decode(formattedXlsx(code, c.value));
      const QList<TypedRow> rows = workbook.sheets.value(QStringLiteral("Sheet1"));
      ASSERT_FALSE(rows.isEmpty()) << c.format;
      EXPECT_EQ(cellText(rows.at(0).value(0)), QString::fromLatin1(c.text)) << c.format << " " << c.value << (legacy ? " (XLS)" : " (XLSX)");
    }
  }
}

TEST(XlsxWorkbookReader, ShowsAFormattedMillionRowSheetAsItsRealRows) {
  WorkbookParts parts;
  parts.styles = stylesPart(QString(), {0, 0});
  // XFD1 and row 1048576 are the outer corners of the format. The cells and rows out there carry a
  // style but no value, so they must not create columns or rows: building the sheet as addressed
  // would take over a million rows to show two numbers.
  parts.sheetXml = {QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"XFD1\" s=\"1\"/></row><row r=\"2\"><c r=\"B2\"><v>2</v></c></row>"
                                   "<row r=\"500000\" s=\"1\" customFormat=\"1\"/><row r=\"1048576\" s=\"1\" customFormat=\"1\"><c r=\"A1048576\" s=\"1\"/></row>")};
  const QByteArray bytes = makeWorkbook(parts);
  const Workbook workbook = XlsxWorkbookReader().decode(bytes);
  const QList<TypedRow> rows = workbook.sheets.value(QStringLiteral("Sheet1"));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows.at(0).size(), 1) << "a styled empty cell does not widen the row";
  EXPECT_EQ(loadExcelRaw(bytes).sheets.value(QStringLiteral("Sheet1")).size(), 2);
}

TEST(XlsxReaders, RefuseDeepNestingAndTooManyCellsClearly) {
  // A value nested a hundred thousand levels deep: a few kilobytes zipped.
  QString deep = QStringLiteral("<row><c><v>");
  // The opening tags all come before the closing ones, so the depth really reaches 100,000. Such
  // repetition compresses well, which is why the file stays below 64 KiB.
  deep += QStringLiteral("<a>").repeated(100000) + QStringLiteral("</a>").repeated(100000);
  deep += QStringLiteral("</v></c></row>");
  WorkbookParts parts;
  parts.sheetXml = {deep};
  const QByteArray nested = makeWorkbook(parts);
  EXPECT_LT(nested.size(), 64 * 1024);
  const QString refusal = QStringLiteral("XML nested deeper than 512 levels in xl/worksheets/sheet1.xml");
  EXPECT_EQ(spreadsheetFailureOf([&] { loadExcelRaw(nested); }), refusal);
  EXPECT_EQ(spreadsheetFailureOf([&] { XlsxWorkbookReader().decode(nested); }), refusal);
  parts.sheetXml = {QStringLiteral("<row><c><v>1</v></c></row>")};
  // The limit also holds for the shared strings. Six hundred levels are enough to pass 512 there,
  // and the sheet itself is restored to a plain one so that the error can come from this part
  // alone.
  parts.sharedStrings = QStringLiteral("<si><t>") + QStringLiteral("<b>").repeated(600) + QStringLiteral("</b>").repeated(600) + QStringLiteral("</t></si>");
  EXPECT_EQ(spreadsheetFailureOf([&] { XlsxWorkbookReader().decode(makeWorkbook(parts)); }),
            QStringLiteral("XML nested deeper than 512 levels in xl/sharedStrings.xml"));
  EXPECT_EQ(spreadsheetFailureOf([&] { loadExcelRaw(makeWorkbook(parts)); }), QStringLiteral("XML nested deeper than 512 levels in xl/sharedStrings.xml"));
  // Nesting below the limit still has to work: text from inner elements is joined in document
  // order, giving a, b and c.
  parts.sharedStrings = QStringLiteral("<si><t>a<b>b<c>c</c></b></t></si>");
  parts.sheetXml = {QStringLiteral("<row><c t=\"s\"><v>0</v></c></row>")};
  EXPECT_EQ(firstSheetTexts(XlsxWorkbookReader().decode(makeWorkbook(parts))), QStringList{"abc"}) << "shallow nesting is read as before";

  // 1,001 cells against a limit of 1,000: ten rows of a hundred, and one more.
  parts = {};
  parts.sheetXml = {(QStringLiteral("<row>") + QStringLiteral("<c><v>1</v></c>").repeated(100) + QStringLiteral("</row>")).repeated(10)};
  // Ten rows of a hundred cells reach the limit of 1,000 exactly and are accepted, so the limit is
  // inclusive. The single cell added next is what causes the refusal.
  EXPECT_EQ(XlsxWorkbookReader(kDefaultEntryLimit, 1000).decode(makeWorkbook(parts)).sheets.value(QStringLiteral("Sheet1")).size(), 10);
  parts.sheetXml.first() += QStringLiteral("<row><c><v>1</v></c></row>");
  const QByteArray crowded = makeWorkbook(parts);
  const QString tooMany = QStringLiteral("The sheet \"Sheet1\" has more than 1,000 cells");
  EXPECT_EQ(spreadsheetFailureOf([&] { XlsxWorkbookReader(kDefaultEntryLimit, 1000).decode(crowded); }), tooMany);
  EXPECT_EQ(spreadsheetFailureOf([&] { loadExcelRaw(crowded, kDefaultEntryLimit, 1000); }), tooMany);
}

TEST(DocumentContainers, RefuseABombByItsDeclaredSizesAtOnce) {
  // An entry of 64 MiB of spaces is refused by its declared size before anything is inflated: its
  // compressed data is made unreadable here, so a reader that inflated first would fail otherwise.
  QByteArray chunk(64 * 1024 * 1024, ' ');
  const QByteArray bomb = writeZip({{QStringLiteral("xl/workbook.xml"), chunk}});
  // Frees the 64 MiB of plain text, which is no longer needed once the archive exists.
  chunk.clear();
  const auto le16 = [](const QByteArray& bytes, qsizetype at) {
    return static_cast<qsizetype>(static_cast<quint8>(bytes[at]) | static_cast<quint8>(bytes[at + 1]) << 8);
  };
  QByteArray unreadable = bomb;
  // A local header has 30 fixed bytes, followed by the file name and an extra field whose lengths
  // stand at offsets 26 and 28. The entry's data starts after them.
  const qsizetype data = 30 + le16(unreadable, 26) + le16(unreadable, 28);  // past the local header
  // A first byte of 0xff announces a deflate block of the reserved type 3, so inflating would fail
  // at once with a different message from the one expected.
  for (qsizetype at = data; at < data + 16; ++at) unreadable[at] = '\xff';
  EXPECT_EQ(spreadsheetFailureOf([&] { XlsxWorkbookReader(16 * 1024 * 1024).decode(unreadable); }),
            QStringLiteral("xl/workbook.xml inflates to more than 16 MiB"));

  // The same entry claiming to be small is stopped as soon as it inflates past its claim.
  QByteArray lying = bomb;
  // The archive has a single entry, so the last signature found is that of its central directory
  // record.
  const qsizetype central = lying.lastIndexOf(QByteArray("PK\x01\x02", 4));
  ASSERT_GT(central, 0);
  // The bytes 00 10 00 00 are 0x1000, or 4096, in little-endian order. Both headers get the same
  // value, so the refusal has to come from the inflated data outgrowing the claim and not from two
  // sizes that disagree.
  for (const qsizetype at : {qsizetype(22), central + 24}) {  // the local and the central uncompressed size: 4 KiB
    lying[at] = 0x00;
    lying[at + 1] = 0x10;
    lying[at + 2] = 0x00;
    lying[at + 3] = 0x00;
  }
  EXPECT_EQ(spreadsheetFailureOf([&] { ZipArchive(lying).read(QStringLiteral("xl/workbook.xml")); }),
            QStringLiteral("xl/workbook.xml inflates to more than its declared size"));
}

TEST(DocumentContainers, ReadWhatAConsistentCentralDirectoryAllows) {
  WorkbookParts parts;
  parts.sheetXml = {QStringLiteral("<row><c><v>7</v></c></row>")};
  QByteArray bytes = makeWorkbook(parts);
  // The first local header's time stamp disagrees with the central directory's.
  ASSERT_TRUE(bytes.startsWith("PK\x03\x04"));
  // Offsets 10 and 12 hold the time and date of a local header. XOR with a nonzero value is sure
  // to change them, whatever the writer put there, and the workbook must still be read.
  bytes[10] = static_cast<char>(bytes[10] ^ 0x55);
  bytes[12] = static_cast<char>(bytes[12] ^ 0x11);
  EXPECT_EQ(firstSheetTexts(XlsxWorkbookReader().decode(bytes)), QStringList{"7"});
}

// A reader that refuses every workbook, so the fallbacks take over.
struct RefusingReader final : SpreadsheetReader {
  Workbook decode(const QByteArray&) const override { throw DocumentError(QStringLiteral("refused")); }
};

// A reader that finds too many cells.
struct CrowdedReader final : SpreadsheetReader {
  Workbook decode(const QByteArray&) const override {
    // Adding 11 cells to a budget of 10 throws, so the return below is never reached; it is there
    // because the function needs a result.
    SheetCellBudget(QStringLiteral("S"), 10).add(11);
    return {};
  }
};

TEST(SpreadsheetLoader, FallsBackFromTheReaderToTheRepairAndTheRawReader) {
  // Has to exist before the first load, as the log message of that load is looked up in it.
  testsupport::ScopedLogBuffer log;
  WorkbookParts parts;
  parts.sheetXml = {QStringLiteral("<row><c t=\"b\"><v>1</v></c></row>")};
  parts.styles = stylesPart(QStringLiteral("<numFmt numFmtId=\"42\" formatCode=\"0.0\"/>"), {42});
  const SpreadsheetReaders readers = SpreadsheetReaders::defaults();

  // The first attempt fails on the redefined format 42, the repair gives it a new id, and the same
  // reader then succeeds. The text "true" confirms this path, because the raw reader writes
  // booleans in capitals.
  const LoadedSpreadsheet repaired = loadWorkbookSpreadsheet(makeWorkbook(parts), readers);
  ASSERT_TRUE(repaired.workbook) << "the reader reads the repaired bytes";
  EXPECT_EQ(repaired.rowsOf(0), QList<QStringList>{{QStringLiteral("true")}});
  EXPECT_TRUE(logged(log, QStringLiteral("Attempting to fix XLSX decode error: Custom number format redefines the built-in format 42")));

  // The xf element is never closed, so the styles are not well-formed XML and renumbering cannot
  // help. The raw reader still returns the rows, with the boolean now as "TRUE".
  parts.styles = QStringLiteral("<styleSheet><cellXfs><xf numFmtId=\"3\"></styleSheet>");
  const LoadedSpreadsheet raw = loadWorkbookSpreadsheet(makeWorkbook(parts), readers);
  ASSERT_TRUE(raw.raw) << "a broken styles part goes to the raw reader";
  EXPECT_EQ(raw.rowsOf(0), QList<QStringList>{{QStringLiteral("TRUE")}});

  // The modern reader is replaced while the legacy one stays as it was. The styles are cleared
  // too, so the refusal comes from the stub and not from the workbook.
  const SpreadsheetReaders refusing{std::make_shared<RefusingReader>(), readers.legacy};
  parts.styles.clear();
  const LoadedSpreadsheet fallback = loadWorkbookSpreadsheet(makeWorkbook(parts), refusing);
  EXPECT_TRUE(fallback.raw);
  EXPECT_EQ(fallback.sheetNames, QStringList{QStringLiteral("Sheet1")});
  // When the raw reader fails as well, its error is the one that reaches the caller, not the
  // "refused" of the first reader. The first 22 characters are exactly the fixed start of that
  // message.
  EXPECT_EQ(spreadsheetFailureOf([&] { loadWorkbookSpreadsheet(QByteArray("PK-not-really"), refusing); }).left(22), QStringLiteral("Invalid ZIP container:"));

  // Too many cells: the raw reader would read them all again only to refuse them too.
  const SpreadsheetReaders crowded{std::make_shared<CrowdedReader>(), readers.legacy};
  // The workbook itself holds one cell and the raw reader could read it, so getting this error
  // proves that the loader did not fall back.
  EXPECT_EQ(spreadsheetFailureOf([&] { loadWorkbookSpreadsheet(makeWorkbook(parts), crowded); }), QStringLiteral("The sheet \"S\" has more than 10 cells"));
}

}  // namespace
