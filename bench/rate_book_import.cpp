// The rate book's sheets at 10,000 rows. The stand-in's reader alone on an .xlsx and a .csv
// sheet, against a plain unzip of the same workbook's entries; the whole import (the program's
// `uploadRateBook` to the in-process stand-in, parsed, stored in one write, then the first page
// loaded) against a one-row import; the export's work for 10,000 rates (every page read, the CSV
// text made) against one page load; and the next page of 50 in the rate book tab itself, from the
// click to the page painted ready for editing (with its rows' editors closed, and with all of
// them open), against the same page load; and for comparison, the same page in the toolkit's
// plain table view.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollArea>
#include <QSet>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "bench/support/event_wait.h"
#include "brenk_common/config.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/platform/cognito/browser_launcher.h"
#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/platform/secure_store/in_memory_secure_store.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/providers/preferences_store_provider.h"
#include "brenk_common/storage/preferences_store.h"
#include "kestrova/core/theme_binding.h"
#include "kestrova/screens/settings/tabs/rate_book_editor.h"
#include "kestrova/screens/settings/tabs/rate_book_editor_slot.h"
#include "kestrova/screens/settings/tabs/rate_book_tab.h"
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

constexpr const char* kBenchEmail = "bench@example.com";
constexpr const char* kBenchPassword = "Bench-rates-7";

// The stand-in in this process with one account, and the program's client signed in as it.
struct RateBookService {
  QTemporaryDir dir;
  std::unique_ptr<standin::StandinServer> server;
  std::shared_ptr<brenk::HttpClientWrapper> http;
  std::string subject;  // the account's sign-in subject
  RateBookService() {
    standin::StandinServer::Options options;
    options.dataDir = dir.path().toStdString();
    server = std::make_unique<standin::StandinServer>(options);
    server->start(0);
    server->identity().addUser(kBenchEmail, kBenchPassword);
    subject = server->identity().userRecord(kBenchEmail)->value("sub", std::string());
    resetStore();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString token = QString::fromStdString(
        server->identity().signAccessToken(standin::Json{{"sub", subject}, {"exp", now + 36000}, {"iat", now}}));
    brenk::Config::applyOverrides(brenk::Json{{"apiBaseUrl", server->baseUrl()}});
    http = std::make_shared<brenk::HttpClientWrapper>([token]() -> QCoro::Task<std::optional<QString>> {
      co_return std::optional<QString>(token);
    });
  }
  void resetStore() {
    server->store().clear();
    server->store().put("users", "u-bench", standin::Json{{"id", "u-bench"}, {"email", kBenchEmail}, {"cognitoId", subject}});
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

QCoro::Task<> countRates(qint64* total) {
  const kestrova::FileProcessService rates(service().http);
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

// What an export bench times: one page load (the floor), or the export's pages and text as the
// program collects them.
enum class ExportWork { onePage, everyPage };

// The export's requests and text for a book of 10,000 rates, and one page load beside it;
// `csvMs` is the share of the CSV text.
QCoro::Task<> exportWork(ExportWork work, qint64* rows, double* csvMs) {
  const kestrova::FileProcessService rates(service().http);
  if (work == ExportWork::onePage) {
    QCoro::Task<kestrova::UserProductsPage> loading = rates.getUserProducts(0, QStringLiteral("user"), true, QStringLiteral("name"));
    const kestrova::UserProductsPage page = co_await std::move(loading);
    QList<brenk::Product> products;
    for (const brenk::Json& json : page.products) products.append(brenk::Product::fromJson(json));
    *rows = products.size();
    co_return;
  }
  QCoro::Task<QList<brenk::Product>> collecting = kestrova::rate_book::collectEveryProduct(rates, QStringLiteral("user"));
  const QList<brenk::Product> all = co_await std::move(collecting);
  QElapsedTimer csv;
  csv.start();
  *rows = kestrova::rate_book::exportCsv(all).count('\n') - 1;
  *csvMs += csv.nsecsElapsed() / 1e6;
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

// The store holding the 10,000 rates of the sheet, imported afresh unless it already does.
void ensureTenThousandRates() {
  qint64 total = 0;
  runTask(countRates(&total));
  if (total == kRows) return;
  service().resetStore();
  runTask(importAndLoadFirstPage("rates.xlsx", xlsxSheet(), &total));
}

void exportBench(benchmark::State& state, ExportWork work) {
  ensureTenThousandRates();
  double totalMs = 0;
  double csvMs = 0;
  QElapsedTimer timer;
  for (auto _ : state) {
    qint64 rows = 0;
    timer.start();
    runTask(exportWork(work, &rows, &csvMs));
    totalMs += timer.nsecsElapsed() / 1e6;
    if (rows != (work == ExportWork::onePage ? 50 : kRows)) state.SkipWithError("wrong row count");
  }
  if (state.iterations() == 0) return;
  if (work == ExportWork::onePage) {
    onePageLoadMs = totalMs / double(state.iterations());
    return;
  }
  reportRatioToPageLoad(state, totalMs);
  state.counters["csv_ms"] = csvMs / double(state.iterations());
}
void BM_OnePageLoad(benchmark::State& state) { exportBench(state, ExportWork::onePage); }
BENCHMARK(BM_OnePageLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ExportAll10000Rates(benchmark::State& state) { exportBench(state, ExportWork::everyPage); }
BENCHMARK(BM_ExportAll10000Rates)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The rate book tab as the settings page shows it: the program's session signed in as the book's
// owner, the program's theme (its application style sheet) and the tab in a scrolled page of the
// settings page's size.
struct NoBrowserForRateBook final : brenk::BrowserLauncher {
  bool openUrl(const QUrl&) override { return false; }
};

struct RateBookTabSession {
  brenk::InMemorySecureStore secrets;
  NoBrowserForRateBook browser;
  std::unique_ptr<brenk::CognitoAuth> auth;
  brenk::ProviderContainer* container = nullptr;
  std::unique_ptr<kestrova::ThemeBinding> theme;
  std::unique_ptr<QScrollArea> page;
  kestrova::RateBookTab* tab = nullptr;

  RateBookTabSession() {
    brenk::testing_hooks::resetGlobalProviderContainer();
    const QString base = QString::fromStdString(service().server->baseUrl());
    brenk::ConfigValues config = brenk::Config::buildSettings();
    config.userPoolEndpoint = base + QStringLiteral("/cognito-idp");
    config.identityEndpoint = base + QStringLiteral("/cognito-identity");
    config.hostedUiDomain = base + QStringLiteral("/hosted-ui");
    auth = std::make_unique<brenk::CognitoAuth>(brenk::CognitoAuth::settingsFromConfig(config), &secrets, &browser);
    brenk::configureAuthController(auth.get());
    container = &brenk::initializeGlobalProviderContainer();
    container->notifier(brenk::authControllerProvider).setupAuthListener();
    auto prefs = std::make_shared<brenk::MemoryPreferencesStore>();
    prefs->setString(QStringLiteral("themeMode"), QStringLiteral("light"));
    container->set(brenk::preferencesStoreProvider, prefs);
    theme = std::make_unique<kestrova::ThemeBinding>(*container);
    brenk::spawn(auth->signIn(QString::fromLatin1(kBenchEmail), QString::fromLatin1(kBenchPassword)));
    auto& session = container->notifier(brenk::authControllerProvider);
    if (!waitFor([&] { return session.currentUser() != nullptr && !session.state().isLoading() && !qApp->styleSheet().isEmpty(); })) {
      throw std::runtime_error("the bench account did not sign in");
    }
    page = std::make_unique<QScrollArea>();
    page->setWidgetResizable(true);
    page->resize(1280, 800);
    tab = new kestrova::RateBookTab(*container, QStringLiteral("user"), true, nullptr);
    page->setWidget(tab);
    page->show();
    if (!waitFor([&] { return !tab->isLoading() && tab->products().size() == kestrova::FileProcessService::kPageSize; })) {
      throw std::runtime_error("the first page did not load");
    }
  }
  ~RateBookTabSession() {
    page.reset();
    theme.reset();
    brenk::testing_hooks::resetGlobalProviderContainer();
    brenk::configureAuthController(nullptr);
    auth.reset();
    runEventsFor(50);
  }
};

// The mean of the page made ready for editing with its editors closed, for the plain table's
// comparison.
double pageOf50ReadyMs = 0;

// Which widgets have painted since it was last cleared, counting only paints while `counts`
// holds (a table that stays in place paints its busy state before the page has come).
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(std::function<bool()> counts) : counts_(std::move(counts)) { qApp->installEventFilter(this); }
  ~PaintWatch() override { qApp->removeEventFilter(this); }
  bool painted(const QObject* widget) const { return painted_.contains(widget); }
  void clear() { painted_.clear(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && counts_()) painted_.insert(watched);
    return false;
  }

 private:
  std::function<bool()> counts_;
  QSet<const QObject*> painted_;
};

// The next page of 50 asked for in the tab (its request, its rows and the editor texts of its
// products) until the page is painted with each open editor in view made and painted, pages 1 and
// 2 in turn; with `allOpen` every row of both pages has its editor open. The counter `editors_made`
// is how many editors the last page made.
void pageOf50Bench(benchmark::State& state, bool allOpen) {
  ensureTenThousandRates();
  RateBookTabSession session;
  kestrova::RateBookTab* tab = session.tab;
  const auto settled = [&](int page) {
    return waitFor([&] { return !tab->isLoading() && tab->currentPage() == page && tab->products().size() == 50; });
  };
  if (allOpen) {
    for (const int page : {1, 0}) {
      QTimer::singleShot(0, tab, [tab, page] { tab->goToPage(page); });
      if (!settled(page)) return state.SkipWithError("the page did not load");
      for (const brenk::Product& p : tab->products()) {
        if (!tab->expandedIds().contains(p.id)) tab->toggleExpanded(p.id);
      }
    }
  }
  // The lists the toggles replaced go, as the program's loop deletes them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  runEventsFor(50);
  QWidget* viewport = session.page->viewport();
  int next = 0;
  PaintWatch paints([&] { return !tab->isLoading() && tab->currentPage() == next; });
  const auto ready = [&](int page) {
    if (tab->isLoading() || tab->currentPage() != page) return false;
    QWidget* table = nullptr;
    for (QWidget* t : tab->findChildren<QWidget*>(QStringLiteral("rateBookTable"))) {
      if (t->isVisible()) table = t;
    }
    if (!table || !paints.painted(table)) return false;
    for (kestrova::RateBookEditorSlot* slot : tab->findChildren<kestrova::RateBookEditorSlot*>()) {
      if (!slot->isVisible()) continue;
      const QRect place(slot->mapTo(viewport, QPoint(0, 0)), slot->size());
      if (!place.intersects(viewport->rect())) continue;
      if (!slot->isBuilt() || !paints.painted(slot->editor())) return false;
    }
    return true;
  };
  double totalMs = 0;
  QElapsedTimer timer;
  for (auto _ : state) {
    next = 1 - tab->currentPage();
    paints.clear();
    timer.start();
    // As a click on the next-page button comes: an event of the loop.
    QTimer::singleShot(0, tab, [tab, next] { tab->goToPage(next); });
    if (!waitFor([&] { return ready(next); })) return state.SkipWithError("the page was not made ready");
    totalMs += timer.nsecsElapsed() / 1e6;
    state.counters["editors_made"] = static_cast<double>(tab->findChildren<kestrova::RateBookEditor*>().size());
  }
  reportRatioToPageLoad(state, totalMs);
  if (!allOpen && state.iterations() > 0) pageOf50ReadyMs = totalMs / double(state.iterations());
}
void BM_PageOf50ReadyForEditing(benchmark::State& state) { pageOf50Bench(state, false); }
BENCHMARK(BM_PageOf50ReadyForEditing)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_PageOf50WithEveryEditorOpen(benchmark::State& state) { pageOf50Bench(state, true); }
BENCHMARK(BM_PageOf50WithEveryEditorOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// One page in a plain item model: asked for and read as the page load reads it, then each product
// put into the rate book's columns (a check box, the six texts and the price, the toggle's place).
QCoro::Task<> fillPlainTable(const kestrova::FileProcessService* rates, int page, QStandardItemModel* model, bool* filled) {
  QCoro::Task<kestrova::UserProductsPage> loading = rates->getUserProducts(page, QStringLiteral("user"), true, QStringLiteral("name"));
  const kestrova::UserProductsPage answer = co_await std::move(loading);
  QList<brenk::Product> products;
  for (const brenk::Json& json : answer.products) products.append(brenk::Product::fromJson(json));
  const auto text = [](const std::optional<QString>& value) { return new QStandardItem(value.value_or(QStringLiteral("-"))); };
  model->setRowCount(0);
  model->setRowCount(products.size());
  for (int r = 0; r < products.size(); ++r) {
    const brenk::Product& p = products[r];
    auto* check = new QStandardItem;
    check->setCheckable(true);
    model->setItem(r, 0, check);
    model->setItem(r, 1, text(p.name));
    model->setItem(r, 2, text(p.description));
    model->setItem(r, 3, text(p.brand));
    model->setItem(r, 4, text(p.category));
    model->setItem(r, 5, new QStandardItem(QString::number(p.price.value_or(0), 'f', 2)));
    model->setItem(r, 6, text(p.unit));
    model->setItem(r, 7, text(p.country));
    model->setItem(r, 8, new QStandardItem);
  }
  *filled = true;
}

// The same next page of 50 in the toolkit's own table view, from the click to the page painted: what
// a plain widget does for the page the rate book tab shows. The view has the size the tab's table
// has in view, its columns and rows, under the program's style sheet. The counter
// `tab_to_plain_table` is the tab's page beside it.
void BM_PageOf50InAPlainTable(benchmark::State& state) {
  ensureTenThousandRates();
  RateBookTabSession session;
  QWidget* table = nullptr;
  for (QWidget* t : session.tab->findChildren<QWidget*>(QStringLiteral("rateBookTable"))) {
    if (t->isVisible()) table = t;
  }
  if (!table) return state.SkipWithError("the tab shows no table");
  const QSize inView = table->visibleRegion().boundingRect().size();
  session.page->hide();
  QStandardItemModel model(0, 9);
  model.setHorizontalHeaderLabels({QString(), QStringLiteral("Name"), QStringLiteral("Description"), QStringLiteral("Brand"),
                                   QStringLiteral("Category"), QStringLiteral("Price"), QStringLiteral("Unit"),
                                   QStringLiteral("Country"), QString()});
  QTableView view;
  view.setModel(&model);
  // Texts cut with an ellipsis on one line in the tab's column widths, rows as tall as the tab's
  // (8 px above and below a 21-px line).
  view.setWordWrap(false);
  view.verticalHeader()->hide();
  view.verticalHeader()->setMinimumSectionSize(0);
  view.verticalHeader()->setDefaultSectionSize(37);
  const int widths[] = {40, 260, 260, 175, 175, 90, 90, 100, 40};
  for (int c = 0; c < 9; ++c) view.setColumnWidth(c, widths[c]);
  view.resize(inView);
  bool filled = false;
  PaintWatch paints([&] { return filled; });
  view.show();
  const kestrova::FileProcessService rates(service().http);
  int page = 0;
  double totalMs = 0;
  QElapsedTimer timer;
  for (auto _ : state) {
    page = 1 - page;
    filled = false;
    paints.clear();
    timer.start();
    // As a click on the next-page button comes: an event of the loop.
    QTimer::singleShot(0, &view, [&] { brenk::spawn(fillPlainTable(&rates, page, &model, &filled)); });
    if (!waitFor([&] { return filled && paints.painted(view.viewport()); })) return state.SkipWithError("the plain table did not paint");
    totalMs += timer.nsecsElapsed() / 1e6;
  }
  reportRatioToPageLoad(state, totalMs);
  // The tab's page against the plain table's, both means of this run.
  if (pageOf50ReadyMs > 0 && state.iterations() > 0) state.counters["tab_to_plain_table"] = pageOf50ReadyMs / (totalMs / double(state.iterations()));
}
BENCHMARK(BM_PageOf50InAPlainTable)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
