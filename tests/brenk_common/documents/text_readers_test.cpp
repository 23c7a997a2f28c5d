/*
 * Tests the CSV, DOCX and legacy XLS readers by feeding them documents built in memory, plus one
 * sample file, and comparing the text that comes out. The CSV reader is also run against a slow
 * character-by-character model of its rules, on seeded random texts and on a long sheet. DOCX
 * inputs are small ZIP packages around hand-written XML, and the XLS inputs are assembled record
 * by record with the testsupport helpers. Cells of a decoded workbook are turned into strings
 * before comparison, so numbers, dates, errors and booleans are checked as a user would read them.
 * Expected failures pass through one helper that turns an exception into its message.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>

#include "brenk_common/documents/csv_reader.h"
#include "brenk_common/documents/docx_text_reader.h"
#include "brenk_common/documents/xls_workbook_reader.h"
#include "brenk_common/documents/zip_archive.h"
#include "brenk_common/error/errors.h"
#include "tests/brenk_common/documents/legacy_workbook_fixtures.h"
#include "tests/support/sample_documents.h"

namespace {

using namespace brenk::documents;

// Runs the reader and hands back the message of what it threw. A read that succeeds gives "<no
// failure>", so a comparison with an expected message then fails and shows why. Only exceptions
// derived from std::exception are caught; others pass on to the test framework.
QString textReaderFailureOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const std::exception& e) {
    return brenk::errorText(e);
  }
  return QStringLiteral("<no failure>");
}

// One row of the table below: the name is printed when the case fails, the bytes go to the reader
// undecoded, and the rows are what must come back. Bytes given as a plain literal end at the first
// NUL, so a case with a NUL inside needs an explicit length.
struct CsvCase {
  const char* name;
  QByteArray bytes;
  QList<QStringList> rows;
};

TEST(CsvReader, ReadsRowsAsTheFileWritesThem) {
  // In the quotes case a lone \r ends the row while the \n inside quotes stays in the cell, and
  // "z," yields a second, empty cell. The byte-order mark is a literal of its own because the C of
  // "Caf" is a hex digit and would otherwise be read as part of \xBF. In the Windows-1252 case
  // \xE9 followed by a space is not valid UTF-8, so the reader has to fall back.
  const CsvCase cases[] = {
      {"plain", "a,b\r\n1,2\n", {{"a", "b"}, {"1", "2"}}},
      {"sep line used and skipped", "sep=;\na;b,c\n", {{"a", "b,c"}}},
      {"semicolons outscore a stray comma", "a;b;c\n1;2,5;3\n", {{"a", "b", "c"}, {"1", "2,5", "3"}}},
      {"tabs", "a\tb\n", {{"a", "b"}}},
      {"quotes", "\"x,\"\"y\"\"\",\"line\nbreak\"\rz,\n", {{"x,\"y\"", "line\nbreak"}, {"z", ""}}},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "Caf\xC3\xA9,x\n", {{"Café", "x"}}},
      {"UTF-8 without one", "Caf\xC3\xA9\n", {{"Café"}}},
      {"Windows-1252", "Caf\xE9 \x80\n", {{"Café €"}}},
      {"blank lines and lines of separators dropped", "\n\n,,\n,\na\n", {{"a"}}},
      {"nothing converted", "007,1e3\n", {{"007", "1e3"}}},
      {"empty", "", {}},
  };
  for (const CsvCase& c : cases) EXPECT_EQ(readCsv(c.bytes).toRows(), c.rows) << c.name;
  // With no sep= line the separator is found by counting, here four bars. A text that holds no
  // candidate gives a comma.
  EXPECT_EQ(detectCsvSeparator(QStringLiteral("a|b|c\nd|e|f")), QStringLiteral("|"));
  EXPECT_EQ(detectCsvSeparator(QStringLiteral("abc")), QStringLiteral(","));
}

TEST(CsvReader, TheFirstLineRuleCountsOutsideQuotesAndTheChosenSeparatorIsUsed) {
  // Ties go to the comma: "a,b;c" has one of each. Separators inside quotes do not count, so
  // "x;y;z" in quotes followed by |q|r gives the bar with two, not the semicolon. In the first
  // case the comma on the second line has no say.
  const std::pair<const char*, const char*> cases[] = {
      {"a;b;c\n1,2", ";"}, {"a\tb\tc|d", "\t"}, {"\"x;y;z\"|q|r", "|"}, {"\"x;y;z\",q|r", ","}, {"a,b;c", ","}, {"plain", ","}, {"\"open;;\n;;\",a", ","},
  };
  for (const auto& [text, separator] : cases) {
    EXPECT_EQ(firstLineCsvSeparator(QString::fromLatin1(text)), QString::fromLatin1(separator)) << text;
  }
  // The first line alone would give a comma, but detectCsvSeparator looks further and finds four
  // semicolons against one comma. Passing a separator to parseCsv overrides that choice, so
  // "c;d;e" stays a single cell.
  const QString laterLinesDisagree = QStringLiteral("a,b\nc;d;e\nf;g;h\n");
  EXPECT_EQ(detectCsvSeparator(laterLinesDisagree), QStringLiteral(";"));
  EXPECT_EQ(parseCsv(laterLinesDisagree, QStringLiteral(",")).toRows(), (QList<QStringList>{{"a", "b"}, {"c;d;e"}, {"f;g;h"}}));
}

// The reader's rules spelt out one character at a time, to hold the reader to.
QList<QStringList> csvRowsCharByChar(const QString& text) {
  // The separator comes from the reader's own detection, so this model checks how text is split,
  // not how the separator is chosen. Detection has its own expectations in the tests above.
  QString separator = detectCsvSeparator(text);
  QStringView body(text);
  if (text.startsWith(QStringLiteral("sep="))) {
    // Skips the sep= line together with its line break, counting \r\n as one break. For
    // "sep=::\r\na" the scan stops at index 6, adds 2, and the body starts at "a". If no line
    // break follows, the body ends up empty.
    qsizetype end = 0;
    while (end < body.size() && body.at(end) != u'\n' && body.at(end) != u'\r') ++end;
    if (end < body.size()) end += body.at(end) == u'\r' && end + 1 < body.size() && body.at(end + 1) == u'\n' ? 2 : 1;
    body = body.mid(end);
  }
  // An empty separator would match at each unquoted position and move the index back by one, so
  // the loop below would never advance.
  if (separator.isEmpty()) separator = QStringLiteral(",");
  QList<QStringList> rows;
  QStringList row;
  QString field;
  // quoted is true between an opening quote and its closing one. fieldStarted stays true after the
  // closing quote, so later text joins the same field and a further quote is taken literally:
  // "ep"s reads as eps.
  bool quoted = false, fieldStarted = false;
  const auto endField = [&] {
    row.append(field);
    field.clear();
    fieldStarted = false;
  };
  // Closes the last field first, so a row always has one cell more than its separators. A row with
  // nothing but empty cells is dropped: ",," makes three empty cells and no row. The buffer is
  // cleared either way, or the cells would leak into the next row.
  const auto endRow = [&] {
    endField();
    if (std::any_of(row.begin(), row.end(), [](const QString& cell) { return !cell.isEmpty(); })) rows.append(row);
    row.clear();
  };
  for (qsizetype i = 0; i < body.size(); ++i) {
    const QChar c = body.at(i);
    if (quoted) {
      if (c != u'"') {
        field += c;
      } else if (i + 1 < body.size() && body.at(i + 1) == u'"') {
        // A doubled quote inside quotes stands for one quote, and the extra step skips its twin.
        // Without that step the second quote would be looked at again and could close the field.
        field += c;
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == u'"' && !fieldStarted) {
      // Marks the field as begun along with opening it, so that text ending right after an opening
      // quote still counts as a field at the end.
      quoted = fieldStarted = true;
    } else if (body.mid(i).startsWith(separator)) {
      // The order of the branches matters when the separator is itself a quote: at the start of a
      // field it opens quoting, while after the field has begun it separates.
      endField();
      // The loop adds the last step itself, so "::" moves on by one here and by one there.
      i += separator.size() - 1;
    } else if (c == u'\r' || c == u'\n') {
      // Takes \r\n as a single break. The reverse, \n\r, counts as two, and the empty row between
      // them is dropped by endRow.
      if (c == u'\r' && i + 1 < body.size() && body.at(i + 1) == u'\n') ++i;
      endRow();
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  // Text without a final line break still owes its last row. After "a," the field is empty but the
  // row is not, so the trailing empty cell is kept; after a final \n all three conditions are
  // false and nothing is added. An unclosed quote simply ends with the text.
  if (fieldStarted || !field.isEmpty() || !row.isEmpty()) endRow();
  return rows;
}

TEST(CsvReader, ReadsAnyMixOfQuotesSeparatorsAndLineBreaksAsTheRulesSay) {
  // Texts built from the pieces that steer the reader, in every order a seeded shuffle gives.
  const QStringList pieces{QStringLiteral("a"), QStringLiteral("bc"), QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\""),
                           QStringLiteral("\"\""), QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral(" "),
                           QStringLiteral("é"), QStringLiteral("::")};
  // The heads cover detection without a sep= line, a one-character separator, a two-character one
  // behind \r\n, and the quote as separator, where quoting and splitting compete for the same
  // character.
  const QStringList heads{QString(), QStringLiteral("sep=;\n"), QStringLiteral("sep=::\r\n"), QStringLiteral("sep=\"\n")};
  // The fixed seed makes each run produce the same texts, so a failure can be repeated. The
  // unsigned arithmetic wraps by definition, and the shift drops the low bits, which repeat
  // soonest in a generator of this kind.
  quint32 seed = 12345;
  const auto nextRandom = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int round = 0; round < 4000; ++round) {
    QString text = heads.at(static_cast<int>(nextRandom() % heads.size()));
    const int length = static_cast<int>(nextRandom() % 24);
    for (int k = 0; k < length; ++k) text += pieces.at(static_cast<int>(nextRandom() % pieces.size()));
    // Stops at the first difference and prints the text that caused it, since one broken rule
    // would otherwise fail many rounds.
    ASSERT_EQ(parseCsv(text).toRows(), csvRowsCharByChar(text)) << text.toStdString();
  }
}

// A sheet of many rows, with blank lines among them and fields in pieces, reads as the rules say
// past the first thousands of cells too.
TEST(CsvReader, ReadsLongSheetsAsTheRulesSay) {
  QString text;
  for (int r = 0; r < 3000; ++r) {
    // Three cells a row make 9,000 in all. Both %1 markers take the row number, so row 4 reads r4,
    // q"4 and x, its middle field joined from two pieces. Each third row ends in an empty cell,
    // which must be kept because the row has other text.
    text += QStringLiteral("r%1,\"q\"\"%1\",%2\n").arg(r).arg(r % 3 == 0 ? QString() : QStringLiteral("x"));
    if (r % 5 == 0) text += QStringLiteral(",,\n\n");
  }
  ASSERT_EQ(parseCsv(text).toRows(), csvRowsCharByChar(text));
}

// The table keeps the text it was given (the caller's copy is left as it was) and reads each cell
// from it, or from the pieces it joined; the rows it makes are texts of their own that outlive it.
TEST(CsvReader, TheTableReadsItsCellsFromTheTextItKeeps) {
  // Mixes fields that lie in one piece with fields that must be joined: "de""lta" loses a quote
  // and "ep"s loses both. The line of commas must vanish, and the closing """" is a lone quote in
  // a last row with no line break.
  const QString text = QStringLiteral("alpha,\"be,ta\",gamma\r\n\"de\"\"lta\",\"ep\"s,,\n,,\n\"\"\"\"");
  QList<QStringList> rows;
  {
    // The table lives only in this block, while the rows copied out of it are used after it is
    // gone.
    const CsvTable table = parseCsv(text);
    EXPECT_EQ(text, QStringLiteral("alpha,\"be,ta\",gamma\r\n\"de\"\"lta\",\"ep\"s,,\n,,\n\"\"\"\""));
    const QList<QStringList> expected{{"alpha", "be,ta", "gamma"}, {"de\"lta", "eps", "", ""}, {"\""}};
    ASSERT_EQ(table.rowCount(), expected.size());
    for (qsizetype r = 0; r < expected.size(); ++r) {
      ASSERT_EQ(table.cellCount(r), expected.at(r).size()) << r;
      for (qsizetype c = 0; c < expected.at(r).size(); ++c) EXPECT_EQ(table.cell(r, c), expected.at(r).at(c)) << r << "," << c;
      // Asking for a cell one past the end, or for a row before the first, gives an empty text,
      // and a row past the last has no cells. Callers can therefore read uneven rows without
      // checking lengths first.
      EXPECT_TRUE(table.cell(r, table.cellCount(r)).isEmpty()) << "past the end of row " << r;
    }
    EXPECT_EQ(table.cellCount(expected.size()), 0);
    EXPECT_TRUE(table.cell(-1, 0).isEmpty());
    // The offset 7 is alpha (5), the comma and the opening quote, which is where be,ta starts.
    // Comparing addresses instead of text shows that the table shares the caller's buffer; a deep
    // copy would have equal text at another address.
    EXPECT_EQ(table.cell(0, 1).data(), text.constData() + 7) << "a field in one piece is read from the caller's text, not a copy";
    rows = table.toRows();
    EXPECT_EQ(rows, expected);
  }
  rows[0][0] += QStringLiteral(", and more");
  EXPECT_EQ(rows[0], (QStringList{"alpha, and more", "be,ta", "gamma"}));
  EXPECT_EQ(rows[1][0], QStringLiteral("de\"lta"));
}

TEST(CsvReader, RefusesALineOfMillionsOfCellsQuickly) {
  // Six million bytes in a single line, well past the limit of 2,000,000 cells. With no line break
  // to be found, the limit has to hold within a row and not just between rows.
  const QByteArray line = QByteArray("a,").repeated(3000000);
  EXPECT_EQ(textReaderFailureOf([&] { readCsv(line); }), QStringLiteral("The sheet \"Sheet 1\" has more than 2,000,000 cells"));
}

// Packs the body into a ZIP whose only entry is word/document.xml. Only the w prefix is declared,
// so a body that uses others needs its own wrapper. The body is inserted as it stands, which lets
// a test pass in broken XML.
QByteArray docx(const QString& body) {
  return writeZip({{QStringLiteral("word/document.xml"),
                    (QStringLiteral("<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>") +
                     body + QStringLiteral("</w:body></w:document>")).toUtf8()}});
}

TEST(DocxTextReader, JoinsParagraphsOfTheBodyAndOfTableCells) {
  const QString body = QStringLiteral(
      "<w:p><w:r><w:t>Scope </w:t></w:r><w:r><w:t>of works</w:t></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Cell 1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>Cell 2</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:p/><w:p><w:r><w:t>Café</w:t></w:r></w:p>");
  // Runs join with nothing between them, paragraphs with a line break, and each table cell holds
  // its own paragraph. The empty w:p stays as a blank line when there is text around it, whereas a
  // document of empty paragraphs alone gives an empty string.
  EXPECT_EQ(extractDocxText(docx(body)), QStringLiteral("Scope of works\nCell 1\nCell 2\n\nCafé"));
  EXPECT_EQ(extractDocxText(docx(QStringLiteral("<w:p/><w:p><w:r><w:t></w:t></w:r></w:p>"))), QString()) << "no text at all";
}

TEST(DocxTextReader, ReadsTabsBreaksTextBoxesAndMovesAsTheWriterShowsThem) {
  const QString body = QStringLiteral(
      "<w:p><w:r><w:t>Section</w:t><w:tab/><w:t>Page</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>Line one</w:t><w:br/><w:t>Line two</w:t><w:cr/><w:t>three</w:t><w:br w:type=\"page\"/></w:r></w:p>"
      "<w:p><w:r><w:t>Before </w:t></w:r><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wps:txbx><w:txbxContent>"
      "<w:p><w:r><w:t>Boxed</w:t></w:r></w:p></w:txbxContent></wps:txbx></w:drawing></mc:Choice>"
      "<mc:Fallback><w:pict><v:textbox><w:txbxContent><w:p><w:r><w:t>Boxed</w:t></w:r></w:p></w:txbxContent></v:textbox></w:pict></mc:Fallback>"
      "</mc:AlternateContent></w:r><w:r><w:t>after</w:t></w:r></w:p>"
      "<w:p><w:moveFrom w:id=\"1\" w:author=\"A\"><w:r><w:t>Moved</w:t></w:r></w:moveFrom><w:r><w:t>Stays</w:t></w:r></w:p>"
      "<w:p><w:moveTo w:id=\"2\" w:author=\"A\"><w:r><w:t>Moved</w:t></w:r></w:moveTo><w:del w:id=\"3\"><w:r><w:delText>gone</w:delText></w:r></w:del></w:p>");
  // Built by hand instead of through docx() because the body also uses the mc, wps and v prefixes,
  // which must be declared for the XML to be well formed.
  const QByteArray bytes = writeZip(
      {{QStringLiteral("word/document.xml"),
        (QStringLiteral("<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" xmlns:wps=\"urn:wps\" xmlns:v=\"urn:v\"><w:body>") +
         body + QStringLiteral("</w:body></w:document>")).toUtf8()}});
  // The page break after "three" adds a line break of its own, and the end of the paragraph adds
  // another, hence the blank line. The text box comes after the paragraph that holds it, and once
  // only, as the Fallback repeats the Choice. Moved text counts where it went, not where it came
  // from, and deleted text is left out.
  EXPECT_EQ(extractDocxText(bytes), QStringLiteral("Section\tPage\nLine one\nLine two\nthree\n\nBefore after\nBoxed\nStays\nMoved"));

  // The writer's own prefix for the main namespace; a "w:" of another namespace is not Word text.
  const QByteArray prefixed = writeZip(
      {{QStringLiteral("word/document.xml"),
        QByteArray("<ns0:document xmlns:ns0=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:w=\"urn:not-word\"><ns0:body>"
                   "<ns0:p><ns0:r><ns0:t>Read</ns0:t></ns0:r></ns0:p><w:p><w:r><w:t>Not read</w:t></w:r></w:p></ns0:body></ns0:document>")}});
  EXPECT_EQ(extractDocxText(prefixed), QStringLiteral("Read"));
}

TEST(DocxTextReader, TabStopsOfAParagraphAreNoTabs) {
  // The same w:tab element means a tab character inside a run but a tab position inside w:tabs.
  // Reading the positions as text would put two extra tabs before "Roof". The paragraph with only
  // properties still counts as an empty line.
  const QString body = QStringLiteral(
      "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"2880\"/><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"9360\"/></w:tabs></w:pPr>"
      "<w:r><w:t>Roof</w:t></w:r><w:r><w:tab/><w:t>12.5 m2</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr></w:p>"
      "<w:p><w:r><w:t>End</w:t></w:r></w:p>");
  EXPECT_EQ(extractDocxText(docx(body)), QStringLiteral("Roof\t12.5 m2\n\nEnd"));
}

TEST(DocxTextReader, FailsClearly) {
  EXPECT_EQ(textReaderFailureOf([] { extractDocxText(writeZip({{QStringLiteral("other.xml"), "<a/>"}})); }),
            QStringLiteral("Document.xml not found in DOCX file"));
  // These eight bytes open a compound file, the container of older Office documents, so this
  // stands for an old file handed to the DOCX reader.
  EXPECT_TRUE(textReaderFailureOf([] { extractDocxText(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(500, '\0')); })
                  .startsWith(QStringLiteral("Invalid ZIP container: ")));
  EXPECT_TRUE(textReaderFailureOf([] { extractDocxText(docx(QStringLiteral("<w:p>"))); }).startsWith(QStringLiteral("Malformed XML in word/document.xml")));
  // The XML is well formed, so only the depth limit can stop it. 100,000 levels are far beyond the
  // 512 allowed.
  const QString deep = QStringLiteral("<w:p><w:r><w:t>") + QStringLiteral("<a>").repeated(100000) + QStringLiteral("</a>").repeated(100000) +
                       QStringLiteral("</w:t></w:r></w:p>");
  EXPECT_EQ(textReaderFailureOf([&] { extractDocxText(docx(deep)); }), QStringLiteral("XML nested deeper than 512 levels in word/document.xml"));
}

TEST(XlsWorkbookReader, ReadsALegacyWorkbook) {
  const QByteArray bytes = testsupport::sampleDocument(QStringLiteral("price_list.xls"));
  ASSERT_TRUE(isLegacyWorkbook(bytes));
  const Workbook workbook = XlsWorkbookReader().decode(bytes);
  EXPECT_EQ(workbook.sheetNames, (QStringList{QStringLiteral("Prices"), QStringLiteral("Notes")}));
  const QList<TypedRow> rows = workbook.sheets.value(QStringLiteral("Prices"));
  ASSERT_EQ(rows.size(), 4);
  QStringList second;
  for (const CellValue& cell : rows.at(1)) second.append(cellText(cell));
  // cellText writes a date cell as an ISO time in UTC with milliseconds, and a number without
  // trailing zeros.
  EXPECT_EQ(second, (QStringList{"Plasterboard 13 mm", "24", "18.5", "2024-03-04T00:00:00.000Z"}));
  EXPECT_EQ(cellText(rows.at(3).at(0)), QStringLiteral("Paint – ceiling white"));

  // The first 600 bytes keep the file's start, so it is still taken for a workbook and fails
  // later, with the reader's own prefix. In the next check the file is whole, but the limit of
  // 1024 passed to the constructor is below its size.
  EXPECT_TRUE(textReaderFailureOf([&] { XlsWorkbookReader().decode(bytes.left(600)); }).startsWith(QStringLiteral("Cannot read XLS workbook: ")));
  EXPECT_TRUE(textReaderFailureOf([&] { XlsWorkbookReader(1024).decode(bytes); }).startsWith(QStringLiteral("Cannot read XLS workbook: the file is larger")));
}

using testsupport::biff8String;
using testsupport::biffRecord;
using testsupport::cellAt;
using testsupport::formulaRecord;
using testsupport::le16;
using testsupport::le32;
using testsupport::le64;

// Gives a sheet as the texts of its cells, so expectations can be written as plain strings
// whatever type each cell has.
QList<QStringList> sheetTexts(const Workbook& workbook, const QString& name) {
  QList<QStringList> rows;
  for (const TypedRow& row : workbook.sheets.value(name)) {
    QStringList texts;
    for (const CellValue& cell : row) texts.append(cellText(cell));
    rows.append(texts);
  }
  return rows;
}

// Cell formats: 0 general, 1 the built-in date 14, 2 a custom date-time.
QByteArray biff8Formats() {
  // Cells refer to these formats by position, so the order of the three 0x00E0 records must hold.
  // Moving one would turn dates into plain numbers, or the reverse. The custom format is tied in
  // by its number 164, which appears in both its own record and the last entry.
  return biffRecord(0x041E, le16(164) + biff8String(QStringLiteral("yyyy-mm-dd hh:mm"))) + biffRecord(0x00E0, le16(0) + le16(0) + QByteArray(16, '\0')) +
         biffRecord(0x00E0, le16(0) + le16(14) + QByteArray(16, '\0')) + biffRecord(0x00E0, le16(0) + le16(164) + QByteArray(16, '\0'));
}

TEST(XlsWorkbookReader, GivesFormulaResultsErrorsAndSharedStrings) {
  // Shared strings, the second split over a CONTINUE record where it turns from one byte to two per character.
  const QByteArray sst = biffRecord(0x00FC, le32(2) + le32(2) + biff8String(QStringLiteral("Item")) + le16(9) + QByteArray(1, '\0') + QByteArray("Plast")) +
                         biffRecord(0x003C, QByteArray(1, '\x01') + le16(u'e') + le16(u'r') + le16(0x2013) + le16(u'!'));
  QByteArray cells = biffRecord(0x00FD, cellAt(0, 0) + le32(0)) + biffRecord(0x00FD, cellAt(0, 1) + le32(1)) +
                     biffRecord(0x0203, cellAt(0, 2) + le64(2.5)) + biffRecord(0x027E, cellAt(0, 3) + le32((100u << 2) | 0x02));
  // The special results are, in turn, a text that follows in its own 0x0207 record, a boolean, an
  // error code and an empty result. The empty one leaves no cell behind: the expected row ends
  // after #DIV/0!.
  cells += formulaRecord(1, 0, testsupport::numberResult(5)) + formulaRecord(1, 1, testsupport::specialResult(0)) +
           biffRecord(0x0207, biff8String(QStringLiteral("total"))) + formulaRecord(1, 2, testsupport::specialResult(1, 1)) +
           formulaRecord(1, 3, testsupport::specialResult(2, 0x07)) + formulaRecord(1, 4, testsupport::specialResult(3));
  // A shared formula: the first cell carries it, both carry their own results; a text result after it.
  cells += formulaRecord(2, 0, testsupport::numberResult(1.25), 0x0008) + biffRecord(0x04BC, QByteArray(10, '\0')) +
           formulaRecord(2, 1, testsupport::numberResult(2.5), 0x0008) + formulaRecord(2, 2, testsupport::specialResult(0), 0x0008) +
           biffRecord(0x04BC, QByteArray(10, '\0')) + biffRecord(0x0207, biff8String(QStringLiteral("shared")));
  // The second byte says whether the first is an error code (1) or a boolean (0), so 07 01 is
  // #DIV/0! and 01 00 is true. The explicit length of 2 is needed because a plain literal would
  // end at its first zero byte.
  cells += biffRecord(0x0205, cellAt(3, 0) + QByteArray("\x00\x01", 2)) + biffRecord(0x0205, cellAt(3, 1) + QByteArray("\x07\x01", 2)) +
           biffRecord(0x0205, cellAt(3, 2) + QByteArray("\x2A\x01", 2)) + biffRecord(0x0205, cellAt(3, 3) + QByteArray("\x01\x00", 2));
  // Day 45292 is 2024-01-01, and the fraction .75 makes it 18:00. The record after them holds two
  // packed numbers for columns 2 to 3, whose low two bits are flags: 7 shifted with 2 reads as 7,
  // and 1234 shifted with 3 is divided by 100 to 12.34.
  cells += biffRecord(0x0203, cellAt(4, 0, 1) + le64(45292)) + formulaRecord(4, 1, testsupport::numberResult(45292.75), 0, 2) +
           biffRecord(0x00BD, le16(4) + le16(2) + le16(0) + le32((7u << 2) | 0x02) + le16(0) + le32((1234u << 2) | 0x03) + le16(3));
  cells += biffRecord(0x0201, cellAt(7, 5));  // a blank cell far out adds nothing
  const QByteArray stream = testsupport::workbookStream(
      0x0600, biffRecord(0x0042, le16(1200)) + biff8Formats() + sst,
      {{biff8String(QStringLiteral("Prices"), false), cells}, {biff8String(QStringLiteral("Chart"), false), QByteArray(), 2},
       {biff8String(QStringLiteral("Notes"), false), biffRecord(0x0204, cellAt(0, 0) + biff8String(QStringLiteral("Caf\u00E9 \u20AC")))}});
  // Compound files keep streams shorter than 4096 bytes in the mini stream. If added cells push
  // this one past that size, the mini variant below no longer tests what it names.
  ASSERT_LT(stream.size(), 4096);
  for (const bool mini : {false, true}) {
    const Workbook read = XlsWorkbookReader().decode(testsupport::compoundFile({{QStringLiteral("Workbook"), stream}}, mini));
    EXPECT_EQ(sheetTexts(read, QStringLiteral("Notes")), QList<QStringList>{{"Caf\u00E9 \u20AC"}}) << (mini ? "from the mini stream" : "padded");
  }
  const Workbook workbook = XlsWorkbookReader().decode(testsupport::compoundFile({{QStringLiteral("Workbook"), stream}}));
  EXPECT_EQ(workbook.sheetNames, (QStringList{"Prices", "Notes"})) << "the chart sheet is left out";
  EXPECT_EQ(sheetTexts(workbook, QStringLiteral("Prices")),
            (QList<QStringList>{{"Item", "Plaster\u2013!", "2.5", "100"},
                                {"5", "total", "true", "#DIV/0!"},
                                {"1.25", "2.5", "shared"},
                                {"#NULL!", "#DIV/0!", "#N/A", "true"},
                                {"2024-01-01T00:00:00.000Z", "2024-01-01T18:00:00.000Z", "7", "12.34"}}));
  EXPECT_EQ(sheetTexts(workbook, QStringLiteral("Notes")), QList<QStringList>{{"Caf\u00E9 \u20AC"}});
}

TEST(XlsWorkbookReader, ReadsOlderVersionsInTheirCodePages) {
  // BIFF 5 in the Vietnamese code page: a sheet name and a text with combining marks, a formula's text.
  auto byteString8 = [](const QByteArray& bytes) { return QByteArray(1, static_cast<char>(bytes.size())) + bytes; };
  // These lengths count bytes, not characters. The one-byte form serves sheet names, the two-byte
  // form cell texts, and mixing them up would shift whatever follows in the record.
  auto byteString16 = [](const QByteArray& bytes) { return le16(static_cast<quint16>(bytes.size())) + bytes; };
  const QByteArray name = "Gia\xEC";            // "Giá" with a combining acute accent
  const QByteArray street = "\xD0\xFD\xF5\xCCng";  // "Đường"
  // The 0x0022 record with value 1 switches the workbook to dates counted from 1904, which is why
  // the cell holding 0 under the date format must read 1904-01-01.
  const QByteArray globals = biffRecord(0x0042, le16(1258)) + biffRecord(0x0022, le16(1)) +
                             biffRecord(0x00E0, le16(0) + le16(0) + QByteArray(12, '\0')) + biffRecord(0x00E0, le16(0) + le16(14) + QByteArray(12, '\0'));
  const QByteArray cells = biffRecord(0x0204, cellAt(0, 0) + byteString16(street)) + biffRecord(0x0203, cellAt(0, 1, 1) + le64(0)) +
                           formulaRecord(0, 2, testsupport::specialResult(0)) + biffRecord(0x0207, byteString16("ok"));
  const Workbook biff5 = XlsWorkbookReader().decode(
      testsupport::compoundFile({{QStringLiteral("Book"), testsupport::workbookStream(0x0500, globals, {{byteString8(name), cells}})}}));
  ASSERT_EQ(biff5.sheetNames.size(), 1);
  // The code page writes some accents as separate combining characters. Normalizing first lets the
  // test accept either the composed or the split form.
  EXPECT_EQ(biff5.sheetNames.first().normalized(QString::NormalizationForm_C), QStringLiteral("Gi\u00E1"));
  const QList<QStringList> rows = sheetTexts(biff5, biff5.sheetNames.first());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.at(0).at(0).normalized(QString::NormalizationForm_C), QStringLiteral("\u0110\u01B0\u1EDDng"));
  EXPECT_EQ(rows.at(0).mid(1), (QStringList{"1904-01-01T00:00:00.000Z", "ok"})) << "the 1904 system and the formula's text";

  // A bare BIFF 2 worksheet: no compound file around it; formats by their order.
  auto at2 = [](quint16 row, quint16 column, quint8 format) { return le16(row) + le16(column) + QByteArray(1, '\0') + QByteArray(1, static_cast<char>(format)) + QByteArray(1, '\0'); };
  // The cells name their format by its place among the 0x001E records, so the value 2 with format
  // 1 (d/m/yy) is a date. No 1904 record is present, hence 1900-01-02. The formula's text again
  // arrives in the record after it, here with a one-byte length.
  const QByteArray biff2 = biffRecord(0x0009, le16(2) + le16(0x0010)) + biffRecord(0x001E, byteString8("General")) + biffRecord(0x001E, byteString8("d/m/yy")) +
                           biffRecord(0x0004, at2(0, 0, 0) + byteString8("Caf\xE9")) + biffRecord(0x0002, at2(0, 1, 0) + le16(42)) +
                           biffRecord(0x0003, at2(1, 0, 1) + le64(2)) + biffRecord(0x0005, at2(1, 1, 0) + QByteArray("\x24\x01", 2)) +
                           biffRecord(0x0006, at2(1, 2, 0) + testsupport::specialResult(0) + QByteArray(3, '\0')) + biffRecord(0x0007, byteString8("two")) +
                           biffRecord(0x000A, QByteArray());
  ASSERT_TRUE(isLegacyWorkbook(biff2));
  const Workbook bare = XlsWorkbookReader().decode(biff2);
  // A bare worksheet carries no sheet name, so the reader supplies Sheet1.
  EXPECT_EQ(bare.sheetNames, QStringList{"Sheet1"});
  EXPECT_EQ(sheetTexts(bare, QStringLiteral("Sheet1")), (QList<QStringList>{{"Caf\u00E9", "42"}, {"1900-01-02T00:00:00.000Z", "#NUM!", "two"}}));
}

TEST(XlsWorkbookReader, SaysWhenAWorkbookIsPasswordProtected) {
  // Here the workbook stream is present and a 0x002F record among its globals marks it as
  // encrypted, so the refusal comes while its records are read.
  const QByteArray encrypted = testsupport::compoundFile(
      {{QStringLiteral("Workbook"), testsupport::workbookStream(0x0600, biffRecord(0x002F, le16(1) + QByteArray(52, '\0')), {{biff8String("S", false), QByteArray()}})}});
  EXPECT_EQ(textReaderFailureOf([&] { XlsWorkbookReader().decode(encrypted); }), QStringLiteral("Cannot read XLS workbook: the workbook is password-protected"));
  // Here the container has no workbook stream at all, just the two streams of an encrypted
  // package. The reader must recognise these by name, and its message comes without the usual
  // prefix.
  const QByteArray package = testsupport::compoundFile({{QStringLiteral("EncryptionInfo"), QByteArray(200, '\x04')},
                                                        {QStringLiteral("EncryptedPackage"), QByteArray(5000, '\x11')}},
                                                       true);
  EXPECT_EQ(textReaderFailureOf([&] { XlsWorkbookReader().decode(package); }), QStringLiteral("The workbook is password-protected"));
  // Cut to 700 bytes, the same container is no longer complete, and the damage is reported instead
  // of the password.
  EXPECT_TRUE(textReaderFailureOf([&] { XlsWorkbookReader().decode(package.left(700)); })
                  .startsWith(QStringLiteral("Cannot read XLS workbook: invalid compound file: ")));
}

}  // namespace
