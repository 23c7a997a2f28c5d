// Opening a 100-page plan for two holders (a viewer and a page navigator) through the shared
// document reference, against two separate loads of the same bytes in the same run, and
// rendering one page at 150 DPI for measuring. Each iteration opens another file and keeps its
// documents until the run ends; "held_mib_per_file" is the growth of the resident memory per file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <memory>
#include <vector>

#include "kestrova/screens/assessments/measurement/document_viewer.h"
#include "kestrova/services/measurement/drawing_scale.h"
#include "kestrova/services/measurement/pdf_document_registry.h"

namespace {

constexpr int kBenchPages = 100;

const QByteArray& hundredPagePlan() {
  // Written once and then handed out by reference, so all benchmarks here load identical bytes.
  static const QByteArray bytes = [] {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A3));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < kBenchPages; ++page) {
      if (page > 0) writer.newPage();
      painter.setPen(QPen(Qt::black, 2));
      painter.drawRect(80, 80, 900, 600);
      // Five walls at x = 230, 380, 530, 680 and 830 split the 900-wide outline into six bays of
      // 150.
      for (int wall = 1; wall < 6; ++wall) painter.drawLine(80 + wall * 150, 80, 80 + wall * 150, 680);
      painter.drawText(900, 780, QStringLiteral("SHEET %1  SCALE 1:100 @ A3").arg(page + 1));
    }
    painter.end();
    return out;
  }();
  return bytes;
}

// Reads the VmRSS line, which Linux gives in kB: "VmRSS: 204800 kB" becomes 204800 / 1024 = 200.
// Where the file or the line is absent the result is 0, and the memory counters then read 0.
double residentMib() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  }
  return 0;
}

// Runs the event loop until loading is over. It returns after a failed load as well, so callers
// check the page count or the image afterwards.
void settle(const kestrova::SharedPdfDocument& document) {
  while (document.isLoading()) QCoreApplication::processEvents();
}

brenk::AssessmentFile benchFile(int iteration) {
  // Only the id changes with the iteration; the object and its key stay the same for all files.
  return brenk::AssessmentFile::fromJson(brenk::Json{{"id", "bench-" + std::to_string(iteration)},
                                                     {"file", {{"id", "o"}, {"bucket", "b"}, {"key", "content/sha256/bench"}}}});
}

// Reads every page's size, as a viewer and a navigator do when they lay their pages out.
int touchPages(QPdfDocument& document) {
  int sized = 0;
  // A document that failed to load has no pages and gives 0, so the sum doubles as the check that
  // all 100 pages are there.
  for (int page = 0; page < document.pageCount(); ++page) sized += document.pagePointSize(page).isValid() ? 1 : 0;
  return sized;
}

// Both memory benchmarks run exactly this many iterations, so their growth per file is compared at
// the same load: 40 files, two holders each, 80 entries held.
constexpr int kBenchFiles = 40;

void SharedDocumentForTwoHolders(benchmark::State& state) {
  int iteration = 0;
  std::vector<kestrova::PdfDocumentRef> held;
  const double before = residentMib();
  for (auto _ : state) {
    const brenk::AssessmentFile file = benchFile(iteration++);
    kestrova::PdfDocumentRef viewer = kestrova::pdfDocumentRefForFile(file, hundredPagePlan());
    kestrova::PdfDocumentRef navigator = kestrova::pdfDocumentRefForFile(file, hundredPagePlan());
    settle(*viewer);
    settle(*navigator);
    if (touchPages(*viewer->document()) + touchPages(*navigator->document()) != 2 * kBenchPages)
      state.SkipWithError("not loaded");
    // Keeping the references stops the documents from being released between iterations, so the
    // memory read after the loop covers all of them.
    held.push_back(std::move(viewer));
    held.push_back(std::move(navigator));
  }
  state.counters["held_mib_per_file"] = benchmark::Counter((residentMib() - before) / std::max(1, iteration));
}
BENCHMARK(SharedDocumentForTwoHolders)->Unit(benchmark::kMillisecond)->Iterations(kBenchFiles);

// Baseline: each holder parses its own copy of the bytes.
void TwoSeparateLoads(benchmark::State& state) {
  // The order of members matters: destruction runs backwards, so the document goes before the
  // buffer it reads and the buffer before its bytes.
  struct SeparateDocument {
    QByteArray bytes;
    QBuffer buffer;
    QPdfDocument document;
  };
  int iteration = 0;
  // Held by pointer because each buffer and document keeps the address of its neighbour, which
  // must not move when the vector grows.
  std::vector<std::unique_ptr<SeparateDocument>> held;
  const double before = residentMib();
  for (auto _ : state) {
    for (int holder = 0; holder < 2; ++holder) {
      auto separate = std::make_unique<SeparateDocument>();
      separate->bytes = hundredPagePlan();
      // The assignment above only shares the data of the static array. Detaching forces a real
      // copy, without which this baseline would leave out the memory of the second set of bytes.
      separate->bytes.detach();
      separate->buffer.setBuffer(&separate->bytes);
      separate->buffer.open(QIODevice::ReadOnly);
      separate->document.load(&separate->buffer);
      while (separate->document.status() == QPdfDocument::Status::Loading) QCoreApplication::processEvents();
      if (touchPages(separate->document) != kBenchPages) state.SkipWithError("not loaded");
      held.push_back(std::move(separate));
    }
    ++iteration;
  }
  // Read while all documents are still open; closing them first would hide the memory being
  // measured.
  state.counters["held_mib_per_file"] = benchmark::Counter((residentMib() - before) / std::max(1, iteration));
  for (auto& separate : held) separate->document.close();
}
BENCHMARK(TwoSeparateLoads)->Unit(benchmark::kMillisecond)->Iterations(kBenchFiles);

void RenderPageAt150Dpi(benchmark::State& state) {
  // Loaded outside the loop so that only rendering is timed. The id for -1 differs from those of
  // the 40 files opened above.
  kestrova::PdfDocumentRef document = kestrova::pdfDocumentRefForFile(benchFile(-1), hundredPagePlan());
  settle(*document);
  int page = 0;
  for (auto _ : state) {
    // Walks through the sheets and starts over after the last: iteration 100 renders page 0 again.
    const QImage image = kestrova::renderPlanPage(*document, page++ % kBenchPages, kestrova::kPlanPageDpi);
    if (image.isNull()) state.SkipWithError("no image");
    benchmark::DoNotOptimize(image.constBits());
  }
  // The whole resident memory of the process at the end, not the growth that the other two
  // benchmarks report.
  state.counters["rss_mib"] = benchmark::Counter(residentMib());
}
BENCHMARK(RenderPageAt150Dpi)->Unit(benchmark::kMillisecond);

}  // namespace
