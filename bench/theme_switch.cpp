// Switching between light and dark in the running program: the theme choice stored, applied and
// the window's next frame painted, with the dashboard of the demo data, with the photo workspace
// and with a project's Gantt tab open (signed in as the demo account against a local stand-in),
// both ways. Beside each in the same run: the same palette set on a bare window with as many
// widgets, to its next frame (what recolouring that many widgets costs at least); each switch
// prints its median and its ratio to that floor.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/event_wait.h"
#include "brenk_common/config.h"
#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/platform/secure_store/in_memory_secure_store.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/providers/preferences_store_provider.h"
#include "brenk_common/storage/preferences_store.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/main_window.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/core/theme_binding.h"
#include "kestrova/core/vorta_mount.h"
#include "kestrova/services/providers/theme_provider.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "tools/standin/demo_seed.h"
#include "tools/standin/standin_server.h"
#include "vorta/screens/project_detail_screen.h"
#include "vorta/widgets/gantt_chart_view.h"

namespace {

bool waitForBench(const std::function<bool()>& done, int timeoutMs = 60000) { return waitUntilDone(done, timeoutMs); }

void settleFor(int ms) { runEventsFor(ms); }

template <typename T>
void awaitTask(QCoro::Task<T> task) {
  bool done = false;
  brenk::spawn([](QCoro::Task<T> inner, bool* flag) -> QCoro::Task<> {
    co_await std::move(inner);
    *flag = true;
  }(std::move(task), &done));
  waitForBench([&] { return done; });
}

// Counts the paint events a window and its children receive, and the style changes (each one a
// widget polished again).
class PaintCounter : public QObject {
 public:
  int paints = 0;
  int styleChanges = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched->isWidgetType()) {
      if (event->type() == QEvent::Paint) ++paints;
      if (event->type() == QEvent::StyleChange) ++styleChanges;
    }
    return QObject::eventFilter(watched, event);
  }
};

struct NoBrowserBench final : brenk::BrowserLauncher {
  bool openUrl(const QUrl&) override { return false; }
};

// The program's window, signed in as the demo account against a stand-in with the demo data.
struct BenchProgram {
  std::unique_ptr<standin::StandinServer> server;
  brenk::InMemorySecureStore store;
  NoBrowserBench browser;
  std::unique_ptr<brenk::CognitoAuth> auth;
  std::unique_ptr<kestrova::ThemeBinding> binding;
  std::unique_ptr<kestrova::MainWindow> window;
  brenk::ProviderContainer* container = nullptr;
  PaintCounter counter;
  bool dark = false;

  BenchProgram() {
    standin::StandinServer::Options options;
    options.seedDemo = true;
    server = std::make_unique<standin::StandinServer>(options);
    server->start(0);
    standin::seedDemoData(*server);
    const QString base = QString::fromStdString(server->baseUrl());
    brenk::Config::applyOverrides(brenk::Json{{"apiBaseUrl", base.toStdString()}});
    brenk::ConfigValues config = brenk::Config::buildSettings();
    config.userPoolEndpoint = base + QStringLiteral("/cognito-idp");
    config.identityEndpoint = base + QStringLiteral("/cognito-identity");
    config.hostedUiDomain = base + QStringLiteral("/hosted-ui");
    auth = std::make_unique<brenk::CognitoAuth>(brenk::CognitoAuth::settingsFromConfig(config), &store, &browser);
    brenk::configureAuthController(auth.get(), brenk::AuthController::Options{});
    container = &brenk::initializeGlobalProviderContainer();
    container->notifier(brenk::authControllerProvider).setupAuthListener();
    auto prefs = std::make_shared<brenk::MemoryPreferencesStore>();
    prefs->setString(QStringLiteral("themeMode"), QStringLiteral("light"));
    container->set(brenk::preferencesStoreProvider, prefs);
    binding = std::make_unique<kestrova::ThemeBinding>(*container);
    awaitTask(container->future(kestrova::uIPreferencesControllerProvider));
    awaitTask(container->future(kestrova::themeControllerProvider));
    // The module's pages, as the program's start-up mounts them.
    kestrova::mountVortaModule();
    window = std::make_unique<kestrova::MainWindow>(*container);
    window->resize(1280, 800);
    window->show();
    awaitTask(auth->signIn(QStringLiteral("demo@kestrova.test"), QStringLiteral("Kestrova-demo-1")));
    if (!waitForBench([&] { return window->router()->currentLocation() == QStringLiteral("/dashboard"); })) {
      std::fprintf(stderr, "theme_switch: the dashboard did not open\n");
    }
    settleFor(3000);
    qApp->installEventFilter(&counter);
  }

  void open(const QString& location) {
    if (window->router()->currentLocation() == location) return;
    window->router()->go(location);
    waitForBench([&] { return window->router()->currentLocation() == location; });
    settleFor(3000);
  }

  // A project of the demo data with its Gantt tab shown; false when it did not open.
  bool openGantt() {
    open(QStringLiteral("/vorta/projects/demo-pm-harbour"));
    vorta::ProjectDetailScreen* screen = nullptr;
    waitForBench([&] {
      screen = window->findChild<vorta::ProjectDetailScreen*>();
      return screen && screen->isVisible();
    });
    if (!screen) {
      std::fprintf(stderr, "theme_switch: the project page did not open\n");
      return false;
    }
    if (screen->currentTabKey() == QStringLiteral("tab_gantt")) return true;
    screen->selectTab(QStringLiteral("tab_gantt"));
    if (!waitForBench([&] {
          const auto* chart = window->findChild<vorta::GanttChartView*>();
          return chart && chart->isVisible();
        })) {
      std::fprintf(stderr, "theme_switch: the Gantt tab did not open\n");
      return false;
    }
    settleFor(3000);
    return true;
  }

  // Chooses the other mode as the appearance picker does and waits for the next painted frame.
  void toggle() {
    dark = !dark;
    const brenk::ThemeMode mode = dark ? brenk::ThemeMode::dark : brenk::ThemeMode::light;
    const brenk::Brightness wanted = dark ? brenk::Brightness::dark : brenk::Brightness::light;
    brenk::spawn(container->notifier(kestrova::themeControllerProvider).setThemeMode(mode));
    brenk::spawn(container->notifier(kestrova::uIPreferencesControllerProvider).setThemeMode(mode));
    waitForBench([&] { return brenk::currentTheme().brightness == wanted; });
    const int before = counter.paints;
    waitForBench([&] { return counter.paints > before; });
  }

  int widgetCount() const { return int(window->findChildren<QWidget*>().size()) + 1; }
};

BenchProgram& program() {
  static BenchProgram* instance = new BenchProgram();
  return *instance;
}

// A bare window with `widgets` labels, recoloured by setting the other theme's palette on it.
class BareWindow {
 public:
  explicit BareWindow(int widgets) {
    auto* column = new QVBoxLayout(&window_);
    for (int i = 1; i < widgets; ++i) column->addWidget(new QLabel(QStringLiteral("Label %1").arg(i), &window_));
    window_.resize(1280, 800);
    window_.show();
    settleFor(500);
    window_.installEventFilter(&counter_);
  }
  // Sets the other palette and waits for the next frame.
  void switchOnce() {
    const int before = counter_.paints;
    window_.setPalette(palettes_[next_]);
    next_ = 1 - next_;
    waitForBench([&] { return counter_.paints > before; });
  }

 private:
  QWidget window_;
  PaintCounter counter_;
  const QPalette palettes_[2] = {
      brenk::ThemeManager::paletteFor(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material)),
      brenk::ThemeManager::paletteFor(brenk::AppTheme::build(std::nullopt, brenk::Brightness::dark, brenk::AppStyle::material))};
  int next_ = 1;
};

// Milliseconds from the palette set on a bare window of `widgets` labels to its next frame: the
// median of ten switches, measured once per count.
double bareWindowPaletteMs(int widgets) {
  static QHash<int, double> measured;
  if (measured.contains(widgets)) return measured.value(widgets);
  BareWindow bare(widgets);
  std::vector<double> times;
  for (int i = 0; i < 10; ++i) {
    QElapsedTimer timer;
    timer.start();
    bare.switchOnce();
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  const double median = (times[4] + times[5]) / 2.0;
  measured.insert(widgets, median);
  return median;
}

void runSwitch(benchmark::State& state, const char* name, const std::function<bool(BenchProgram&)>& show, bool toDark) {
  BenchProgram& p = program();
  if (!show(p)) {
    state.SkipWithError("the page to switch on did not open");
    for (auto _ : state) {
    }
    return;
  }
  int styleChanges = 0;
  std::vector<double> times;
  for (auto _ : state) {
    state.PauseTiming();
    if (p.dark == toDark) p.toggle();  // start from the other side
    settleFor(200);
    const int before = p.counter.styleChanges;
    QElapsedTimer timer;
    state.ResumeTiming();
    timer.start();
    p.toggle();
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
    styleChanges += p.counter.styleChanges - before;
  }
  std::sort(times.begin(), times.end());
  const double median = times.size() % 2 ? times[times.size() / 2] : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2.0;
  const int widgets = p.widgetCount();
  const double floor = bareWindowPaletteMs(widgets);
  state.counters["widgets"] = widgets;
  state.counters["repolished"] = double(styleChanges) / double(state.iterations());
  state.counters["median_ms"] = median;
  state.counters["floor_ms"] = floor;
  state.counters["ratio"] = median / floor;
  std::printf("%s: median %.1f ms, floor %.1f ms (bare window of %d widgets), ratio %.2f\n", name, median,
              floor, widgets, median / floor);
}

bool showLocation(BenchProgram& p, const QString& location) {
  p.open(location);
  return true;
}

void BM_SwitchToDarkDashboard(benchmark::State& state) {
  runSwitch(state, "SwitchToDarkDashboard", [](BenchProgram& p) { return showLocation(p, QStringLiteral("/dashboard")); }, true);
}
void BM_SwitchToLightDashboard(benchmark::State& state) {
  runSwitch(state, "SwitchToLightDashboard", [](BenchProgram& p) { return showLocation(p, QStringLiteral("/dashboard")); }, false);
}
void BM_SwitchToDarkPhotoWorkspace(benchmark::State& state) {
  runSwitch(state, "SwitchToDarkPhotoWorkspace", [](BenchProgram& p) { return showLocation(p, QStringLiteral("/assessments/demo-photos")); }, true);
}
void BM_SwitchToLightPhotoWorkspace(benchmark::State& state) {
  runSwitch(state, "SwitchToLightPhotoWorkspace", [](BenchProgram& p) { return showLocation(p, QStringLiteral("/assessments/demo-photos")); }, false);
}
void BM_SwitchToDarkGantt(benchmark::State& state) {
  runSwitch(state, "SwitchToDarkGantt", [](BenchProgram& p) { return p.openGantt(); }, true);
}
void BM_SwitchToLightGantt(benchmark::State& state) {
  runSwitch(state, "SwitchToLightGantt", [](BenchProgram& p) { return p.openGantt(); }, false);
}

// The bare window with as many labels as the program's window has widgets (as last shown).
void BM_PaletteOnBareWindowBaseline(benchmark::State& state) {
  const int widgets = program().widgetCount();
  BareWindow bare(widgets);
  for (auto _ : state) bare.switchOnce();
  state.counters["widgets"] = widgets;
}

BENCHMARK(BM_SwitchToDarkDashboard)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SwitchToLightDashboard)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SwitchToDarkPhotoWorkspace)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SwitchToLightPhotoWorkspace)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SwitchToDarkGantt)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SwitchToLightGantt)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PaletteOnBareWindowBaseline)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
