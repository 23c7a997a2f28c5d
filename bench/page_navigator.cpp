// The page navigator's thumbnails: a 100-page PDF written in the run, from a new navigator to the
// first visible thumbnails and on through a scroll over every page, beside one plain document
// load plus one page render of the same bytes. The bytes come from a local stand-in's storage.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QListView>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QScrollBar>

#include "bench/support/event_wait.h"
#include "brenk_common/config.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/screens/assessments/tender/widgets/page_navigator.h"
#include "tools/standin/standin_server.h"

namespace {

constexpr int kPages = 100;

QByteArray benchPdf() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QPageSize::A4));
  // At 72 dots per inch one painter unit is one PDF point, so the coordinates below are points.
  writer.setResolution(72);
  QPainter painter(&writer);
  for (int page = 0; page < kPages; ++page) {
    // The writer starts with its first page open; a call for page 0 too would leave a blank sheet
    // and make 101 pages.
    if (page > 0) writer.newPage();
    QFont font = painter.font();
    font.setPixelSize(28);
    painter.setFont(font);
    painter.drawText(60, 90, QStringLiteral("Sheet A-%1").arg(page + 1));
    // The right end drops by 0 to 6 units depending on the page, so neighbouring sheets differ.
    // The last line ends at 140 + 39 * 16 + 6 = 770 at most, above the frame's bottom edge at 780.
    for (int line = 0; line < 40; ++line) painter.drawLine(60, 140 + line * 16, 540, 140 + line * 16 + (page % 7));
    painter.drawRect(60, 120, 480, 660);
  }
  // Ending the painter finishes the PDF; before this the bytes are not a complete document.
  painter.end();
  return bytes;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000) { return waitUntilDone(done, timeoutMs); }

// Members are initialised in order, so the PDF is written before the constructor body runs. The
// body starts the server first, because the address it reads next feeds both the configuration and
// the S3 settings.
struct BenchStorage {
  standin::StandinServer server;
  QByteArray bytes = benchPdf();
  BenchStorage() {
    server.start(0);
    const QString base = QString::fromStdString(server.baseUrl());
    brenk::Config::applyOverrides(brenk::Json{{"apiBaseUrl", base.toStdString()}, {"bucket", "kestrova-files"}});
    brenk::S3Client::Settings settings;
    settings.endpoint = base + QStringLiteral("/s3");
    settings.region = QString::fromStdString(server.identity().settings().region);
    settings.bucket = QStringLiteral("kestrova-files");
    const QString keyId = QString::fromStdString(server.options().s3AccessKeyId);
    const QString secret = QString::fromStdString(server.options().s3SecretKey);
    // The key pair is captured by value because the client asks for credentials long after this
    // constructor has returned.
    brenk::S3Client::setShared(std::make_shared<brenk::S3Client>(
        settings, [keyId, secret]() -> QCoro::Task<brenk::sigv4::Credentials> {
          co_return brenk::sigv4::Credentials{keyId, secret, {}};
        }));
    // Bucket and key must match those in benchFile, which is how the navigator finds these bytes.
    server.objects().put("kestrova-files", "bench/plans.pdf", bytes.toStdString());
  }
};

BenchStorage& storage() {
  // Built on the first call and shared by both benchmarks, so it comes to life after main has made
  // the application.
  static BenchStorage instance;
  return instance;
}

brenk::AssessmentFile benchFile(int run) {
  brenk::AssessmentFile file;
  // A new id for each run while the stored object stays the same.
  file.id = QStringLiteral("bench-%1").arg(run);
  file.name = QStringLiteral("Plans.pdf");
  file.file = std::make_shared<brenk::S3Object>(brenk::S3Object::fromJson(
      brenk::Json{{"id", "o-bench"}, {"bucket", "kestrova-files"}, {"key", "bench/plans.pdf"}, {"contentType", "application/pdf"}}));
  return file;
}

void NavigatorFirstThumbnailsAndFullScroll(benchmark::State& state) {
  // Called ahead of the timer so that writing the PDF and starting the server are not timed.
  storage();
  int run = 0;
  double firstMs = 0;
  double scrollMs = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    kestrova::PageNavigatorInputs inputs;
    inputs.currentFile = benchFile(++run);
    inputs.files = {inputs.currentFile};
    kestrova::PageNavigator navigator(inputs);
    navigator.resize(300, 800);
    navigator.show();
    int renderedCount = 0;
    QObject::connect(navigator.thumbnails(), &kestrova::PdfThumbnailCache::rendered, [&](int) { ++renderedCount; });
    // The first wait ends at one finished thumbnail; the next one lets the other renders begun so
    // far catch up before the time is taken.
    if (!waitFor([&] { return !navigator.isLoading() && renderedCount > 0; })) {
      state.SkipWithError("no thumbnail rendered");
      return;
    }
    // Every cell in view drawn with its picture.
    waitFor([&] { return renderedCount >= std::min(navigator.thumbnails()->rendersStarted(), kPages); });
    firstMs += timer.nsecsElapsed() / 1e6;
    QElapsedTimer scroll;
    scroll.start();
    QScrollBar* bar = navigator.cellView()->verticalScrollBar();
    while (bar->value() < bar->maximum()) {
      // Moves on by one viewport height. The bar clamps the value, so the last step lands on the
      // maximum and ends the loop: height 700 and maximum 1500 give 700, 1400, 1500.
      bar->setValue(bar->value() + navigator.cellView()->viewport()->height());
      // Paints at once instead of waiting for the event loop, so the wait below starts from a view
      // already drawn at the new position.
      navigator.cellView()->viewport()->repaint();
      waitFor([&] { return renderedCount >= navigator.thumbnails()->rendersStarted(); });
    }
    scrollMs += scroll.nsecsElapsed() / 1e6;
    // Overwritten in each pass, so the last run's count is reported, while the two times are
    // averages over all runs.
    state.counters["pages_rendered"] = renderedCount;
  }
  state.counters["first_visible_ms"] = firstMs / run;
  state.counters["scroll_all_ms"] = scrollMs / run;
}
BENCHMARK(NavigatorFirstThumbnailsAndFullScroll)->Unit(benchmark::kMillisecond)->Iterations(5);

void PlainDocumentLoadAndOnePageRender(benchmark::State& state) {
  const QByteArray bytes = storage().bytes;
  for (auto _ : state) {
    // Declared before the document and so destroyed after it, since the document reads from this
    // buffer.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // 130 / 184 is about 0.707, the shape of an A4 page, so the picture is not stretched.
    QImage image = document.render(0, QSize(130, 184));
    benchmark::DoNotOptimize(image.bits());
  }
}
BENCHMARK(PlainDocumentLoadAndOnePageRender)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform plugin while it is constructed. A
  // platform already set in the environment is kept.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Lets go of the shared client while the application still exists; the static storage goes
  // later, at exit.
  brenk::S3Client::setShared(nullptr);
  return 0;
}
