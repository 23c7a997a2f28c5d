// The document readers on files of a realistic size, each beside its floor measured in the same
// run: a 50,000-cell workbook opened the way the spreadsheet viewer opens it, beside inflating its
// parts and one XML token pass over them; a 20,000-cell legacy workbook beside reading its
// workbook stream out of the compound file and walking its record headers; a Word document of
// about 200 pages beside inflating its document part and one token pass. Each benchmark reports
// the peak resident memory of its run ("peak_MiB", the process's high-water mark reset first; run
// one benchmark per process with --benchmark_filter to compare them, since freed pages stay resident).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QXmlStreamReader>
#include <QtEndian>

#include "brenk_common/documents/compound_file.h"
#include "brenk_common/documents/docx_text_reader.h"
#include "brenk_common/documents/spreadsheet_loader.h"
#include "brenk_common/documents/zip_archive.h"
#include "tests/brenk_common/documents/legacy_workbook_fixtures.h"
#include "tests/brenk_common/documents/workbook_fixtures.h"

namespace {

using namespace brenk::documents;

void resetPeakMemory() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// A field of /proc/self/status in MiB ("VmHWM:" the peak resident memory).
double statusMiB(const QByteArray& field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
  }
  return 0;
}

// 2,500 rows of 20 cells: texts from 2,000 shared strings, numbers, formulas with their results, dates.
const QByteArray& workbook50k() {
  static const QByteArray bytes = [] {
    testsupport::WorkbookParts parts;
    QString strings;
    for (int i = 0; i < 2000; ++i) strings += QStringLiteral("<si><t>Line item %1 of the scope</t></si>").arg(i);
    parts.sharedStrings = strings;
    parts.styles = testsupport::stylesPart(QString(), {0, 14});
    QString rows;
    for (int r = 1; r <= 2500; ++r) {
      rows += QStringLiteral("<row r=\"%1\">").arg(r);
      for (int c = 0; c < 20; ++c) {
        const QString ref = QString(QChar(u'A' + c)) + QString::number(r);
        if (c % 4 == 0) {
          rows += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg((r * 7 + c) % 2000);
        } else if (c % 4 == 1) {
          rows += QStringLiteral("<c r=\"%1\"><v>%2.75</v></c>").arg(ref).arg(r * c);
        } else if (c % 4 == 2) {
          rows += QStringLiteral("<c r=\"%1\"><f>B%2*2</f><v>%3</v></c>").arg(ref).arg(r).arg(r * c * 2);
        } else {
          rows += QStringLiteral("<c r=\"%1\" s=\"1\"><v>%2</v></c>").arg(ref).arg(45000 + r);
        }
      }
      rows += QStringLiteral("</row>");
    }
    parts.sheetXml = {rows};
    return testsupport::makeWorkbook(parts);
  }();
  return bytes;
}

// 1,000 rows of 20 cells in BIFF 8: shared strings, numbers, RK numbers and formulas with results.
const QByteArray& legacyWorkbook20k() {
  static const QByteArray bytes = [] {
    using testsupport::biffRecord;
    using testsupport::cellAt;
    using testsupport::le16;
    using testsupport::le32;
    QByteArray strings;
    for (int i = 0; i < 500; ++i) strings += testsupport::biff8String(QStringLiteral("Line item %1 of the scope").arg(i));
    // Shared strings past one record's 8,224 bytes go on in CONTINUE records.
    const QByteArray sstBody = le32(500) + le32(500) + strings;
    QByteArray sst = biffRecord(0x00FC, sstBody.left(8224));
    for (qsizetype at = 8224; at < sstBody.size(); at += 8224) sst += biffRecord(0x003C, sstBody.mid(at, 8224));
    QByteArray cells;
    for (int r = 0; r < 1000; ++r) {
      for (int c = 0; c < 20; ++c) {
        if (c % 4 == 0) {
          cells += biffRecord(0x00FD, cellAt(r, c) + le32((r + c) % 500));
        } else if (c % 4 == 1) {
          cells += biffRecord(0x0203, cellAt(r, c) + testsupport::le64(r * c + 0.75));
        } else if (c % 4 == 2) {
          cells += testsupport::formulaRecord(r, c, testsupport::numberResult(r * c * 2.0));
        } else {
          cells += biffRecord(0x027E, cellAt(r, c) + le32(static_cast<quint32>(r * 10) << 2 | 0x02));
        }
      }
    }
    const QByteArray stream = testsupport::workbookStream(0x0600, biffRecord(0x0042, le16(1200)) + sst,
                                                          {{testsupport::biff8String(QStringLiteral("Prices"), false), cells}});
    return testsupport::compoundFile({{QStringLiteral("Workbook"), stream}});
  }();
  return bytes;
}

// About 200 pages: 6,000 paragraphs of runs with tabs and breaks.
const QByteArray& document200Pages() {
  static const QByteArray bytes = [] {
    QString body;
    for (int p = 0; p < 6000; ++p) {
      body += QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">Section %1 of the report, </w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
                             "<w:t>damage to the roof and gutters</w:t><w:tab/><w:t>page %2</w:t></w:r><w:r><w:br/>"
                             "<w:t>Replace tiles, brackets and flashing as set out in the schedule.</w:t></w:r></w:p>")
                  .arg(p)
                  .arg(p / 30 + 1);
    }
    return writeZip({{QStringLiteral("word/document.xml"),
                      (QStringLiteral("<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>") +
                       body + QStringLiteral("</w:body></w:document>")).toUtf8()}});
  }();
  return bytes;
}

qint64 tokenPass(const QByteArray& xml) {
  QXmlStreamReader reader(xml);
  qint64 tokens = 0;
  while (!reader.atEnd()) {
    reader.readNext();
    ++tokens;
  }
  return tokens;
}

template <typename Run>
void measured(benchmark::State& state, Run run) {
  resetPeakMemory();
  for (auto _ : state) run();
  state.counters["peak_MiB"] = statusMiB("VmHWM:");
}

void XlsxOpenedAsTheViewerDoes(benchmark::State& state) {
  const QByteArray& bytes = workbook50k();
  const SpreadsheetReaders readers = SpreadsheetReaders::defaults();
  measured(state, [&] {
    const SheetRows rows = loadWorkbookSpreadsheet(bytes, readers).rowsOf(0);
    if (rows.size() != 2500) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows);
  });
}
BENCHMARK(XlsxOpenedAsTheViewerDoes)->Unit(benchmark::kMillisecond);

void XlsxFloorInflateAndTokenPass(benchmark::State& state) {
  const QByteArray& bytes = workbook50k();
  measured(state, [&] {
    const ZipArchive archive(bytes);
    qint64 tokens = 0;
    for (const QString& name : archive.entryNames()) tokens += tokenPass(archive.read(name).value_or(QByteArray()));
    benchmark::DoNotOptimize(tokens);
  });
}
BENCHMARK(XlsxFloorInflateAndTokenPass)->Unit(benchmark::kMillisecond);

void XlsOpenedAsTheViewerDoes(benchmark::State& state) {
  const QByteArray& bytes = legacyWorkbook20k();
  const SpreadsheetReaders readers = SpreadsheetReaders::defaults();
  measured(state, [&] {
    const SheetRows rows = loadWorkbookSpreadsheet(bytes, readers).rowsOf(0);
    if (rows.size() != 1000) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows);
  });
}
BENCHMARK(XlsOpenedAsTheViewerDoes)->Unit(benchmark::kMillisecond);

void XlsFloorStreamAndRecordWalk(benchmark::State& state) {
  const QByteArray& bytes = legacyWorkbook20k();
  measured(state, [&] {
    const QByteArray stream = CompoundFile(bytes).stream(QStringLiteral("Workbook")).value_or(QByteArray());
    qint64 records = 0;
    for (qsizetype at = 0; at + 4 <= stream.size(); at += 4 + qFromLittleEndian<quint16>(stream.constData() + at + 2)) ++records;
    benchmark::DoNotOptimize(records);
  });
}
BENCHMARK(XlsFloorStreamAndRecordWalk)->Unit(benchmark::kMillisecond);

void DocxTextExtracted(benchmark::State& state) {
  const QByteArray& bytes = document200Pages();
  measured(state, [&] { benchmark::DoNotOptimize(extractDocxText(bytes)); });
}
BENCHMARK(DocxTextExtracted)->Unit(benchmark::kMillisecond);

void DocxFloorInflateAndTokenPass(benchmark::State& state) {
  const QByteArray& bytes = document200Pages();
  measured(state, [&] { benchmark::DoNotOptimize(tokenPass(ZipArchive(bytes).read(QStringLiteral("word/document.xml")).value_or(QByteArray()))); });
}
BENCHMARK(DocxFloorInflateAndTokenPass)->Unit(benchmark::kMillisecond);

}  // namespace
