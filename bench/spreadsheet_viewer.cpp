// The spreadsheet viewer's costs: a 5,000 × 20 workbook with shared strings from its bytes to the
// first painted table (typed reader) and through the raw reader, beside one plain XML pass over
// the same sheet part; a 5 MB CSV read beside a plain byte scan of it. The floors run first; each
// path's counter ratio_to_xml_pass or ratio_to_byte_scan is its time per iteration beside its floor's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QXmlStreamReader>

#include "bench/support/loop_timer.h"
#include "brenk_common/documents/csv_reader.h"
#include "brenk_common/documents/spreadsheet_loader.h"
#include "brenk_common/documents/xlsx_raw_reader.h"
#include "brenk_common/documents/zip_archive.h"
#include "brenk_common/widgets/spreadsheet_table.h"

namespace {

using namespace brenk::documents;

// Makes its workbook and CSV bytes in memory, runs two floors over them, then times the readers
// against those floors. The sheet XML that the first floor tokenises is the same part that
// workbook() zips, so both sides parse identical cells. The data are function-local statics,
// touched before each LoopTimer starts. The floors leave their times in two shared doubles, so
// they must stay registered above the paths that divide by them.
constexpr int kRows = 5000;
constexpr int kColumns = 20;

// Letters count from 1, hence the n - 1: index 19, the last column here, gives T, and index 26
// would give AA.
QString columnName(int index) {
  QString name;
  for (int n = index + 1; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
  return name;
}

const QByteArray& sheetPart() {
  static const QByteArray part = [] {
    QString xml = QStringLiteral("<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    for (int r = 0; r < kRows; ++r) {
      xml += QStringLiteral("<row r=\"%1\">").arg(r + 1);
      for (int c = 0; c < kColumns; ++c) {
        const QString ref = columnName(c) + QString::number(r + 1);
        if (c % 2 == 0) {
          // Wraps within the 1,000 strings that workbook() writes, so the two numbers must change
          // together: r = 50, c = 0 gives 1000 % 1000 = 0, the start of the string table again.
          xml += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg((r * kColumns + c) % 1000);
        } else {
          // The place marker is %2 and the .25 after it is literal text: r = 3, c = 5 gives 15.25.
          xml += QStringLiteral("<c r=\"%1\"><v>%2.25</v></c>").arg(ref).arg(r * c);
        }
      }
      xml += QStringLiteral("</row>");
    }
    xml += QStringLiteral("</sheetData></worksheet>");
    return xml.toUtf8();
  }();
  return part;
}

const QByteArray& workbook() {
  static const QByteArray bytes = [] {
    QString strings;
    for (int i = 0; i < 1000; ++i) strings += QStringLiteral("<si><t>Line item %1</t></si>").arg(i);
    return writeZip({{QStringLiteral("xl/workbook.xml"), "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"Sheet1\" r:id=\"rId1\"/></sheets></workbook>"},
                     {QStringLiteral("xl/_rels/workbook.xml.rels"), "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
                     {QStringLiteral("xl/sharedStrings.xml"), (QStringLiteral("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">") + strings + QStringLiteral("</sst>")).toUtf8()},
                     {QStringLiteral("xl/worksheets/sheet1.xml"), sheetPart()}});
  }();
  return bytes;
}

const QByteArray& csv() {
  static const QByteArray bytes = [] {
    QByteArray out;
    // The size is checked between lines, so the text ends with the whole line that reaches 5 MiB.
    for (int r = 0; out.size() < 5 * 1024 * 1024; ++r) {
      // Five fields, two of them quoted: the comma inside the note must not split it. No quoted
      // field holds a line break, so the byte scan's line count is also the number of records.
      out += "\"Line item " + QByteArray::number(r) + "\",m2," + QByteArray::number(r * 3) + ".5,\"note, with comma\",Café\n";
    }
    return out;
  }();
  return bytes;
}

// Builds and destroys a table on each call, so the callers time construction, filling, painting
// and teardown together.
void firstPaint(const SheetRows& rows) {
  brenk::SpreadsheetTableView table;
  table.resize(1000, 700);
  table.setRows(rows);
  benchmark::DoNotOptimize(table.grab());
}

double xmlPassMs = 0;   // the floors, measured first in the same run
double byteScanMs = 0;

void PlainXmlPassOverTheSheet(benchmark::State& state) {
  sheetPart();  // the test data is made before the timing starts
  const LoopTimer timer;
  for (auto _ : state) {
    QXmlStreamReader reader(sheetPart());
    qint64 tokens = 0;
    while (!reader.atEnd()) {
      reader.readNext();
      ++tokens;
    }
    benchmark::DoNotOptimize(tokens);
  }
  xmlPassMs = timer.msPerIteration(state);
}
BENCHMARK(PlainXmlPassOverTheSheet)->Unit(benchmark::kMillisecond);

void CsvPlainByteScan(benchmark::State& state) {
  csv();
  const LoopTimer timer;
  for (auto _ : state) {
    qint64 lines = 0;
    // Adds 0 or 1 for each byte, reading the whole text without applying any CSV rules.
    for (const char c : csv()) lines += c == '\n';
    benchmark::DoNotOptimize(lines);
  }
  byteScanMs = timer.msPerIteration(state);
}
BENCHMARK(CsvPlainByteScan)->Unit(benchmark::kMillisecond);

void BytesToPaintedTable(benchmark::State& state) {
  const SpreadsheetReaders readers = SpreadsheetReaders::defaults();
  workbook();
  const LoopTimer timer;
  // The loaded workbook is a temporary that lives until the whole statement ends, so its rows stay
  // valid while firstPaint() uses them.
  for (auto _ : state) firstPaint(loadWorkbookSpreadsheet(workbook(), readers).rowsOf(0));
  // The floor is still 0 when a benchmark filter has skipped it, and the counter is then left out.
  if (xmlPassMs > 0) state.counters["ratio_to_xml_pass"] = timer.msPerIteration(state) / xmlPassMs;
}
BENCHMARK(BytesToPaintedTable)->Unit(benchmark::kMillisecond);

void RawReaderToPaintedTable(benchmark::State& state) {
  workbook();
  const LoopTimer timer;
  for (auto _ : state) firstPaint(loadExcelRaw(workbook()).sheets.value(QStringLiteral("Sheet1")));
  if (xmlPassMs > 0) state.counters["ratio_to_xml_pass"] = timer.msPerIteration(state) / xmlPassMs;
}
BENCHMARK(RawReaderToPaintedTable)->Unit(benchmark::kMillisecond);

void CsvRead(benchmark::State& state) {
  csv();
  const LoopTimer timer;
  for (auto _ : state) benchmark::DoNotOptimize(readCsv(csv()));
  if (byteScanMs > 0) state.counters["ratio_to_byte_scan"] = timer.msPerIteration(state) / byteScanMs;
}
BENCHMARK(CsvRead)->Unit(benchmark::kMillisecond);

}  // namespace
