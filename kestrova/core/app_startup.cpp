/*
 * Takes the program from its first log line to a shown window and then to a restored session.
 * run() awaits named steps one after another; they fill members that later steps read, so the
 * sign-in services and the provider container come before the root view. Opening the local stores
 * and restoring the session wait until the window has painted once. Several outside calls go
 * through one replaceable table, startupServices(). A separate watcher logs when the application
 * is hidden or resumed, and on resume corrects the route if needed.
 */
#include "kestrova/core/app_startup.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QWindow>

#include "apple_speech/apple_speech_backend.h"
#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/services/file_cache_service.h"
#include "brenk_common/storage/box_store.h"
#include "brenk_common/widgets/chat/chat_adapter_view_defaults.h"
#include "brenk_common/widgets/dialog_file_picker.h"
#include "brenk_common/providers/app_logging_initializer.h"
#include "kestrova/widgets/chat/chat_view_tracker_install.h"
#include "kestrova/widgets/chat_toast_notifier.h"
#include "kestrova/widgets/chat/chat_context_chip_row.h"
#include "kestrova/widgets/navigation/avatar_image_view.h"
#include "brenk_common/widgets/save_file_dialog.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/providers/preferences_store_provider.h"
#include "brenk_common/providers/speech_recognition_provider.h"
#include "brenk_common/utils/app_lifecycle.h"
#include "brenk_common/utils/spawn.h"
#include "build_settings.h"
#include "brenk_common/widgets/after_paint.h"
#include "kestrova/core/main_window.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/core/session_keeping_notice.h"
#include "kestrova/core/session_startup.h"
#include "kestrova/core/theme_binding.h"
#include "kestrova/core/tour/screen_tour.h"
#include "kestrova/core/voice_recording_wiring.h"
#include "kestrova/core/window_geometry_memory.h"
#include "kestrova/core/vorta_mount.h"
#include "kestrova/core/vorta_standalone_window.h"
#include "kestrova/widgets/layouts/shell_layout.h"
#include "kestrova/screens/app/router_pages.h"
#include "kestrova/services/analytics_service.h"
#include "kestrova/services/assistant/assessment_assistant.h"
#include "kestrova/services/providers/theme_provider.h"
#include "kestrova/services/providers/ui_preferences_provider.h"

namespace kestrova {

namespace {

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Asks the account database, not the environment, so it also works when HOME is unset or relative.
// An entry without an absolute path gives an empty string.
QString accountHome() {
  if (const struct passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
    return QString::fromLocal8Bit(entry->pw_dir);
  }
  return {};
}

// mkpath also succeeds for a folder that already exists, and the permissions are then set all the
// same, so an older folder is narrowed to its owner too. Parent folders created on the way keep
// their default permissions.
bool makeOwnerOnlyFolder(const QString& path) {
  if (!QDir().mkpath(path)) return false;
  return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The lifecycle of the root view: the application's state and the window's visibility.
class RootLifecycle : public QObject {
 public:
  // As a child of the window, the watcher and its connection end with it. The container is held by
  // reference and must outlive the window.
  RootLifecycle(brenk::ProviderContainer& container, QWidget* window) : QObject(window), container_(container) {
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { changed(brenk::appLifecycleName(state)); });
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = qobject_cast<QWidget*>(watched);
    if (window && event->type() == QEvent::WindowStateChange) {
      const bool minimized = window->windowState() & Qt::WindowMinimized;
      // This event also comes for maximising and full screen; comparing with the remembered state
      // reports only real changes between minimised and not.
      if (minimized != minimized_) {
        minimized_ = minimized;
        changed(minimized ? QStringLiteral("hidden") : QStringLiteral("resumed"));
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void changed(const QString& state) {
    const QDateTime now = QDateTime::currentDateTime();
    // The time is measured before background_ is overwritten below. Hidden at 10:00:00.000 and
    // resumed at 10:00:02.500, the line ends in "(backgrounded 2500ms)"; before the first trip to
    // the background there is no such part.
    std::optional<qint64> backgrounded;
    if (background_) backgrounded = background_->msecsTo(now);
    QString line = QStringLiteral("[Lifecycle] ") + state + QStringLiteral(" at ") + now.toString(Qt::ISODateWithMs);
    if (backgrounded) line += QStringLiteral(" (backgrounded ") + QString::number(*backgrounded) + QStringLiteral("ms)");
    brenk::logInfo(line);
    if (state == QStringLiteral("paused") || state == QStringLiteral("hidden")) background_ = now;
    if (state == QStringLiteral("resumed")) onResumed(backgrounded);
  }

  // Logs a snapshot of the sign-in, theme, preferences and route, with -1 as the time when the
  // application was never in the background. Then it navigates at most once: an empty route goes
  // to the start page and ends the method, so the recording check below does not run.
  void onResumed(std::optional<qint64> backgrounded) {
    const auto user = container_.read(brenk::authControllerProvider);
    const auto theme = container_.read(themeControllerProvider);
    const auto prefs = container_.read(uIPreferencesControllerProvider);
    AppRouter& router = *container_.read(authRouterProvider);
    const QString path = router.currentPath();
    brenk::logInfo(QStringLiteral("[Lifecycle] resumed: route=\"%1\" auth(hasValue=%2,loading=%3,error=%4) "
                                  "theme(hasValue=%5,loading=%6) prefs(hasValue=%7,loading=%8) backgrounded=%9ms")
                       .arg(path, flag(user.hasValue()), flag(user.isLoading()), flag(user.hasError()),
                            flag(theme.hasValue()), flag(theme.isLoading()), flag(prefs.hasValue()),
                            flag(prefs.isLoading()))
                       .arg(backgrounded.value_or(-1)));
    if (path.isEmpty()) {
      brenk::logWarning(QStringLiteral("[Lifecycle] resumed with empty route — routing to /"));
      router.go(QStringLiteral("/"));
      return;
    }
    // Only a signed-in user records: signed out, the recorder (and its speech model) is not made
    // to ask.
    const auto& recording = startupServices().recordingActive;
    // A finished sign-in check can hold a null user, which means signed out, so having a value is
    // not enough.
    const bool signedIn = user.hasValue() && user.value();
    if (signedIn && recording && recording(container_) && path != QStringLiteral("/voice-recording")) {
      router.go(QStringLiteral("/voice-recording"));
    }
  }

  brenk::ProviderContainer& container_;
  std::optional<QDateTime> background_;
  bool minimized_ = false;
};

}  // namespace

// Nobody keeps the pointer: the window owns the watcher and deletes it. A second call for the same
// window would log everything twice.
void watchRootLifecycle(brenk::ProviderContainer& container, QWidget* window) { new RootLifecycle(container, window); }

QString startupLogLine() {
  return QStringLiteral("[Startup] goRestUrl=") + brenk::Config::apiBaseUrl() + QStringLiteral(" isProduction=") +
         flag(brenk::build_settings::kIsProduction) + QStringLiteral(" isTest=") + flag(brenk::build_settings::kIsTest);
}

// Looks for the cache folder in XDG_CACHE_HOME, then under HOME, then under the account's home,
// and skips relative paths. With only HOME=/home/u set, the result is
// /home/u/.cache/kestrova/hive. An empty result means that no usable folder was found or that it
// could not be made private to the owner.
QString boxStoreFallbackFolder() {
  QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
  if (!cache.startsWith(QLatin1Char('/'))) {
    QString home = qEnvironmentVariable("HOME");
    if (!home.startsWith(QLatin1Char('/'))) home = accountHome();
    if (home.isEmpty()) return {};
    cache = home + QStringLiteral("/.cache");
  }
  // The path is cleaned before the test, so that /var/../tmp/x is recognised as lying under /tmp.
  // That folder is shared by all users and does not count as a per-user cache.
  const QString folder = QDir::cleanPath(cache + QStringLiteral("/kestrova/hive"));
  if (folder.startsWith(QStringLiteral("/tmp/")) || folder == QStringLiteral("/tmp")) return {};
  return makeOwnerOnlyFolder(folder) ? folder : QString();
}

// Calls `open` at most twice: first with an empty name, which stands for the default place, then
// with the fallback folder. Exceptions of either call are logged and turned into the result, so
// false means that the program goes on without a box store.
bool openBoxStoreWithFallback(const std::function<void(const QString& folder)>& open) {
  try {
    open(QString());
    return true;
  } catch (...) {
    brenk::logWarning(QStringLiteral("[Startup] box store default initialisation failed (") +
                      brenk::errorText(std::current_exception()) + QStringLiteral("); using the fallback folder"));
  }
  const QString folder = boxStoreFallbackFolder();
  if (folder.isEmpty()) {
    brenk::logError(QStringLiteral("[Startup] no per-user cache folder for the box store; running without it"));
    return false;
  }
  try {
    open(folder);
    brenk::logInfo(QStringLiteral("[Startup] box store opened in ") + folder);
    return true;
  } catch (...) {
    brenk::logError(QStringLiteral("[Startup] box store fallback failed (") + brenk::errorText(std::current_exception()) +
                    QStringLiteral("); running without it"));
    return false;
  }
}

QCoro::Task<> repairCorruptCredentialStore(brenk::SecureStore& store) {
  std::exception_ptr failure;
  try {
    const std::optional<QString> version = co_await store.read(QStringLiteral("version"));
    // A missing version, "none" and "v1" are left alone. Any other value is removed, and only this
    // one key; the other entries of the store stay.
    if (version && *version != QStringLiteral("none") && *version != QStringLiteral("v1")) {
      co_await store.remove(QStringLiteral("version"));
      brenk::logWarning(QStringLiteral("Cleared corrupt Cognito credential-store version \"") + *version +
                        QStringLiteral("\""));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) brenk::logError(QStringLiteral("Credential-store version check failed: ") + brenk::errorText(failure));
}

QCoro::Task<> trackLogin(brenk::ProviderContainer& container) {
  QPointer<brenk::ProviderContainer> holder = &container;
  // This copy of the shared pointer keeps the user alive across the awaits below, even if the
  // controller changes its user meanwhile.
  const std::shared_ptr<brenk::User> user = container.notifier(brenk::authControllerProvider).currentUser();
  const std::optional<QString> cognitoId = user ? user->cognitoId : std::nullopt;
  // The login is counted even without a user or an id; the analytics user is set only when there
  // is an id.
  AnalyticsService::instance().trackLogin(cognitoId);
  if (user && cognitoId) AnalyticsService::instance().setUserId(cognitoId);
  if (!user) co_return;
  std::exception_ptr failure;
  try {
    (void)co_await holder->future(brenk::httpClientProvider);
    brenk::Json activity{{"action", "USER_LOGGED_IN"},
                         {"description", "User logged in through the cloud sign-in client"}};
    co_await user->createActivity(std::move(activity));
  } catch (...) {
    failure = std::current_exception();
  }
  // The activity record is an extra: its failure is logged and goes no further, so it cannot make
  // the sign-in fail.
  if (failure) {
    brenk::logError(QStringLiteral("Failed to save login activity through Go API: ") + brenk::errorText(failure));
  } else {
    brenk::logInfo(QStringLiteral("Login activity saved through Go API"));
  }
}

// The listener and the login callback are in place before the session is restored, so that a
// sign-in found during the restore can already reach them.
QCoro::Task<> initializeRootView(brenk::ProviderContainer& container) {
  brenk::logInfo(QStringLiteral("Application initializing"), brenk::Json{{"widget", "KestrovaApp"}, {"platform", "native"}});
  brenk::AuthController& auth = container.notifier(brenk::authControllerProvider);
  QPointer<brenk::ProviderContainer> holder = &container;
  auth.setupAuthListener();
  // The controller keeps this callback, so it holds the container weakly and does nothing once the
  // container is gone.
  auth.setLoginTrackingCallback([holder]() -> QCoro::Task<> {
    if (holder) co_await trackLogin(*holder);
  });
  co_await auth.initializeFromSession();
  brenk::logInfo(QStringLiteral("Application initialized successfully"));
}

// Awaits the steps strictly in order. A failed step that is not fatal is logged and the next one
// runs; a fatal one is shown, if a showError was given, and thrown again, so the steps after it
// never start.
QCoro::Task<> runStartupSteps(QList<StartupStep> steps, std::function<void(const QString& error)> showError) {
  for (const StartupStep& step : steps) {
    std::exception_ptr failure;
    try {
      // A step's coroutine reads its captures from the function object in the list. The list is a
      // by-value parameter and lives in this coroutine's frame, so the captures stay valid while
      // the step is suspended.
      co_await step.run();
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) continue;
    if (!step.fatal) {
      brenk::logError(QStringLiteral("[Startup] ") + step.name + QStringLiteral(" failed: ") + brenk::errorText(failure));
      continue;
    }
    if (showError) showError(brenk::errorText(failure));
    std::rethrow_exception(failure);
  }
}

namespace {

StartupServices programServices() {
  StartupServices services;
  // An empty folder name selects the default store, matching the first attempt of
  // openBoxStoreWithFallback.
  services.openBoxStore = [](const QString& folder) {
    brenk::BoxStore::setShared(folder.isEmpty() ? brenk::BoxStore::openDefault()
                                                : std::make_shared<brenk::BoxStore>(folder));
  };
  services.initFileCache = []() -> QCoro::Task<std::pair<qint64, qint64>> {
    // Without a box store the cache stays off.
    if (!brenk::BoxStore::shared()) throw brenk::StateError(QStringLiteral("No box store is open"));
    co_await brenk::FileCacheService::init();
    co_return std::pair<qint64, qint64>(brenk::FileCacheService::count(), brenk::FileCacheService::totalBytes());
  };
  services.recordingActive = &voiceRecordingActive;
  // The storage client is built on raw pointers to the sign-in client, which is why the destructor
  // of AppStartup takes the shared client down again.
  services.configureStorage = [](SignInServices& signIn) {
    brenk::S3Client::setShared(std::make_shared<brenk::S3Client>(
        brenk::S3Client::Settings::fromConfig(), brenk::S3Client::credentialsFrom(signIn.auth.get()), nullptr,
        brenk::S3Client::identityFrom(signIn.auth.get())));
  };
  return services;
}

}  // namespace

// The table is made on first use and handed out by reference, so a caller can replace an entry
// before the step that uses it runs. An entry may also be empty: the steps and the resume handler
// test it before calling.
StartupServices& startupServices() {
  static StartupServices services = programServices();
  return services;
}

AppStartup::AppStartup() {
  mountVortaModule();
  // The shell shows the voice recorder's mini bar while a recording runs elsewhere.
  setShellExtensions(ShellExtensions{&makeShellRecorderBar});
}

// Must be called before the root view step, which copies the stops. An empty list still makes a
// tour; only leaving this call out means none.
void AppStartup::setTour(QList<TourStop> stops) { tourStops_ = std::make_unique<QList<TourStop>>(std::move(stops)); }

// Only what this run reached is undone: signIn_ and container_ stay null when start-up stopped
// before their steps. The members are still alive in this body, so the shared objects go before
// what they point to.
AppStartup::~AppStartup() {
  // The storage client asks the sign-in client of this run for its credentials.
  if (signIn_) brenk::S3Client::setShared(nullptr);
  // The listening source reads this run's holders.
  if (container_) {
    brenk::installSpeechListeningSource(nullptr);
    brenk::installNativeSpeechBackendFactory(nullptr);
  }
}

// The steps capture this object, so it must outlive the run. Their order carries the dependencies:
// the version is set before logging is initialised, and the root view dereferences container_
// without a test. The cloud clients are the one step here that may fail without ending start-up;
// signIn_ can then be null, and later code tests for that.
QList<StartupStep> AppStartup::steps() {
  QList<StartupStep> steps;
  steps.append({QStringLiteral("first log line"), true, []() -> QCoro::Task<> {
                  brenk::logInfo(startupLogLine());
                  co_return;
                }});
  // The error view is what the router shows for a screen whose set-up fails, and what a failed
  // start-up shows (runStartupSteps). Audio playback starts with the player of each recording,
  // and the PDF engine with each document; neither needs a start-up step.
  steps.append({QStringLiteral("app version"), true, []() -> QCoro::Task<> {
                  const QString installed = QCoreApplication::applicationVersion();
                  brenk::AppLoggingInitializer::setAppVersion(installed.isEmpty() ? brenk::Config::values().appVersion
                                                                                  : installed);
                  co_return;
                }});
  steps.append({QStringLiteral("logging"), true, []() -> QCoro::Task<> { co_await brenk::AppLoggingInitializer::initialize(); }});
  steps.append({QStringLiteral("cloud clients"), false, [this]() -> QCoro::Task<> {
                  signIn_ = co_await startSignInServices();
                  // No sign-in services is an accepted outcome, not a failure: the window still
                  // opens, but afterFirstPaint then restores no session.
                  if (!signIn_) co_return;
                  if (startupServices().configureStorage) startupServices().configureStorage(*signIn_);
                  brenk::logInfo(QStringLiteral("[Startup] sign-in and storage clients configured"));
                }});
  steps.append({QStringLiteral("provider container"), true, [this]() -> QCoro::Task<> {
                  // The container is global; this object only points to it and does not delete it.
                  container_ = &brenk::initializeGlobalProviderContainer(
                      {std::make_shared<brenk::ProviderErrorLoggingObserver>()});
                  logRelay_ = attachFrontendLogRelay(*container_);
                  // Records' own service calls and the uploads find the session's REST client in
                  // this container by themselves.
                  co_return;
                }});
  steps.append({QStringLiteral("root view"), true, [this]() -> QCoro::Task<> {
                  // These hooks are installed before either window is built, so that no page is
                  // created ahead of them.
                  brenk::DialogFilePicker::install();
                  brenk::DesktopSaveFileDialog::install();
                  installAvatarImageViews();
                  brenk::installChatAdapterViewDefaults();
                  installChatToastNotifier();
                  installChatContextChipRow();
                  installChatViewTracker();
                  installGlobalChatAssessmentAssistant();
                  // Hold-to-talk listens through the speech service's holder, made on first use.
                  brenk::installSpeechListeningSource(brenk::makeSpeechListeningSource(*container_));
                  // The recorder asks the platform's transcriber first (none answers here).
                  brenk::installNativeSpeechBackendFactory(
                      [] { return std::make_unique<AppleSpeechBackend>(); });
                  if (vortaStandalone_) {
                    // The module alone: its own window, routes and appearance; the session is
                    // restored after the window's first paint as for the program.
                    standaloneWindow_ = std::make_unique<VortaStandaloneWindow>(*container_);
                    showMainWindow(standaloneWindow_.get(), QStringLiteral("vortaWindowGeometry"));
                    QPointer<brenk::ProviderContainer> holder = container_;
                    brenk::callAfterFirstPaint(standaloneWindow_.get(), [this, holder] {
                      if (!holder) return;
                      // The lambda captures nothing and takes its values as parameters, because
                      // parameters are copied into the coroutine's frame. Captures would live in
                      // the temporary lambda, which is gone at the end of this statement while the
                      // coroutine may still be suspended.
                      brenk::spawn([](AppStartup* startup, QPointer<brenk::ProviderContainer> container) -> QCoro::Task<> {
                        co_await runStartupSteps(startup->afterFirstPaintSteps(), {});
                        if (container) co_await initializeRootView(*container);
                      }(this, holder));
                    });
                    co_return;
                  }
                  themeBinding_ = std::make_unique<ThemeBinding>(*container_);
                  // The router gets the requested location before the window exists, so the window
                  // can start on that page.
                  if (!openLocation_.isEmpty()) {
                    openRequestedLocation(*container_, *container_->read(authRouterProvider), openLocation_);
                  }
                  window_ = std::make_unique<MainWindow>(*container_);
                  watchRootLifecycle(*container_, window_.get());
                  showMainWindow(window_.get(), QStringLiteral("mainWindowGeometry"));
                  if (tourStops_) {
                    tour_ = std::make_unique<ScreenTour>(*container_, *window_, signIn_ ? signIn_->auth.get() : nullptr,
                                                         *tourStops_);
                  }
                  // Without sign-in services there is no restore to wait for, so the tour starts
                  // at once. Otherwise restoreAfterFirstPaint runs it at its end; the two cases
                  // exclude each other.
                  if (!signIn_ && tour_) brenk::spawn(tour_->run());
                  // After the sign-in page's first paint: the box store and the file cache open,
                  // then the credential store, and a saved session is restored while the page
                  // shows.
                  brenk::callAfterFirstPaint(window_.get(), [this] { brenk::spawn(afterFirstPaint()); });
                }});
  return steps;
}

QList<StartupStep> AppStartup::afterFirstPaintSteps() {
  // The sign-in page needs neither: the file cache serves downloads, which a session makes.
  QList<StartupStep> steps;
  // Has to come before the file cache, whose set-up refuses to start without a shared box store.
  // The result can be ignored, since failures are already logged inside the call.
  steps.append({QStringLiteral("box store"), false, []() -> QCoro::Task<> {
                  const auto& open = startupServices().openBoxStore;
                  if (open) openBoxStoreWithFallback(open);
                  co_return;
                }});
  steps.append({QStringLiteral("file byte cache"), false, []() -> QCoro::Task<> {
                  // A copy, so the function stays alive while its task is suspended even if the
                  // table entry is replaced.
                  const auto init = startupServices().initFileCache;
                  if (!init) co_return;
                  std::exception_ptr failure;
                  std::pair<qint64, qint64> stats;
                  try {
                    auto initializing = init();
                    stats = co_await std::move(initializing);
                  } catch (...) {
                    failure = std::current_exception();
                  }
                  // The failure is logged here under the cache's own name and the step ends
                  // normally, so runStartupSteps does not report it a second time.
                  if (failure) {
                    brenk::logError(QStringLiteral("[FileCacheService] INIT FAILED: ") + brenk::errorText(failure) +
                                    QStringLiteral("\n(stack trace not available)"));
                    co_return;
                  }
                  brenk::logInfo(QStringLiteral("[FileCacheService] initialized OK, %1 files cached (%2 bytes)")
                                     .arg(stats.first)
                                     .arg(stats.second));
                }});
  return steps;
}

QCoro::Task<> AppStartup::afterFirstPaint() {
  // The stores the session uses open first, each step awaited as at start-up.
  co_await runStartupSteps(afterFirstPaintSteps(), {});
  // restoreAfterFirstPaint uses signIn_ without testing it, so this check must stay in front of
  // the call.
  if (signIn_) co_await restoreAfterFirstPaint();
}

QCoro::Task<> AppStartup::restoreAfterFirstPaint() {
  // The run's start-up outlives the window's event loop; the tour may end before this resumes.
  QPointer<brenk::ProviderContainer> container = container_;
  // The weak pointers are taken before the first suspension and tested after it, because the
  // window or the tour may be destroyed while the store opens.
  QPointer<ScreenTour> tour = tour_.get();
  QPointer<MainWindow> window = window_.get();
  co_await signIn_->store->open();
  if (!container || !window) co_return;
  // The store is asked whether it is persistent only after open() has finished. The notice exists
  // before the restore begins, so it is there when a session appears.
  sessionNotice_ = std::make_unique<SessionKeepingNotice>(*container, window, signIn_->store->persistent());
  co_await initializeRootView(*container);
  // The tour waits for the restore, so its stops are visited with the session's outcome already
  // known.
  if (tour) co_await tour->run();
}

// Shows the window in either case; the flag only decides whether a remembered place is used. Each
// kind of window passes its own key, so the standalone module and the main window do not overwrite
// each other's geometry.
void AppStartup::showMainWindow(QWidget* window, const QString& geometryKey) {
  if (!remembersWindowGeometry_) {
    window->show();
    return;
  }
  (new WindowGeometryMemory(window, container_->read(brenk::preferencesStoreProvider), geometryKey))->placeAndShow();
}

QCoro::Task<> AppStartup::run() {
  // Called only for a fatal step. The error window takes the place of any window made so far and
  // is built without the container, which may not exist yet. It is kept in a member, so it stays
  // open after the failure is thrown on to the caller of run().
  co_await runStartupSteps(steps(), [this](const QString& error) {
    window_ = std::make_unique<MainWindow>();
    window_->setCentralWidget(makeErrorView(error));
    window_->show();
  });
}

}  // namespace kestrova
