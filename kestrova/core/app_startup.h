#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/platform/secure_store/secure_store.h"
#include "brenk_common/providers/provider_container.h"

class QWidget;

namespace kestrova {

class MainWindow;
class SessionKeepingNotice;
class ScreenTour;
class ThemeBinding;
struct TourStop;
struct SignInServices;

// Follows the application's state and the window's minimising for the window's life: logs each
// change and, on resuming, routes a recording or paused voice recording back to its page.
void watchRootLifecycle(brenk::ProviderContainer& container, QWidget* window);

// The first log line: "[Startup] goRestUrl=<API base> isProduction=<flag> isTest=<flag>".
QString startupLogLine();

// The box store's fallback folder: the per-user cache folder ($XDG_CACHE_HOME, else the home
// folder's ".cache", the home folder taken from the account when HOME is unset) followed by
// "/kestrova/hive"; created owner-only. Never a shared temporary folder: empty when no
// per-user folder is known or it cannot be created.
QString boxStoreFallbackFolder();

// Opens the local box store: `open` with an empty folder (the default location), then, when
// that fails, with the fallback folder. Logs each failure; gives false when the program runs
// without the store.
bool openBoxStoreWithFallback(const std::function<void(const QString& folder)>& open);

// Deletes a credential-store "version" entry other than "none" and "v1" (a store written by
// something else), with the warning naming it; never fails.
QCoro::Task<> repairCorruptCredentialStore(brenk::SecureStore& store);

// What runs after every sign-in: the login analytics, then the "USER_LOGGED_IN" activity on the
// service; failures are logged only.
QCoro::Task<> trackLogin(brenk::ProviderContainer& container);

// The root view's start after its first frame: logs, follows the sign-in events with the login
// tracking, restores a saved session.
QCoro::Task<> initializeRootView(brenk::ProviderContainer& container);

// One step of the start-up body. A step that is not `fatal` logs its failure and start-up goes
// on; a fatal one ends start-up.
struct StartupStep {
  QString name;
  bool fatal = true;
  std::function<QCoro::Task<>()> run;
};
// Runs the steps in order, each awaited before the next. A fatal failure shows the error view
// in the window (`showError`) and is raised to the crash-capture guard.
QCoro::Task<> runStartupSteps(QList<StartupStep> steps, std::function<void(const QString& error)> showError);

// Areas not in every build plug their start-up work in here.
struct StartupServices {
  // Opens the box store in a folder (empty: its default location) and makes it the shared one.
  std::function<void(const QString& folder)> openBoxStore;
  // Initialises the file byte cache; gives the number of files and of bytes cached.
  std::function<QCoro::Task<std::pair<qint64, qint64>>()> initFileCache;
  // Configures the storage client with the sign-in services.
  std::function<void(SignInServices&)> configureStorage;
  // Whether a voice recording is recording or paused (the resume check).
  std::function<bool(brenk::ProviderContainer&)> recordingActive;
};
StartupServices& startupServices();

// The program's start-up: everything the run keeps.
class AppStartup {
 public:
  AppStartup();
  ~AppStartup();
  // The program's steps, in their documented order, up to the window shown.
  QList<StartupStep> steps();
  // The steps after the window's first paint, before a saved session is restored: the box store
  // and the file byte cache.
  QList<StartupStep> afterFirstPaintSteps();
  QCoro::Task<> run();
  MainWindow* window() const { return window_.get(); }
  // The page to open after start-up and sign-in (--open); empty: the usual landing.
  void setOpenLocation(QString location) { openLocation_ = std::move(location); }
  // Shows the project-management module on its own instead of the program (--vorta-standalone).
  void setVortaStandalone(bool standalone) { vortaStandalone_ = standalone; }
  // Runs the screen tour over these pages once the window shows (--tour).
  void setTour(QList<TourStop> stops);
  // Whether the window opens where the user left it (the default) or at its fixed first size,
  // as the start-up probe measures it.
  void setRemembersWindowGeometry(bool remembers) { remembersWindowGeometry_ = remembers; }

 private:
  // After the window's first paint: the steps of afterFirstPaintSteps(), then, with sign-in
  // services, restoreAfterFirstPaint().
  QCoro::Task<> afterFirstPaint();
  // Opens the credential store, then restores a saved session and runs the tour.
  QCoro::Task<> restoreAfterFirstPaint();
  // Shows a main window at its remembered placement, kept under `geometryKey`.
  void showMainWindow(QWidget* window, const QString& geometryKey);

  std::unique_ptr<SignInServices> signIn_;
  std::unique_ptr<ThemeBinding> themeBinding_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<QWidget> standaloneWindow_;
  bool vortaStandalone_ = false;
  bool remembersWindowGeometry_ = true;
  brenk::ProviderSubscription logRelay_;
  brenk::ProviderContainer* container_ = nullptr;
  QString openLocation_;
  std::unique_ptr<QList<TourStop>> tourStops_;
  std::unique_ptr<ScreenTour> tour_;
  std::unique_ptr<SessionKeepingNotice> sessionNotice_;
};

}  // namespace kestrova
