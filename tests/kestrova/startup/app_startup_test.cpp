#include "kestrova/core/app_startup.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QFileInfo>
#include <QLabel>

#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/platform/secure_store/in_memory_secure_store.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/run_sync.h"

using namespace kestrova;
using testsupport::runSync;

namespace {

std::vector<std::string> messages(const testsupport::ScopedLogBuffer& buffer) {
  std::vector<std::string> out;
  for (const auto& record : buffer->bufferedRecords()) out.push_back(record.at("message").get<std::string>());
  return out;
}

// Sets or unsets environment variables for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
    old_ = qgetenv(name);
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
  EXPECT_EQ(startupLogLine(), QStringLiteral("[Startup] goRestUrl=") + brenk::Config::apiBaseUrl() +
                                  QStringLiteral(" isProduction=true isTest=false"));
}

TEST(AppStartup, BoxStoreFallsBackToThePerUserCacheFolderEvenWithoutHome) {
  ScopedEnv noHome("HOME", nullptr);
  ScopedEnv noXdg("XDG_CACHE_HOME", nullptr);
  const QString home = QString::fromLocal8Bit(getpwuid(getuid())->pw_dir);
  testsupport::ScopedLogBuffer buffer;
  QStringList opened;
  const bool ok = openBoxStoreWithFallback([&](const QString& folder) {
    if (folder.isEmpty()) throw brenk::Error(QStringLiteral("default location refused"));
    opened << folder;
  });
  EXPECT_TRUE(ok);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], home + QStringLiteral("/.cache/kestrova/hive"));
  EXPECT_FALSE(opened[0].startsWith(QStringLiteral("/tmp")));
  const QFileDevice::Permissions perms = QFileInfo(opened[0]).permissions();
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
  EXPECT_FALSE(openBoxStoreWithFallback([&](const QString& folder) {
    opened << folder;
    if (folder.isEmpty()) throw brenk::Error(QStringLiteral("no"));
  }));
  EXPECT_EQ(opened, QStringList{QString()}) << "a cache folder under /tmp is refused";
  EXPECT_NE(messages(buffer).back().find("running without it"), std::string::npos);
}

TEST(AppStartup, CredentialStoreRepairRemovesOnlyForeignVersions) {
  struct Case {
    std::optional<QString> version;
    bool removed;
  } cases[] = {{QStringLiteral("v2"), true}, {QStringLiteral("v1"), false}, {QStringLiteral("none"), false}, {{}, false}};
  for (const Case& c : cases) {
    testsupport::ScopedLogBuffer buffer;
    brenk::InMemorySecureStore store;
    if (c.version) runSync(store.write(QStringLiteral("version"), *c.version));
    runSync(store.write(QStringLiteral("session"), QStringLiteral("s")));
    runSync(repairCorruptCredentialStore(store));
    EXPECT_EQ(runSync(store.read(QStringLiteral("version"))).has_value(), c.version && !c.removed);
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
  QList<StartupStep> steps{
      {QStringLiteral("one"), true, []() -> QCoro::Task<> {
         brenk::logInfo(QStringLiteral("one ran"));
         co_return;
       }},
      {QStringLiteral("cache"), false, []() -> QCoro::Task<> {
         throw brenk::StateError(QStringLiteral("cache broken"));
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
  EXPECT_THROW(runSync(runStartupSteps(steps, [&](const QString& e) { shownError = e; })), brenk::StateError);
  EXPECT_EQ(shownError, QStringLiteral("Bad state: logging broken"));
  EXPECT_EQ(messages(buffer),
            (std::vector<std::string>{"one ran", "[Startup] cache failed: Bad state: cache broken", "two ran"}));
}

TEST(AppStartup, TheProgramsStepsAreInTheirDocumentedOrder) {
  AppStartup startup;
  QStringList names;
  for (const StartupStep& step : startup.steps()) names << step.name + (step.fatal ? QString() : QStringLiteral("?"));
  EXPECT_EQ(names, (QStringList{"first log line", "box store?", "file byte cache?", "app version", "logging",
                                "cloud clients?", "provider container", "root view"}));
}
