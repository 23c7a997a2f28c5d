// Switching between light and dark in the running program: the theme choice stored, applied and
// the window's next frame painted, with the dashboard of the demo data and with the photo
// workspace open (signed in as the demo account against a local stand-in), both ways. Beside it
// in the same run: the same palette set on a bare window with as many widgets, to its next frame
// (what recolouring that many widgets costs at least).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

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
#include "kestrova/services/providers/theme_provider.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "tools/standin/demo_seed.h"
#include "tools/standin/standin_server.h"

namespace {

bool waitForBench(const std::function<bool()>& done, int timeoutMs = 60000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void settleFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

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

void runSwitch(benchmark::State& state, const QString& location, bool toDark) {
  BenchProgram& p = program();
  p.open(location);
  int styleChanges = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (p.dark == toDark) p.toggle();  // start from the other side
    settleFor(200);
    const int before = p.counter.styleChanges;
    state.ResumeTiming();
    p.toggle();
    styleChanges += p.counter.styleChanges - before;
  }
  state.counters["widgets"] = p.widgetCount();
  state.counters["repolished"] = double(styleChanges) / double(state.iterations());
}

void BM_SwitchToDarkDashboard(benchmark::State& state) { runSwitch(state, QStringLiteral("/dashboard"), true); }
void BM_SwitchToLightDashboard(benchmark::State& state) { runSwitch(state, QStringLiteral("/dashboard"), false); }
void BM_SwitchToDarkPhotoWorkspace(benchmark::State& state) {
  runSwitch(state, QStringLiteral("/assessments/demo-photos"), true);
}
void BM_SwitchToLightPhotoWorkspace(benchmark::State& state) {
  runSwitch(state, QStringLiteral("/assessments/demo-photos"), false);
}

// A bare window with as many labels as the program's window has widgets, recoloured by setting
// the other theme's palette on it.
void BM_PaletteOnBareWindowBaseline(benchmark::State& state) {
  const int widgets = program().widgetCount();
  QWidget bare;
  auto* column = new QVBoxLayout(&bare);
  for (int i = 1; i < widgets; ++i) column->addWidget(new QLabel(QStringLiteral("Label %1").arg(i), &bare));
  bare.resize(1280, 800);
  bare.show();
  settleFor(500);
  const QPalette palettes[2] = {
      brenk::ThemeManager::paletteFor(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material)),
      brenk::ThemeManager::paletteFor(brenk::AppTheme::build(std::nullopt, brenk::Brightness::dark, brenk::AppStyle::material))};
  PaintCounter counter;
  bare.installEventFilter(&counter);
  int next = 1;
  for (auto _ : state) {
    const int before = counter.paints;
    bare.setPalette(palettes[next]);
    next = 1 - next;
    waitForBench([&] { return counter.paints > before; });
  }
  state.counters["widgets"] = widgets;
}

BENCHMARK(BM_SwitchToDarkDashboard)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SwitchToLightDashboard)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SwitchToDarkPhotoWorkspace)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SwitchToLightPhotoWorkspace)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PaletteOnBareWindowBaseline)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
