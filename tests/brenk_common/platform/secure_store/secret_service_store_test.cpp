// The credential store against a real Secret Service. The checks run in a child of this test
// program on a session bus of its own (dbus-run-session) with gnome-keyring's secrets service
// unlocked there, so nothing reaches the desktop's own keyring; the fallback check runs in a
// child that has no bus at all.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "brenk_common/config.h"
#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/platform/secure_store/keychain_secure_store.h"
#include "brenk_common/platform/secure_store/secure_store_factory.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

using testsupport::runSync;

namespace {

constexpr const char* kChildMode = "KESTROVA_SECURE_STORE_CHILD";
constexpr const char* kKeyringPassword = "Correct-horse-9";

QString childMode() { return qEnvironmentVariable(kChildMode); }

struct ChildRun {
  int exitCode = -1;
  QString output;
};

// Runs one test of this program in a child: `mode` "keyring" on a private session bus with the
// secrets service unlocked, "none" without any session bus.
ChildRun runChild(const QString& testName, const QString& mode) {
  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kChildMode), mode);
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  const QString self = QCoreApplication::applicationFilePath();
  const QString filter = QStringLiteral("--gtest_filter=") + testName;
  QProcess child;
  child.setProcessChannelMode(QProcess::MergedChannels);
  if (mode == QLatin1String("keyring")) {
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    child.setProcessEnvironment(env);
    // The password on stdin creates and unlocks the private session's login keyring, which then
    // takes the default alias, so writing needs no prompter (an empty password creates nothing).
    child.start(QStringLiteral("dbus-run-session"),
                {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("printf 'throwaway-test-keyring' | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
                                "exec \"$0\" \"$1\""),
                 self, filter});
  } else {
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath("no-bus"));
    child.setProcessEnvironment(env);
    child.start(self, {filter});
  }
  ChildRun run;
  if (!child.waitForFinished(90000)) {
    child.kill();
    child.waitForFinished();
  }
  run.output = QString::fromLocal8Bit(child.readAll());
  run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
  return run;
}

void expectChildPassed(const ChildRun& run) {
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
  EXPECT_FALSE(run.output.contains(QStringLiteral("SKIPPED"))) << run.output.toStdString();
}

}  // namespace

TEST(SecretServiceStore, TheSessionsTokensAreKeptReadAndDeletedAndSurviveARestart) {
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty())
      << "dbus-run-session is missing (scripts/install-deps.sh installs dbus)";
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
      << "gnome-keyring-daemon is missing (scripts/install-deps.sh installs gnome-keyring)";
  expectChildPassed(runChild(QStringLiteral("SecretServiceChild.KeepsTheSignInAcrossARestart"), QStringLiteral("keyring")));
}

TEST(SecretServiceStore, WithoutAServiceTheProbeFallsBackToMemory) {
  expectChildPassed(runChild(QStringLiteral("SecretServiceChild.FallsBackToMemory"), QStringLiteral("none")));
}

namespace {

class SecretServiceChild : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    if (childMode().isEmpty()) GTEST_SKIP() << "runs only as the child of a SecretServiceStore test";
    StandinTest::SetUp();
  }
  std::unique_ptr<brenk::CognitoAuth> signInClient(brenk::SecureStore& store) {
    brenk::ConfigValues config = brenk::Config::buildSettings();
    config.userPoolEndpoint = url(QStringLiteral("/cognito-idp"));
    config.identityEndpoint = url(QStringLiteral("/cognito-identity"));
    config.hostedUiDomain = url(QStringLiteral("/hosted-ui"));
    return std::make_unique<brenk::CognitoAuth>(brenk::CognitoAuth::settingsFromConfig(config), &store, &browser_);
  }
  struct NoBrowser final : brenk::BrowserLauncher {
    bool openUrl(const QUrl&) override { return false; }
  } browser_;
};

}  // namespace

TEST_F(SecretServiceChild, KeepsTheSignInAcrossARestart) {
  ASSERT_EQ(childMode(), QStringLiteral("keyring"));
  const QString service = QStringLiteral("kestrova-secret-service-test");
  standin().identity().addUser("ann@example.test", kKeyringPassword);

  QString sessionText;
  {
    brenk::OpenedSecureStore opened = runSync(brenk::openSecureStore(service, std::chrono::seconds(10)));
    ASSERT_TRUE(opened.persistent) << opened.problem.toStdString();
    auto auth = signInClient(*opened.store);
    runSync(auth->signIn(QStringLiteral("ann@example.test"), QString::fromLatin1(kKeyringPassword)));
    const std::optional<QString> stored = runSync(opened.store->read(QString::fromLatin1(brenk::CognitoAuth::kSessionKey)));
    ASSERT_TRUE(stored && !stored->isEmpty()) << "the sign-in wrote its session to the credential store";
    sessionText = *stored;
  }
  // A restart: a new store and sign-in client find the session and hand out its tokens.
  {
    brenk::OpenedSecureStore reopened = runSync(brenk::openSecureStore(service, std::chrono::seconds(10)));
    ASSERT_TRUE(reopened.persistent);
    EXPECT_EQ(runSync(reopened.store->read(QString::fromLatin1(brenk::CognitoAuth::kSessionKey))),
              std::optional<QString>(sessionText));
    auto restarted = signInClient(*reopened.store);
    const brenk::AuthSession session = runSync(restarted->fetchAuthSession());
    EXPECT_TRUE(session.signedIn);
    ASSERT_TRUE(session.tokens);
    EXPECT_TRUE(standin().identity().userForAccessToken(session.tokens->accessToken.toStdString()))
        << "the restored access token is a live one";
    // Signing out deletes the entries; deleting an absent entry is no failure.
    runSync(restarted->signOut());
    EXPECT_FALSE(runSync(reopened.store->read(QString::fromLatin1(brenk::CognitoAuth::kSessionKey))));
    brenk::KeychainSecureStore direct(service);
    runSync(direct.write(QStringLiteral("probe-entry"), QStringLiteral("value")));
    EXPECT_EQ(runSync(direct.read(QStringLiteral("probe-entry"))), std::optional<QString>(QStringLiteral("value")));
    runSync(direct.remove(QStringLiteral("probe-entry")));
    runSync(direct.remove(QStringLiteral("probe-entry")));
    EXPECT_FALSE(runSync(direct.read(QStringLiteral("probe-entry"))));
  }
}

TEST_F(SecretServiceChild, FallsBackToMemory) {
  ASSERT_EQ(childMode(), QStringLiteral("none"));
  testsupport::ScopedLogBuffer log;
  brenk::OpenedSecureStore opened = runSync(brenk::openSecureStore(QStringLiteral("kestrova-secret-service-test"),
                                                                   std::chrono::seconds(3)));
  EXPECT_FALSE(opened.persistent);
  EXPECT_FALSE(opened.problem.isEmpty());
  bool warned = false;
  for (const auto& record : log->bufferedRecords()) {
    warned |= record.at("message").get<std::string>().find("[SecureStore] credential store unavailable") == 0;
  }
  EXPECT_TRUE(warned);
  // The fallback still works for this run.
  runSync(opened.store->write(QStringLiteral("session"), QStringLiteral("{}")));
  EXPECT_EQ(runSync(opened.store->read(QStringLiteral("session"))), std::optional<QString>(QStringLiteral("{}")));
}
