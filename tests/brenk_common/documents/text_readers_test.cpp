#include <gtest/gtest.h>

#include <QFile>

#include "brenk_common/documents/csv_reader.h"
#include "brenk_common/documents/docx_text_reader.h"
#include "brenk_common/documents/xls_workbook_reader.h"
#include "brenk_common/documents/zip_archive.h"
#include "brenk_common/error/errors.h"
#include "tests/support/sample_documents.h"

namespace {

using namespace brenk::documents;

QString textReaderFailureOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const std::exception& e) {
    return brenk::errorText(e);
  }
  return QStringLiteral("<no failure>");
}

struct CsvCase {
  const char* name;
  QByteArray bytes;
  QList<QStringList> rows;
};

TEST(CsvReader, ReadsRowsAsTheFileWritesThem) {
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
  for (const CsvCase& c : cases) EXPECT_EQ(readCsv(c.bytes), c.rows) << c.name;
  EXPECT_EQ(detectCsvSeparator(QStringLiteral("a|b|c\nd|e|f")), QStringLiteral("|"));
  EXPECT_EQ(detectCsvSeparator(QStringLiteral("abc")), QStringLiteral(","));
}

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
  EXPECT_EQ(extractDocxText(docx(body)), QStringLiteral("Scope of works\nCell 1\nCell 2\n\nCafé"));
  EXPECT_EQ(extractDocxText(docx(QStringLiteral("<w:p/><w:p><w:r><w:t></w:t></w:r></w:p>"))), QString()) << "no text at all";
}

TEST(DocxTextReader, FailsClearly) {
  EXPECT_EQ(textReaderFailureOf([] { extractDocxText(writeZip({{QStringLiteral("other.xml"), "<a/>"}})); }),
            QStringLiteral("Document.xml not found in DOCX file"));
  EXPECT_TRUE(textReaderFailureOf([] { extractDocxText(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(500, '\0')); })
                  .startsWith(QStringLiteral("Invalid ZIP container: ")));
  EXPECT_TRUE(textReaderFailureOf([] { extractDocxText(docx(QStringLiteral("<w:p>"))); }).startsWith(QStringLiteral("Malformed XML in word/document.xml")));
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
  EXPECT_EQ(second, (QStringList{"Plasterboard 13 mm", "24", "18.5", "2024-03-04T00:00:00.000Z"}));
  EXPECT_EQ(cellText(rows.at(3).at(0)), QStringLiteral("Paint – ceiling white"));

  EXPECT_TRUE(textReaderFailureOf([&] { XlsWorkbookReader().decode(bytes.left(600)); }).startsWith(QStringLiteral("Cannot read XLS workbook: ")));
  EXPECT_TRUE(textReaderFailureOf([&] { XlsWorkbookReader(1024).decode(bytes); }).startsWith(QStringLiteral("Cannot read XLS workbook: the file is larger")));
}

}  // namespace
