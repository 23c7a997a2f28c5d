// The project file preview's spreadsheet costs over a 10,000 × 20 workbook built in memory: the
// module's own XLSX reader, the table's model and column set-up, the first paint offscreen at
// 1400 × 900 and the mean frame while scrolling page by page. Beside each, in the same run, its
// baseline: the same cells read from CSV text, and a plain QTableView with fixed column widths
// over a QStandardItemModel. Each path's counter ratio_to_baseline is its time per iteration
// beside its baseline's (baselines run first).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include "bench/support/loop_timer.h"
#include "brenk_common/documents/xlsx_raw_reader.h"
#include "brenk_common/documents/zip_archive.h"
#include "brenk_common/widgets/spreadsheet_table.h"
#include "vorta/services/spreadsheet_preview_reader.h"

namespace {

using namespace brenk::documents;

// Generates one grid of cell text and feeds it to the two readers, as a zipped workbook and as CSV
// bytes; the rows read back from the workbook then fill both table widgets. The bytes and parsed
// rows are function-local statics, so a benchmark that asks for them before starting its LoopTimer
// keeps their making out of the measurement. The baselines leave their times in shared doubles
// that later benchmarks divide by, so a baseline must stay registered above the path compared with
// it.
constexpr int kPreviewRows = 10000;
constexpr int kPreviewColumns = 20;
constexpr int kScrollFrames = 40;

// Works from the last letter to the first. Letters count from 1 with no zero digit, hence the n -
// 1: index 25 gives Z, while index 26 starts at n = 27, prepends A, goes on with n = 1 and gives
// AA.
QString previewColumnName(int index) {
  QString name;
  for (int n = index + 1; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
  return name;
}

// Cell text of row r, column c: labels, quantities and prices as a schedule of rates has them.
QString previewCell(int r, int c) {
  if (r == 0) return QStringLiteral("Column %1").arg(c + 1);
  if (c % 4 == 0) return QStringLiteral("Line item %1").arg(r);
  if (c % 4 == 1) return QStringLiteral("m2");
  // The other two columns of each four hold numbers: r = 10, c = 2 gives 10 * 3 * 0.25, written
  // 7.50. The decimal sign is a point in any locale, so the text needs no quoting as a CSV field.
  return QString::number(r * (c + 1) * 0.25, 'f', 2);
}

const QByteArray& previewWorkbook() {
  static const QByteArray bytes = [] {
    QString sheet = QStringLiteral("<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    QString strings;
    int stringCount = 0;
    for (int r = 0; r < kPreviewRows; ++r) {
      sheet += QStringLiteral("<row r=\"%1\">").arg(r + 1);
      for (int c = 0; c < kPreviewColumns; ++c) {
        const QString ref = previewColumnName(c) + QString::number(r + 1);
        const QString text = previewCell(r, c);
        // Shared strings here, inline strings and bare numbers below, so that the reader meets
        // three kinds of cell.
        if (r == 0 || c % 4 == 0) {
          strings += QStringLiteral("<si><t>%1</t></si>").arg(text);
          // A cell points at its shared string by position, so the index must advance once for
          // each string appended above. Repeats are not merged: the header takes 0 to 19 and row 1
          // takes 20 to 24.
          sheet += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(stringCount++);
        } else if (c % 4 == 1) {
          sheet += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, text);
        } else {
          sheet += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, text);
        }
      }
      sheet += QStringLiteral("</row>");
    }
    sheet += QStringLiteral("</sheetData></worksheet>");
    // The sheet is found by a chain: its name gives rId1, the relationship with that id gives the
    // target, and the target is relative to xl/. The name must stay the one previewRows() looks
    // up.
    return writeZip({{QStringLiteral("xl/workbook.xml"), "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"Rates\" r:id=\"rId1\"/></sheets></workbook>"},
                     {QStringLiteral("xl/_rels/workbook.xml.rels"), "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
                     {QStringLiteral("xl/sharedStrings.xml"), (QStringLiteral("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">") + strings + QStringLiteral("</sst>")).toUtf8()},
                     {QStringLiteral("xl/worksheets/sheet1.xml"), sheet.toUtf8()}});
  }();
  return bytes;
}

const QByteArray& previewCsv() {
  static const QByteArray bytes = [] {
    QByteArray out;
    for (int r = 0; r < kPreviewRows; ++r) {
      for (int c = 0; c < kPreviewColumns; ++c) {
        if (c > 0) out += ',';
        out += previewCell(r, c).toUtf8();
      }
      out += '\n';
    }
    return out;
  }();
  return bytes;
}

const SheetRows& previewRows() {
  static const SheetRows rows = loadExcelRaw(previewWorkbook()).sheets.value(QStringLiteral("Rates"));
  return rows;
}

// Pages down the view `frames` times, painting each frame, and gives the mean frame in ms.
double meanPageFrameMs(QAbstractItemView& view, int frames) {
  QScrollBar* bar = view.verticalScrollBar();
  // Back to the top before the clock starts, so that repeated calls page over the same rows.
  bar->setValue(0);
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < frames; ++i) {
    bar->setValue(bar->value() + bar->pageStep());
    benchmark::DoNotOptimize(view.viewport()->grab());  // an offscreen view paints when grabbed
  }
  return timer.nsecsElapsed() / 1e6 / frames;
}

double csvReadMs = 0;  // the baselines, measured first in the same run
double plainSetUpMs = 0;
double plainPaintMs = 0;
double plainFrameMs = 0;

// Leaves the counter out while the baseline is still 0, as when a benchmark filter skips it. A
// path of 30 ms over a baseline of 20 ms gives 1.5.
void ratio(benchmark::State& state, double ms, double baseline) {
  if (baseline > 0) state.counters["ratio_to_baseline"] = ms / baseline;
}

void BaselineCsvRead(benchmark::State& state) {
  previewCsv();
  const LoopTimer timer;
  for (auto _ : state) benchmark::DoNotOptimize(vorta::readPreviewCsv(previewCsv()));
  // Google Benchmark may call this function several times while it settles the iteration count;
  // the last call's value stays.
  csvReadMs = timer.msPerIteration(state);
}
BENCHMARK(BaselineCsvRead)->Unit(benchmark::kMillisecond);

void XlsxRawRead(benchmark::State& state) {
  previewWorkbook();
  const LoopTimer timer;
  for (auto _ : state) benchmark::DoNotOptimize(loadExcelRaw(previewWorkbook()));
  ratio(state, timer.msPerIteration(state), csvReadMs);
}
BENCHMARK(XlsxRawRead)->Unit(benchmark::kMillisecond);

// The caller owns the model, and the model owns the items given to setItem().
QStandardItemModel* plainModel() {
  auto* model = new QStandardItemModel(kPreviewRows, kPreviewColumns);
  const SheetRows& rows = previewRows();
  for (int r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < rows.at(r).size(); ++c) model->setItem(r, c, new QStandardItem(rows.at(r).at(c)));
  }
  return model;
}

void BaselinePlainTableSetUp(benchmark::State& state) {
  previewRows();
  const LoopTimer timer;
  for (auto _ : state) {
    QTableView view;
    // Filling the model is part of the timed set-up, as setRows() is for the preview table.
    // Declared after the view, the model dies first, so the view lets go of it before the
    // iteration ends.
    std::unique_ptr<QStandardItemModel> model(plainModel());
    view.setModel(model.get());
    for (int c = 0; c < kPreviewColumns; ++c) view.setColumnWidth(c, 120);
    benchmark::DoNotOptimize(view.columnWidth(0));
    view.setModel(nullptr);
  }
  plainSetUpMs = timer.msPerIteration(state);
}
BENCHMARK(BaselinePlainTableSetUp)->Unit(benchmark::kMillisecond);

void PreviewTableSetUp(benchmark::State& state) {
  previewRows();
  const LoopTimer timer;
  for (auto _ : state) {
    brenk::SpreadsheetTableView table;
    table.setRows(previewRows());
    benchmark::DoNotOptimize(table.columnWidth(0));
  }
  ratio(state, timer.msPerIteration(state), plainSetUpMs);
}
BENCHMARK(PreviewTableSetUp)->Unit(benchmark::kMillisecond);

void BaselinePlainFirstPaint(benchmark::State& state) {
  std::unique_ptr<QStandardItemModel> model(plainModel());
  const LoopTimer timer;
  for (auto _ : state) {
    QTableView view;
    view.resize(1400, 900);
    view.setModel(model.get());
    for (int c = 0; c < kPreviewColumns; ++c) view.setColumnWidth(c, 120);
    benchmark::DoNotOptimize(view.grab());
    view.setModel(nullptr);
  }
  plainPaintMs = timer.msPerIteration(state);
}
BENCHMARK(BaselinePlainFirstPaint)->Unit(benchmark::kMillisecond);

void PreviewFirstPaint(benchmark::State& state) {
  previewRows();
  const LoopTimer timer;
  for (auto _ : state) {
    brenk::SpreadsheetTableView table;
    table.resize(1400, 900);
    table.setRows(previewRows());
    benchmark::DoNotOptimize(table.grab());
  }
  // This loop also hands over the rows, while the plain paint loop starts from a filled model, so
  // the plain set-up time is added: 10 ms of paint and 50 ms of set-up make a baseline of 60 ms.
  ratio(state, timer.msPerIteration(state), plainPaintMs + plainSetUpMs);
}
BENCHMARK(PreviewFirstPaint)->Unit(benchmark::kMillisecond);

void BaselinePlainScrollFrame(benchmark::State& state) {
  std::unique_ptr<QStandardItemModel> model(plainModel());
  QTableView view;
  view.resize(1400, 900);
  view.setModel(model.get());
  for (int c = 0; c < kPreviewColumns; ++c) view.setColumnWidth(c, 120);
  // Qt holds back a hidden widget's resize event until it is shown, and the scroll bar's range and
  // page step follow from the view's size.
  view.show();
  double frameMs = 0;
  // One iteration is a run of 40 frames, so the benchmark's own time is about 40 times frame_ms,
  // which keeps the last iteration's mean.
  for (auto _ : state) frameMs = meanPageFrameMs(view, kScrollFrames);
  state.counters["frame_ms"] = frameMs;
  plainFrameMs = frameMs;
  view.setModel(nullptr);
}
BENCHMARK(BaselinePlainScrollFrame)->Unit(benchmark::kMillisecond);

void PreviewScrollFrame(benchmark::State& state) {
  brenk::SpreadsheetTableView table;
  table.resize(1400, 900);
  table.setRows(previewRows());
  table.show();
  double frameMs = 0;
  for (auto _ : state) frameMs = meanPageFrameMs(table, kScrollFrames);
  state.counters["frame_ms"] = frameMs;
  ratio(state, frameMs, plainFrameMs);
}
BENCHMARK(PreviewScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace
