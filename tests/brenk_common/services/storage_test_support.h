#pragma once

#include <QTemporaryDir>
#include <memory>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/providers/record_client.h"
#include "brenk_common/config.h"
#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/platform/secure_store/in_memory_secure_store.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/services/file_cache_service.h"
#include "brenk_common/storage/box_store.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

namespace testsupport {

// The stand-in with the program's storage wired to it: the API base address and bucket in the
// configuration, the storage client signing with the stand-in's storage key, the records'
// authenticated client, and the byte cache off unless a test opens it.
class StorageTest : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    brenk::Config::applyOverrides(brenk::Json{{"apiBaseUrl", baseUrl().toStdString()}, {"bucket", "kestrova-files"}});
    brenk::initializeGlobalProviderContainer();
    brenk::HttpClientWrapper::Options options;
    options.sleeper = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    auto token = [signed_ = signedToken()]() -> QCoro::Task<std::optional<QString>> { co_return QString(signed_); };
    client_ = std::make_shared<brenk::HttpClientWrapper>(token, token, options);
    brenk::setRecordClientReader([client = client_](brenk::ProviderContainer&)
                                     -> QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> { co_return client; });
    brenk::S3Client::setShared(makeStorage(QString::fromStdString(standin().options().s3SecretKey)));
    brenk::FileCacheService::reset();
  }

  void TearDown() override {
    brenk::FileCacheService::reset();
    brenk::S3Client::setShared(nullptr);
    brenk::setRecordClientReader({});
    // Closes the client's kept-alive connections before the stand-in stops.
    client_.reset();
    brenk::Config::resetToBuildSettings();
    StandinTest::TearDown();
  }

  // A storage client on the stand-in signing with the stand-in's key id and `secret`.
  std::shared_ptr<brenk::S3Client> makeStorage(const QString& secret, const brenk::Clock* clock = nullptr) {
    brenk::S3Client::Settings settings;
    settings.endpoint = url(QStringLiteral("/s3"));
    settings.region = QString::fromStdString(standin().identity().settings().region);
    settings.bucket = QStringLiteral("kestrova-files");
    const QString keyId = QString::fromStdString(standin().options().s3AccessKeyId);
    return std::make_shared<brenk::S3Client>(
        settings,
        [keyId, secret]() -> QCoro::Task<brenk::sigv4::Credentials> {
          co_return brenk::sigv4::Credentials{keyId, secret, {}};
        },
        clock);
  }

  // Signs a pool user in with the program's sign-in client and makes the records' client send
  // that user's access token (routes that act for the caller take it from the token).
  void signInAs(const std::string& email) {
    struct NoBrowser final : brenk::BrowserLauncher {
      bool openUrl(const QUrl&) override { return false; }
    };
    standin().identity().addUser(email, "Correct-horse-9");
    brenk::ConfigValues config = brenk::Config::buildSettings();
    config.userPoolEndpoint = url(QStringLiteral("/cognito-idp"));
    brenk::InMemorySecureStore store;
    NoBrowser browser;
    brenk::CognitoAuth auth(brenk::CognitoAuth::settingsFromConfig(config), &store, &browser);
    runSync(auth.signIn(QString::fromStdString(email), QStringLiteral("Correct-horse-9")));
    const QString accessToken = runSync(auth.tokens()).accessToken;
    brenk::HttpClientWrapper::Options options;
    options.sleeper = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    auto token = [accessToken]() -> QCoro::Task<std::optional<QString>> { co_return QString(accessToken); };
    client_ = std::make_shared<brenk::HttpClientWrapper>(token, token, options);
    brenk::setRecordClientReader([client = client_](brenk::ProviderContainer&)
                                     -> QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> { co_return client; });
  }

  // Opens the byte cache in a box store under `folder` (a fresh store object: a new run).
  void openCache(const QString& folder, qint64 maxBytes = brenk::FileCacheService::kDefaultMaxBytes) {
    boxStore_ = std::make_shared<brenk::BoxStore>(folder);
    runSync(brenk::FileCacheService::init(boxStore_, maxBytes));
  }

  size_t count(const std::string& method, const std::string& pathPrefix) const {
    size_t n = 0;
    for (const auto& r : const_cast<StorageTest*>(this)->standin().requests()) {
      if (r.method == method && r.path.rfind(pathPrefix, 0) == 0) ++n;
    }
    return n;
  }

  std::shared_ptr<brenk::HttpClientWrapper> client_;
  std::shared_ptr<brenk::BoxStore> boxStore_;
};

}  // namespace testsupport
