#include "kestrova/core/app_startup.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/platform/secure_store/in_memory_secure_store.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/services/file_cache_service.h"
#include "brenk_common/storage/box_store.h"
#include "brenk_common/widgets/auth/shared_login_screen.h"
#include "kestrova/core/main_window.h"
#include "brenk_common/services/file_download.h"
#include "kestrova/widgets/navigation/user_avatar.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

using namespace kestrova;
using testsupport::runSync;

namespace {

// Copies the text of the records buffered so far, oldest first as the order checks expect. It is a
// snapshot, so callers take a new one after each wait.
std::vector<std::string> messages(const testsupport::ScopedLogBuffer& buffer) {
  std::vector<std::string> out;
  for (const auto& record : buffer->bufferedRecords()) out.push_back(record.at("message").get<std::string>());
  return out;
}

// Sets or unsets environment variables for one test.
class ScopedEnv {
 public:
  // Keeps the name's pointer, not a copy, so the name must outlive the object; the callers pass
  // literals. Whether the variable was set is noted apart from its value, because qgetenv() gives
  // an empty array both for an unset variable and for an empty one.
  ScopedEnv(const char* name, const char* value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
    old_ = qgetenv(name);
    // A null value removes the variable, while an empty string would leave it set but empty.
    if (value) {
      qputenv(name, value);
    } else {
      qunsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

}  // namespace

TEST(AppStartup, FirstLogLineNamesTheServiceAndTheBuildFlags) {
  // The address is read from the settings, but the two flags are fixed text, so a change of either
  // flag's value fails the test.
  EXPECT_EQ(startupLogLine(), QStringLiteral("[Startup] goRestUrl=") + brenk::Config::apiBaseUrl() +
                                  QStringLiteral(" isProduction=true isTest=false"));
}

TEST(AppStartup, BoxStoreFallsBackToThePerUserCacheFolderEvenWithoutHome) {
  ScopedEnv noHome("HOME", nullptr);
  ScopedEnv noXdg("XDG_CACHE_HOME", nullptr);
  // With HOME unset the expected folder comes from the user's entry in the password database,
  // which doesn't depend on the environment.
  const QString home = QString::fromLocal8Bit(getpwuid(getuid())->pw_dir);
  testsupport::ScopedLogBuffer buffer;
  QStringList opened;
  // The opener is first asked with an empty folder, meaning the default location. Its failure
  // there makes the fallback call it again with a folder of its own choice.
  const bool ok = openBoxStoreWithFallback([&](const QString& folder) {
    if (folder.isEmpty()) throw brenk::Error(QStringLiteral("default location refused"));
    opened << folder;
  });
  EXPECT_TRUE(ok);
  // The refused attempt throws before it is recorded, so the one entry is the fallback folder.
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], home + QStringLiteral("/.cache/kestrova/hive"));
  EXPECT_FALSE(opened[0].startsWith(QStringLiteral("/tmp")));
  const QFileDevice::Permissions perms = QFileInfo(opened[0]).permissions();
  // testFlags() needs all three owner bits, while the mask below fails on a single group or other
  // bit: 0700 passes, 0750 does not.
  EXPECT_TRUE(perms.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
  const auto lines = messages(buffer);
  ASSERT_GE(lines.size(), 1u);
  EXPECT_NE(lines[0].find("default initialisation failed (Exception: default location refused)"), std::string::npos);
}

TEST(AppStartup, BoxStoreNeverFallsBackIntoTheSharedTemporaryFolder) {
  ScopedEnv tmpCache("XDG_CACHE_HOME", "/tmp");
  testsupport::ScopedLogBuffer buffer;
  QStringList opened;
  // Unlike the test above, the folder is recorded before the throw, so the list shows each
  // attempt. One empty entry means that no second folder was tried.
  EXPECT_FALSE(openBoxStoreWithFallback([&](const QString& folder) {
    opened << folder;
    if (folder.isEmpty()) throw brenk::Error(QStringLiteral("no"));
  }));
  EXPECT_EQ(opened, QStringList{QString()}) << "a cache folder under /tmp is refused";
  EXPECT_NE(messages(buffer).back().find("running without it"), std::string::npos);
}

TEST(AppStartup, CredentialStoreRepairRemovesOnlyForeignVersions) {
  struct Case {
    // Empty stands for a store with no version entry at all, which differs from an entry holding
    // the text "none".
    std::optional<QString> version;
    bool removed;
  } cases[] = {{QStringLiteral("v2"), true}, {QStringLiteral("v1"), false}, {QStringLiteral("none"), false}, {{}, false}};
  for (const Case& c : cases) {
    testsupport::ScopedLogBuffer buffer;
    brenk::InMemorySecureStore store;
    if (c.version) runSync(store.write(QStringLiteral("version"), *c.version));
    runSync(store.write(QStringLiteral("session"), QStringLiteral("s")));
    runSync(repairCorruptCredentialStore(store));
    // The entry remains only if it was written and not due for removal: v1 and none stay, v2 goes,
    // and the last case had nothing to begin with.
    EXPECT_EQ(runSync(store.read(QStringLiteral("version"))).has_value(), c.version && !c.removed);
    // The repair takes away the version entry alone; the session stored beside it survives in all
    // four cases.
    EXPECT_EQ(runSync(store.read(QStringLiteral("session"))), std::optional<QString>(QStringLiteral("s")));
    const auto lines = messages(buffer);
    if (c.removed) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], "Cleared corrupt Cognito credential-store version \"v2\"");
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
}

TEST(AppStartup, StepsRunInOrderAndOnlyAFatalFailureEndsStartUpWithTheErrorView) {
  testsupport::ScopedLogBuffer buffer;
  QString shownError;
  // The flag after each name says whether a failure of that step is fatal: cache may fail and the
  // run goes on, logging may not.
  QList<StartupStep> steps{
      {QStringLiteral("one"), true, []() -> QCoro::Task<> {
         brenk::logInfo(QStringLiteral("one ran"));
         co_return;
       }},
      {QStringLiteral("cache"), false, []() -> QCoro::Task<> {
         throw brenk::StateError(QStringLiteral("cache broken"));
         // Not reached, but it makes the lambda a coroutine. The exception is then held in the
         // task and comes out when the step is awaited, not when the lambda is called.
         co_return;
       }},
      {QStringLiteral("two"), true, []() -> QCoro::Task<> {
         brenk::logInfo(QStringLiteral("two ran"));
         co_return;
       }},
      {QStringLiteral("logging"), true, []() -> QCoro::Task<> {
         throw brenk::StateError(QStringLiteral("logging broken"));
         co_return;
       }},
      {QStringLiteral("never"), true, []() -> QCoro::Task<> {
         brenk::logInfo(QStringLiteral("never ran"));
         co_return;
       }},
  };
  // The fatal error reaches the error view as text and is also thrown on to the caller, so both
  // paths are checked.
  EXPECT_THROW(runSync(runStartupSteps(steps, [&](const QString& e) { shownError = e; })), brenk::StateError);
  EXPECT_EQ(shownError, QStringLiteral("Bad state: logging broken"));
  // The whole list is compared: the step after the fatal one left no line, and the fatal failure
  // itself is reported through the callback and the exception, not by a line here.
  EXPECT_EQ(messages(buffer),
            (std::vector<std::string>{"one ran", "[Startup] cache failed: Bad state: cache broken", "two ran"}));
}

namespace {

// The program's own start-up against the stand-in, with its folders in a temporary place and
// no credential store (the in-memory fallback).
class ProgramStartupTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    brenk::Config::applyOverrides(brenk::Json{{"apiBaseUrl", baseUrl().toStdString()},
                                              {"userPoolEndpoint", url("/cognito-idp").toStdString()},
                                              {"identityEndpoint", url("/cognito-identity").toStdString()},
                                              {"hostedUiDomain", url("/hosted-ui").toStdString()}});
    // Drops a container left by an earlier test, so that this run makes its own with the addresses
    // just set.
    brenk::testing_hooks::resetGlobalProviderContainer();
  }
  void TearDown() override {
    brenk::testing_hooks::resetGlobalProviderContainer();
    brenk::configureAuthController(nullptr);
    setAvatarImageFactory({});
    brenk::setSaveFileDialog(nullptr);
    brenk::BoxStore::setShared(nullptr);
    brenk::FileCacheService::reset();
    brenk::Config::resetToBuildSettings();
    StandinTest::TearDown();
  }
  // Declared before the variables that use its path, and therefore removed after they are
  // restored. As members they are all set before SetUp() runs.
  QTemporaryDir home_;
  ScopedEnv data_{"XDG_DATA_HOME", home_.filePath("data").toLocal8Bit().constData()};
  ScopedEnv cache_{"XDG_CACHE_HOME", home_.filePath("cache").toLocal8Bit().constData()};
  ScopedEnv config_{"XDG_CONFIG_HOME", home_.filePath("config").toLocal8Bit().constData()};
  // Names a socket that nothing creates in the fresh folder, so the session bus can't be reached
  // and the desktop's real credential store stays out of the test.
  ScopedEnv bus_{"DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home_.filePath("no-bus")).toLocal8Bit().constData()};
};

// Calls `painted` at the first paint of a widget in the window of that object name.
class FirstPaintSpy : public QObject {
 public:
  FirstPaintSpy(QString windowName, std::function<void()> painted)
      : windowName_(std::move(windowName)), painted_(std::move(painted)) {
    // A filter on the application sees the events of every widget in the main thread, so the spy
    // can be set up before the window exists.
    QCoreApplication::instance()->installEventFilter(this);
  }
  bool seen() const { return seen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!seen_ && event->type() == QEvent::Paint && widget && widget->window()->objectName() == windowName_) {
      // Set before the callback runs, so that a paint caused by the callback can't call it a
      // second time.
      seen_ = true;
      // The filter gets the event ahead of the widget, so the callback sees the state just before
      // anything is drawn.
      painted_();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QString windowName_;
  std::function<void()> painted_;
  bool seen_ = false;
};

}  // namespace

TEST_F(ProgramStartupTest, TheRealStartUpLogsItsStepsInTheirDocumentedOrder) {
  // Initialised up front, so the lines before the logging step are kept as well.
  testsupport::ScopedLogBuffer buffer;
  // The sign-in page paints before the stores that only a session uses are opened.
  bool cacheOpenAtFirstPaint = false;
  FirstPaintSpy spy(QString(), [&] {
    const auto lines = messages(buffer);
    // Either sign is enough: a shared box store already in place, or a line from the file cache.
    cacheOpenAtFirstPaint = brenk::BoxStore::shared() != nullptr ||
                            std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("[FileCacheService]", 0) == 0; });
  });
  AppStartup startup;
  runSync(startup.run());
  ASSERT_NE(startup.window(), nullptr);
  EXPECT_TRUE(startup.window()->isVisible());
  // The session's start goes on after run() has returned, so the loop is pumped until its last
  // line is logged.
  ASSERT_TRUE(testsupport::waitUntil([&] {
    const auto lines = messages(buffer);
    return std::find(lines.begin(), lines.end(), "Application initialized successfully") != lines.end();
  })) << "the root view's start after the first frame";
  const std::vector<std::string> lines = messages(buffer);
  // The flag checked next starts as false and would also pass if no paint had come, so the paint
  // itself has to be confirmed.
  EXPECT_TRUE(spy.seen()) << "the window painted";
  EXPECT_FALSE(cacheOpenAtFirstPaint) << "the box store or the file cache opened before the first paint";
  const std::vector<std::string> steps = {"[Startup] goRestUrl=",
                                          "[Startup] sign-in and storage clients configured",
                                          // Opened after the window's first paint, before the session.
                                          "[FileCacheService] initialized OK",
                                          "[SecureStore] credential store unavailable",
                                          "Application initializing",
                                          "Application initialized successfully"};
  // Index of the first line not yet used. Each hit moves it one past the line found, so a step
  // found at index 3 makes the next search start at 4; unrelated lines in between are allowed.
  size_t at = 0;
  for (const std::string& step : steps) {
    // Comparing rfind() at position 0 with 0 tests for a prefix, since several of the lines go on
    // with details that vary.
    const auto found = std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end(),
                                    [&](const std::string& line) { return line.rfind(step, 0) == 0; });
    ASSERT_NE(found, lines.end()) << "\"" << step << "\" missing or out of order in:\n"
                                  << ::testing::PrintToString(lines);
    at = static_cast<size_t>(found - lines.begin()) + 1;
  }
  EXPECT_EQ(lines.front(), startupLogLine().toStdString()) << "the first line of the run";
  // Counts failure lines such as "[Startup] cache failed: ..." but leaves out those that begin
  // with "Provider failed: ", which come from single holders and not from a step.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Provider failed: ", 0) != 0 && l.find(" failed: ") != std::string::npos; }), 0)
      << ::testing::PrintToString(lines);

  // The container it made logs a failing holder by name.
  static const brenk::Provider<int> brokenHolder(QStringLiteral("startupBrokenHolder"),
                                                 [](brenk::Ref&) -> int { throw brenk::StateError(QStringLiteral("broken")); });
  // The holder is static so that it outlives the container, which is reset only in TearDown().
  // Reading it must both log the failure and pass the error on.
  EXPECT_THROW(brenk::globalProviderContainer().read(brokenHolder), brenk::StateError);
  const auto after = messages(buffer);
  EXPECT_EQ(std::count(after.begin(), after.end(), "Provider failed: startupBrokenHolder"), 1);
}

namespace {

// Until the first paint of the program's window: how often a made part of the sign-in page was
// styled again (the toolkit styles a moved widget and everything in it anew) and how many logos
// its column made and threw away.
class SignInPageBuildSpy : public QObject {
 public:
  // Has to be made before run(), as restyling and dropped logos that happen earlier would go
  // uncounted.
  SignInPageBuildSpy() { QCoreApplication::instance()->installEventFilter(this); }
  bool painted() const { return painted_; }
  int restyled() const { return restyled_; }
  int logosDropped() const { return logosDropped_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Counting ends with the first paint; what changes on the page later is outside this test.
    if (painted_) return QObject::eventFilter(watched, event);
    // The page (named by its screen), the shared frame and the step's frame.
    static const QStringList parts = {QStringLiteral("LoginScreen"), QStringLiteral("sharedLoginScreen"),
                                      QStringLiteral("loginFrame")};
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::StyleChange && parts.contains(watched->objectName())) ++restyled_;
    // The parent receives this event both when a child is deleted and when it moves to another
    // parent, so either counts as a drop. A child being destroyed may be no more than a QObject by
    // now, so only its name is asked for.
    if (event->type() == QEvent::ChildRemoved &&
        static_cast<QChildEvent*>(event)->child()->objectName() == QStringLiteral("logo")) {
      ++logosDropped_;
    }
    // Only a paint inside a MainWindow ends the count; the cast gives null for other windows.
    if (event->type() == QEvent::Paint && widget && qobject_cast<MainWindow*>(widget->window())) painted_ = true;
    return QObject::eventFilter(watched, event);
  }

 private:
  bool painted_ = false;
  int restyled_ = 0;
  int logosDropped_ = 0;
};

}  // namespace

TEST_F(ProgramStartupTest, TheSignInPageIsBuiltOnceInsideItsWindowBeforeTheFirstPaint) {
  SignInPageBuildSpy spy;
  AppStartup startup;
  // At its fixed first size (the start-up probe's window), wide enough for the brand panel.
  startup.setRemembersWindowGeometry(false);
  runSync(startup.run());
  ASSERT_NE(startup.window(), nullptr);
  ASSERT_TRUE(testsupport::waitUntil([&] { return spy.painted(); })) << "the window painted";
  // Without this check the zero counts below would also pass for a page that was never built.
  ASSERT_NE(startup.window()->findChild<QWidget*>(QStringLiteral("loginFrame")), nullptr) << "the sign-in page shows";
  // Made outside the window and moved in, the page was styled again with all it holds.
  EXPECT_EQ(spy.restyled(), 0);
  // Built narrow before the window was laid out, the column was built again at the window's width.
  EXPECT_EQ(spy.logosDropped(), 0);
  // Below this width the wide column would not be built, and the logo count would prove nothing
  // about it.
  EXPECT_GE(startup.window()->width(), brenk::SharedLoginScreen::kWideFrom);
}

TEST_F(ProgramStartupTest, TheModuleAloneRestoresTheSessionOnlyAfterItsWindowFirstPaints) {
  testsupport::ScopedLogBuffer buffer;
  // Looks for the line that marks the beginning of the session's restore; the whole text must
  // match, so the later "Application initialized successfully" does not count.
  auto restoring = [&] {
    const auto lines = messages(buffer);
    return std::find(lines.begin(), lines.end(), "Application initializing") != lines.end();
  };
  bool restoringAtFirstPaint = false;
  // Named after the module's window, so a paint in another window doesn't trigger the reading.
  FirstPaintSpy spy(QStringLiteral("vorta_standalone_window"), [&] { restoringAtFirstPaint = restoring(); });
  AppStartup startup;
  // Chosen before run(), which opens the window.
  startup.setVortaStandalone(true);
  runSync(startup.run());
  ASSERT_TRUE(testsupport::waitUntil([&] {
    const auto lines = messages(buffer);
    return std::find(lines.begin(), lines.end(), "Application initialized successfully") != lines.end();
  })) << "the session's restore";
  // The flag below is false from the start, so it says something only once the spy has really run.
  EXPECT_TRUE(spy.seen()) << "the module's window painted";
  EXPECT_FALSE(restoringAtFirstPaint) << "the restore began before the window's first paint";
}
