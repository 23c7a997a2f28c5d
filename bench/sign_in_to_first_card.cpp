// Sign-in to the first assessment card: the program's window on the sign-in page, the demo
// account signed in against a local stand-in with the demo data, until the home page shows its
// first card (the list read, the cards laid out and painted). The baseline is the same sign-in
// without a window: the sign-in requests and the user's record alone; it runs first, and the path
// prints its median beside the baseline's median and their ratio. A third row gives the window's
// longest turn of its event loop while the sign-in runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/event_wait.h"
#include "brenk_common/config.h"
#include "brenk_common/platform/cognito/browser_launcher.h"
#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/platform/secure_store/in_memory_secure_store.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/providers/preferences_store_provider.h"
#include "brenk_common/storage/preferences_store.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/core/main_window.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/core/theme_binding.h"
#include "kestrova/screens/dashboard/assessment_card.h"
#include "tools/standin/demo_seed.h"
#include "tools/standin/standin_server.h"

namespace {

bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000) { return waitUntilDone(done, timeoutMs); }

struct NoBrowser final : brenk::BrowserLauncher {
  bool openUrl(const QUrl&) override { return false; }
};

struct BenchService {
  QTemporaryDir dir;
  std::unique_ptr<standin::StandinServer> server;
  BenchService() {
    standin::StandinServer::Options options;
    options.dataDir = dir.path().toStdString();
    options.seedDemo = true;
    server = std::make_unique<standin::StandinServer>(options);
    standin::seedDemoData(*server);
    server->start(0);
    standin::seedDemoTenderDocuments(*server);
    const std::string base = server->baseUrl();
    brenk::Config::applyOverrides(brenk::Json{{"apiBaseUrl", base}, {"webAppUrl", base}, {"s3Endpoint", base + "/s3"}});
  }
  brenk::CognitoAuth::Settings authSettings() const {
    const QString base = QString::fromStdString(server->baseUrl());
    brenk::ConfigValues config = brenk::Config::buildSettings();
    config.userPoolEndpoint = base + QStringLiteral("/cognito-idp");
    config.identityEndpoint = base + QStringLiteral("/cognito-identity");
    config.hostedUiDomain = base + QStringLiteral("/hosted-ui");
    return brenk::CognitoAuth::settingsFromConfig(config);
  }
};

BenchService& service() {
  static BenchService instance;
  return instance;
}

// Whether a widget of a window has had a paint event since it was made.
struct PaintSeen : QObject {
  QWidget* window;
  bool seen = false;
  explicit PaintSeen(QWidget* shown) : window(shown) { qApp->installEventFilter(this); }
  ~PaintSeen() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window) {
      seen = true;
    }
    return false;
  }
};

// One run of the program's session: a fresh holder container over a new sign-in client.
struct BenchSession {
  brenk::InMemorySecureStore store;
  NoBrowser browser;
  std::unique_ptr<brenk::CognitoAuth> auth;
  brenk::ProviderContainer* container = nullptr;
  std::unique_ptr<kestrova::ThemeBinding> theme;
  std::unique_ptr<kestrova::MainWindow> window;

  explicit BenchSession(bool withWindow) {
    brenk::testing_hooks::resetGlobalProviderContainer();
    auth = std::make_unique<brenk::CognitoAuth>(service().authSettings(), &store, &browser);
    brenk::configureAuthController(auth.get());
    container = &brenk::initializeGlobalProviderContainer();
    container->notifier(brenk::authControllerProvider).setupAuthListener();
    auto prefs = std::make_shared<brenk::MemoryPreferencesStore>();
    prefs->setString(QStringLiteral("themeMode"), QStringLiteral("light"));
    prefs->setString(QStringLiteral("last_seen_version"), QStringLiteral("any"));
    container->set(brenk::preferencesStoreProvider, prefs);
    if (!withWindow) return;
    theme = std::make_unique<kestrova::ThemeBinding>(*container);
    window = std::make_unique<kestrova::MainWindow>(*container);
    window->resize(1280, 800);
    window->show();
    // A user signs in on a sign-in page already painted: its first paint is not the path's, nor
    // what the page does once drawn while the user types (a tenth of a second here, seconds for
    // a person).
    PaintSeen painted(window.get());
    waitFor([&] { return window->router()->currentLocation() == QStringLiteral("/login") && painted.seen; });
    runEventsFor(100);
  }
  ~BenchSession() {
    window.reset();
    theme.reset();
    brenk::testing_hooks::resetGlobalProviderContainer();
    brenk::configureAuthController(nullptr);
    auth.reset();
    // Replies still under way end before the next run.
    runEventsFor(50);
  }
  bool firstCardShown() const {
    for (kestrova::AssessmentCard* card : window->findChildren<kestrova::AssessmentCard*>()) {
      if (card->isVisibleTo(window.get()) && !card->visibleRegion().isEmpty()) return true;
    }
    return false;
  }
  bool signedIn() {
    const auto user = container->notifier(brenk::authControllerProvider).currentUser();
    return user != nullptr && !container->notifier(brenk::authControllerProvider).state().isLoading();
  }
};

void signIn(BenchSession& session) {
  brenk::spawn(session.auth->signIn(QStringLiteral("demo@kestrova.test"), QStringLiteral("Kestrova-demo-1")));
}

double medianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The baseline's median in this run, for the path's ratio.
double signInAloneMedianMs = 0;

void BM_SignInAloneBaseline(benchmark::State& state) {
  std::vector<double> runs;
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<BenchSession>(false);
    state.ResumeTiming();
    QElapsedTimer run;
    run.start();
    signIn(*session);
    if (!waitFor([&] { return session->signedIn(); })) {
      state.SkipWithError("the sign-in did not end");
      return;
    }
    runs.push_back(run.nsecsElapsed() / 1e6);
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  signInAloneMedianMs = medianOf(runs);
  state.counters["median_ms"] = signInAloneMedianMs;
}
BENCHMARK(BM_SignInAloneBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SignInToFirstCard(benchmark::State& state) {
  std::vector<double> runs;
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<BenchSession>(true);
    state.ResumeTiming();
    QElapsedTimer run;
    run.start();
    signIn(*session);
    if (!waitFor([&] { return session->firstCardShown(); })) {
      state.SkipWithError("no card was shown");
      return;
    }
    runs.push_back(run.nsecsElapsed() / 1e6);
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  const double median = medianOf(runs);
  state.counters["median_ms"] = median;
  state.counters["floor_ms"] = signInAloneMedianMs;
  if (signInAloneMedianMs > 0) {
    state.counters["ratio"] = median / signInAloneMedianMs;
    std::printf("sign-in to the first card: median %.1f ms, floor %.1f ms (sign-in alone), ratio %.2f\n", median,
                signInAloneMedianMs, median / signInAloneMedianMs);
  }
}
BENCHMARK(BM_SignInToFirstCard)->Unit(benchmark::kMillisecond)->Iterations(5);

// The window's longest turn of its event loop while the sign-in runs, from the sign-in's start
// until the user is known: a repeating timer of 1 ms that cannot fire while a turn lasts. A turn
// longer than a frame (16 ms) is a window that does not draw or answer for that long.
void BM_LongestTurnWhileSigningIn(benchmark::State& state) {
  std::vector<double> longest;
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<BenchSession>(true);
    state.ResumeTiming();
    QElapsedTimer sinceShot;
    double longestGap = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      longestGap = std::max(longestGap, sinceShot.nsecsElapsed() / 1e6);
      sinceShot.restart();
    });
    ticks.start(1);
    sinceShot.start();
    signIn(*session);
    if (!waitFor([&] { return session->signedIn(); })) {
      state.SkipWithError("the sign-in did not end");
      return;
    }
    longestGap = std::max(longestGap, sinceShot.nsecsElapsed() / 1e6);
    ticks.stop();
    longest.push_back(longestGap);
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  state.counters["longest_turn_ms"] = medianOf(longest);
  std::printf("longest turn of the window while signing in: median %.1f ms\n", medianOf(longest));
}
BENCHMARK(BM_LongestTurnWhileSigningIn)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
