// The rate book's sheets at 10,000 rows. The stand-in's reader alone on an .xlsx and a .csv
// sheet, against a plain unzip of the same workbook's entries; the whole import (the program's
// `uploadRateBook` to the in-process stand-in, parsed, stored in one write, then the first page
// loaded) against a one-row import; the export's work for 10,000 rates (200 pages read, the CSV
// text made) against one page load; and one page of 50 products made ready for editing: their
// editor texts and 50 open editors' places laid out and shown (the editors near the shown part
// made), against the same page load.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>

#include "bench/support/event_wait.h"
#include "brenk_common/config.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/screens/settings/tabs/rate_book_editor.h"
#include "kestrova/screens/settings/tabs/rate_book_editor_slot.h"
#include "kestrova/services/api/file_process_service.h"
#include "kestrova/services/rate_book/rate_book_export.h"
#include "kestrova/services/rate_book/rate_book_rules.h"
#include "tools/standin/rate_sheet_reader.h"
#include "tools/standin/rate_sheet_writer.h"
#include "tools/standin/standin_server.h"

namespace {

constexpr int kRows = 10000;

std::vector<std::vector<std::string>> sheetRows(int count) {
  std::vector<std::vector<std::string>> rows{
      {"Name", "Brand", "Category", "Price", "Unit", "Country", "Description", "Specifications"}};
  static const char* const brands[] = {"Lysaght", "Stramit", "Dulux", "James Hardie", "Paslode"};
  static const char* const categories[] = {"Roofing", "Cladding", "Paint", "Fixings", "Guttering"};
  for (int i = 0; i < count; ++i) {
    rows.push_back({"Product " + std::to_string(100000 + i), brands[i % 5], categories[(i / 5) % 5],
                    std::to_string(5 + (i % 400)) + "." + std::to_string(i % 10) + "5", i % 2 ? "m2" : "each",
                    i % 3 ? "AU" : "NZ", "Supplied and fixed, item " + std::to_string(i), i % 4 ? "" : "0.42 mm BMT, \"Zincalume\""});
  }
  return rows;
}

const std::string& xlsxSheet() {
  static const std::string bytes = standin::writeRateSheetXlsx(sheetRows(kRows));
  return bytes;
}
const std::string& csvSheet() {
  static const std::string bytes = standin::writeRateSheetCsv(sheetRows(kRows));
  return bytes;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 120000) { return waitUntilDone(done, timeoutMs); }

QCoro::Task<> runInto(QCoro::Task<> task, bool* done, std::exception_ptr* failure) {
  try {
    co_await std::move(task);
  } catch (...) {
    *failure = std::current_exception();
  }
  *done = true;
}

void runTask(QCoro::Task<> task) {
  bool done = false;
  std::exception_ptr failure;
  brenk::spawn(runInto(std::move(task), &done, &failure));
  if (!waitFor([&] { return done; })) throw std::runtime_error("the task did not end");
  if (failure) std::rethrow_exception(failure);
}

// The stand-in in this process with one account, and the program's client signed in as it.
struct RateBookService {
  QTemporaryDir dir;
  std::unique_ptr<standin::StandinServer> server;
  std::shared_ptr<brenk::HttpClientWrapper> http;
  RateBookService() {
    standin::StandinServer::Options options;
    options.dataDir = dir.path().toStdString();
    server = std::make_unique<standin::StandinServer>(options);
    server->start(0);
    resetStore();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString token = QString::fromStdString(
        server->identity().signAccessToken(standin::Json{{"sub", "bench"}, {"exp", now + 36000}, {"iat", now}}));
    brenk::Config::applyOverrides(brenk::Json{{"apiBaseUrl", server->baseUrl()}});
    http = std::make_shared<brenk::HttpClientWrapper>([token]() -> QCoro::Task<std::optional<QString>> {
      co_return std::optional<QString>(token);
    });
  }
  void resetStore() {
    server->store().clear();
    server->store().put("users", "u-bench", standin::Json{{"id", "u-bench"}, {"email", "bench@example.com"}, {"cognitoId", "bench"}});
  }
};

RateBookService& service() {
  static RateBookService instance;
  return instance;
}

QCoro::Task<> importAndLoadFirstPage(std::string name, std::string bytes, qint64* total) {
  const kestrova::FileProcessService rates(service().http);
  QCoro::Task<brenk::Json> uploading =
      rates.uploadRateBook(kestrova::PickedFile{QString::fromStdString(name), QByteArray::fromStdString(bytes), std::nullopt},
                           QStringLiteral("user"));
  const brenk::Json reply = co_await std::move(uploading);
  if (reply.value("success", false) != true) throw std::runtime_error("the import was refused: " + reply.dump());
  QCoro::Task<kestrova::UserProductsPage> loading = rates.getUserProducts(0, QStringLiteral("user"), true, QStringLiteral("name"));
  const kestrova::UserProductsPage page = co_await std::move(loading);
  *total = page.total;
}

void importBench(benchmark::State& state, const std::string& name, const std::string& bytes, qint64 expected) {
  for (auto _ : state) {
    state.PauseTiming();
    service().resetStore();
    state.ResumeTiming();
    qint64 total = 0;
    runTask(importAndLoadFirstPage(name, bytes, &total));
    if (total != expected) state.SkipWithError("the stored count is wrong");
  }
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(expected), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainUnzipOfTheWorkbook(benchmark::State& state) {
  const std::string& bytes = xlsxSheet();
  for (auto _ : state) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    std::size_t inflated = 0;
    char chunk[16384];
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
      zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
      zip_int64_t got = 0;
      while ((got = zip_fread(file, chunk, sizeof chunk)) > 0) inflated += static_cast<std::size_t>(got);
      zip_fclose(file);
    }
    zip_discard(archive);
    zip_error_fini(&error);
    benchmark::DoNotOptimize(inflated);
  }
}
BENCHMARK(BM_PlainUnzipOfTheWorkbook)->Unit(benchmark::kMillisecond);

void BM_ReaderXlsx10000Rows(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(standin::readRateSheetXlsx(xlsxSheet()).size());
  state.counters["rows_per_s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReaderXlsx10000Rows)->Unit(benchmark::kMillisecond);

void BM_ReaderCsv10000Rows(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(standin::readRateSheetCsv(csvSheet()).size());
  state.counters["rows_per_s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReaderCsv10000Rows)->Unit(benchmark::kMillisecond);

void BM_ImportOneRow(benchmark::State& state) {
  static const std::string one = standin::writeRateSheetXlsx(sheetRows(1));
  importBench(state, "one.xlsx", one, 1);
}
BENCHMARK(BM_ImportOneRow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportXlsx10000Rows(benchmark::State& state) { importBench(state, "rates.xlsx", xlsxSheet(), kRows); }
BENCHMARK(BM_ImportXlsx10000Rows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ImportCsv10000Rows(benchmark::State& state) { importBench(state, "rates.csv", csvSheet(), kRows); }
BENCHMARK(BM_ImportCsv10000Rows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The export's requests and text for a book of 10,000 rates, and one page load beside it.
QCoro::Task<> exportWork(bool allPages, qint64* rows) {
  const kestrova::FileProcessService rates(service().http);
  if (allPages) {
    QCoro::Task<QList<brenk::Product>> collecting = kestrova::rate_book::collectEveryProduct(rates, QStringLiteral("user"));
    const QList<brenk::Product> all = co_await std::move(collecting);
    *rows = kestrova::rate_book::exportCsv(all).count('\n') - 1;
  } else {
    QCoro::Task<kestrova::UserProductsPage> loading = rates.getUserProducts(0, QStringLiteral("user"), true, QStringLiteral("name"));
    const kestrova::UserProductsPage page = co_await std::move(loading);
    QList<brenk::Product> products;
    for (const brenk::Json& json : page.products) products.append(brenk::Product::fromJson(json));
    *rows = products.size();
  }
}

// The floor of the export and of the page made ready for editing: one page load's mean, measured
// first in the same run.
double onePageLoadMs = 0;

// Sets the counter ratio_to_page_load: the mean of `totalMs` over the iterations beside the floor.
void reportRatioToPageLoad(benchmark::State& state, double totalMs) {
  if (onePageLoadMs > 0 && state.iterations() > 0) {
    state.counters["ratio_to_page_load"] = totalMs / double(state.iterations()) / onePageLoadMs;
  }
}

void exportBench(benchmark::State& state, bool allPages) {
  service().resetStore();
  qint64 total = 0;
  runTask(importAndLoadFirstPage("rates.xlsx", xlsxSheet(), &total));
  double totalMs = 0;
  QElapsedTimer timer;
  for (auto _ : state) {
    qint64 rows = 0;
    timer.start();
    runTask(exportWork(allPages, &rows));
    totalMs += timer.nsecsElapsed() / 1e6;
    if (rows != (allPages ? kRows : 50)) state.SkipWithError("wrong row count");
  }
  if (!allPages && state.iterations() > 0) onePageLoadMs = totalMs / double(state.iterations());
  if (allPages) reportRatioToPageLoad(state, totalMs);
}
void BM_OnePageLoad(benchmark::State& state) { exportBench(state, false); }
BENCHMARK(BM_OnePageLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ExportAll10000Rates(benchmark::State& state) { exportBench(state, true); }
BENCHMARK(BM_ExportAll10000Rates)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// From a page's reply (its JSON) to 50 products with their editor texts and 50 open editors'
// places laid out in a column and the first frame painted, in a scrolled area of the tab's size
// as the tab shows them; the counter `editors_made` is how many editors that made.
void BM_PageOf50ReadyForEditing(benchmark::State& state) {
  QList<brenk::Json> page;
  for (int i = 0; i < 50; ++i) {
    page << brenk::Json{{"id", "p" + std::to_string(i)}, {"name", "Product " + std::to_string(i)}, {"price", 12.5 + i},
                        {"brand", "Lysaght"}, {"unit", "m2"}, {"description", "Supplied and fixed"}};
  }
  double totalMs = 0;
  QElapsedTimer timer;
  for (auto _ : state) {
    timer.start();
    QList<brenk::Product> products;
    for (const brenk::Json& json : page) products.append(brenk::Product::fromJson(json));
    QHash<QString, QString> texts;
    for (const brenk::Product& p : products) texts.insert(kestrova::rate_book::editorTexts(p));
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    // Each open editor in its place, as the tab makes them: made when near the shown part.
    auto height = std::make_shared<int>(0);
    for (const brenk::Product& p : products) {
      const QString id = p.id;
      column->addWidget(new kestrova::RateBookEditorSlot(
          [id, &texts](QWidget* slot) { return new kestrova::RateBookEditor(id, &texts, true, false, [] {}, [] {}, slot); },
          height, holder));
    }
    area.setWidget(holder);
    area.resize(1200, 800);
    area.show();
    column->activate();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(holder->sizeHint());
    totalMs += timer.nsecsElapsed() / 1e6;
    state.counters["editors_made"] = static_cast<double>(holder->findChildren<kestrova::RateBookEditor*>().size());
  }
  reportRatioToPageLoad(state, totalMs);
}
BENCHMARK(BM_PageOf50ReadyForEditing)->Unit(benchmark::kMillisecond);

}  // namespace
