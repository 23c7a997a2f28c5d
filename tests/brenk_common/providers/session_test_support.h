#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <chrono>
#include <memory>

#include "brenk_common/config.h"
#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/platform/secure_store/in_memory_secure_store.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/clock.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

namespace testsupport {

// The signed-in session against the stand-in: its identity service, a sign-in client on an
// in-memory store, the program's global container, the REST base address and a clock that
// only the test moves. Sign-ins go through the sign-in client; the session holder follows its
// events as the program's does.
class SessionTest : public StandinTest {
 protected:
  static constexpr const char* kAnn = "ann@example.test";
  static constexpr const char* kBob = "bob@example.test";
  static constexpr const char* kPassword = "Correct-horse-9";

  void SetUp() override {
    StandinTest::SetUp();
    clock_ = std::make_shared<FakeClock>(brenk::DateTime::now().toUtc());
    brenk::Clock::setGlobal(clock_);
    brenk::Config::applyOverrides(brenk::Json{{"apiBaseUrl", baseUrl().toStdString()}});
    brenk::ConfigValues config = brenk::Config::buildSettings();
    config.userPoolEndpoint = url(QStringLiteral("/cognito-idp"));
    config.identityEndpoint = url(QStringLiteral("/cognito-identity"));
    config.hostedUiDomain = url(QStringLiteral("/hosted-ui"));
    brenk::CognitoAuth::Settings settings = brenk::CognitoAuth::settingsFromConfig(config);
    // Wider than the session's own 10 minutes, so a session fetch near expiry shows as a refresh.
    settings.refreshMargin = std::chrono::minutes(12);
    auth_ = std::make_unique<brenk::CognitoAuth>(settings, &store_, &browser_, nullptr, clock_.get());
    options_.retryDelay = std::chrono::milliseconds(1);
    options_.sleeper = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    brenk::testing_hooks::resetGlobalProviderContainer();
  }

  void TearDown() override {
    if (storageOpen_) brenk::S3Client::setShared(nullptr);
    // A computation still running when its holders go keeps the session's client (and its
    // kept-alive connection) until its reply arrives: let it end before the stand-in stops.
    const std::weak_ptr<brenk::HttpClientWrapper> client = sessionClient();
    brenk::testing_hooks::resetGlobalProviderContainer();
    // Objects the holders handed to deleteLater (a session's stream client) go as they do in
    // the program's event loop; the test's loop, outside any exec(), would keep them into the
    // next test.
    waitUntil(
        [&] {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return client.expired();
        },
        std::chrono::seconds(5));
    auth_.reset();
    brenk::configureAuthController(nullptr);
    brenk::Clock::setGlobal(nullptr);
    brenk::Config::resetToBuildSettings();
    StandinTest::TearDown();
  }

  // Stored files on the stand-in: the bucket and the storage client of the program.
  void openStorage() {
    brenk::Config::applyOverrides(brenk::Json{{"apiBaseUrl", baseUrl().toStdString()}, {"bucket", "kestrova-files"}});
    brenk::S3Client::Settings settings;
    settings.endpoint = url(QStringLiteral("/s3"));
    settings.region = QString::fromStdString(standin().identity().settings().region);
    settings.bucket = QStringLiteral("kestrova-files");
    const QString keyId = QString::fromStdString(standin().options().s3AccessKeyId);
    const QString secret = QString::fromStdString(standin().options().s3SecretKey);
    brenk::S3Client::setShared(std::make_shared<brenk::S3Client>(
        settings, [keyId, secret]() -> QCoro::Task<brenk::sigv4::Credentials> {
          co_return brenk::sigv4::Credentials{keyId, secret, {}};
        }));
    storageOpen_ = true;
  }

  // The container with the session holder listening to the sign-in client.
  brenk::ProviderContainer& container() {
    if (!container_) {
      brenk::configureAuthController(auth_.get(), options_);
      container_ = &brenk::initializeGlobalProviderContainer();
      // The session client's retries go at once: a test waits for the outcome, not the back-off
      // (a test of the back-off sets its own sleeper).
      container_->set(brenk::retrySleeperProvider, [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
      container_->notifier(brenk::authControllerProvider).setupAuthListener();
    }
    return *container_;
  }
  brenk::AuthController& session() { return container().notifier(brenk::authControllerProvider); }
  // The session's REST client when the container has made one.
  std::shared_ptr<brenk::HttpClientWrapper> sessionClient() const {
    if (!container_ || !container_->isAlive(brenk::httpClientControllerProvider)) return nullptr;
    // The read result is a temporary: keep it while its value is looked at.
    const auto state = container_->read(brenk::httpClientControllerProvider);
    const auto* client = state.valueOrNull();
    return client ? *client : nullptr;
  }

  void addPoolUser(const char* email, brenk::Json attributes, std::vector<std::string> groups = {}) {
    standin().identity().addUser(email, kPassword, attributes, true, groups);
  }
  // A service record for a pool user, as an earlier first sign-in would have made it.
  void addServiceUser(const std::string& id, const char* email, brenk::Json extra = brenk::Json::object()) {
    brenk::Json user{{"id", id}, {"email", email}, {"userType", "CONTRACTOR"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) user[it.key()] = it.value();
    standin().store().put("users", id, user);
  }

  // Signs in through the sign-in client and waits for the holder to show the user.
  std::shared_ptr<brenk::User> signIn(const char* email) {
    brenk::AuthController& holder = session();
    runSync(auth_->signIn(QString::fromLatin1(email), QString::fromLatin1(kPassword)));
    const bool loaded = waitUntil([&] {
      const auto user = holder.currentUser();
      return user && user->email && user->email->compare(QLatin1String(email), Qt::CaseInsensitive) == 0 &&
             !holder.state().isLoading();
    });
    EXPECT_TRUE(loaded) << "no user shown for " << email << ": " << holder.state().errorText().toStdString();
    return holder.currentUser();
  }
  void signOut() {
    runSync(auth_->signOut());
    EXPECT_TRUE(waitUntil([&] { return !session().currentUser() && !session().state().isLoading(); }));
  }

  std::vector<standin::RecordedRequest> requests(const std::string& method, const std::string& path) {
    return standin().requests(method, path);
  }
  // Requests to the user-pool API of one operation.
  std::vector<standin::RecordedRequest> poolCalls(const std::string& operation) {
    std::vector<standin::RecordedRequest> out;
    for (const auto& r : standin().requests("POST", "/cognito-idp")) {
      if (r.header("X-Amz-Target") == "AWSCognitoIdentityProviderService." + operation) out.push_back(r);
    }
    return out;
  }

  std::shared_ptr<FakeClock> clock_;
  brenk::InMemorySecureStore store_;
  struct NoBrowser final : brenk::BrowserLauncher {
    bool openUrl(const QUrl&) override { return false; }
  } browser_;
  std::unique_ptr<brenk::CognitoAuth> auth_;
  brenk::AuthController::Options options_;
  brenk::ProviderContainer* container_ = nullptr;
  bool storageOpen_ = false;
};

}  // namespace testsupport
