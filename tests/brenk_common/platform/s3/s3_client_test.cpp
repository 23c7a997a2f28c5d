#include "brenk_common/platform/s3/s3_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "brenk_common/api/api_error.h"
#include "tests/brenk_common/services/storage_test_support.h"
#include "tests/support/fake_clock.h"
#include "tests/support/http_probe.h"
#include "tests/support/run_sync.h"

namespace {

using brenk::S3Client;
using brenk::S3Error;
using testsupport::runSync;

class S3ClientTest : public testsupport::StorageTest {
 protected:
  S3Client& storage() { return *S3Client::shared(); }
};

TEST_F(S3ClientTest, StoresAndReadsBackAnObject) {
  const QByteArray bytes("\x00\x01photo bytes\xff", 14);
  runSync(storage().putObject("content/sha256/0a1b", bytes));
  EXPECT_EQ(runSync(storage().getObject("content/sha256/0a1b")), bytes);
  EXPECT_TRUE(runSync(storage().headObject("content/sha256/0a1b")));
  EXPECT_FALSE(runSync(storage().headObject("content/sha256/none")));

  const auto puts = standin().requests("PUT", "/s3/kestrova-files/content/sha256/0a1b");
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_TRUE(puts[0].header("Authorization").rfind("AWS4-HMAC-SHA256 Credential=KESTROVASTANDINKEY/", 0) == 0);
  EXPECT_EQ(puts[0].header("x-amz-content-sha256"), brenk::sigv4::sha256Hex(bytes).toStdString());
}

TEST_F(S3ClientTest, KeysWithReservedCharactersRoundTrip) {
  const QString key = QStringLiteral("uploads/logo-1700000000000-my photo (1)+ü.jpg");
  runSync(storage().putObject(key, "x"));
  EXPECT_EQ(runSync(storage().getObject(key)), "x");
}

TEST_F(S3ClientTest, AKeyNeverLeavesItsBucket) {
  for (const QString& key : {QStringLiteral("uploads/a?x"), QStringLiteral("uploads/#y"), QStringLiteral("uploads/%2e"),
                            QStringLiteral("uploads/.../x")}) {
    runSync(storage().putObject(key, "x"));
    EXPECT_EQ(runSync(storage().getObject(key)), "x") << key.toStdString();
  }
  standin().clearRequests();
  for (const QString& key : {QStringLiteral("content/../../other-bucket/x"), QStringLiteral("./x"),
                            QStringLiteral("uploads/."), QStringLiteral("..")}) {
    EXPECT_THROW(runSync(storage().getObject(key)), brenk::ArgumentError) << key.toStdString();
    EXPECT_THROW(runSync(storage().putObject(key, "x")), brenk::ArgumentError) << key.toStdString();
    EXPECT_THROW(runSync(storage().presignedGetUrl(key)), brenk::ArgumentError) << key.toStdString();
  }
  EXPECT_THROW(runSync(storage().headObject("x", QStringLiteral(".."))), brenk::ArgumentError);
  EXPECT_TRUE(standin().requests().empty());
}

TEST_F(S3ClientTest, AMissingObjectIsNoSuchKey) {
  try {
    runSync(storage().getObject("content/sha256/absent"));
    FAIL() << "no failure";
  } catch (const S3Error& e) {
    EXPECT_EQ(e.status(), 404);
    EXPECT_EQ(e.code(), "NoSuchKey");
  }
}

TEST_F(S3ClientTest, AWrongSecretIsRefusedAndNothingIsStored) {
  auto wrong = makeStorage(QStringLiteral("not-the-secret"));
  try {
    runSync(wrong->putObject("content/sha256/cafe", "bytes"));
    FAIL() << "no failure";
  } catch (const S3Error& e) {
    EXPECT_EQ(e.status(), 403);
    EXPECT_EQ(e.code(), "SignatureDoesNotMatch");
    EXPECT_FALSE(e.message().contains("not-the-secret"));
  }
  EXPECT_FALSE(runSync(storage().headObject("content/sha256/cafe")));
}

TEST_F(S3ClientTest, AClockOffByAnHourIsRefused) {
  testsupport::FakeClock clock(brenk::DateTime::now().addSeconds(-3600));
  auto skewed = makeStorage(QString::fromStdString(standin().options().s3SecretKey), &clock);
  try {
    runSync(skewed->getObject("content/sha256/any"));
    FAIL() << "no failure";
  } catch (const S3Error& e) {
    EXPECT_EQ(e.code(), "RequestTimeTooSkewed");
  }
}

TEST_F(S3ClientTest, PresignedAddressWorksUntilItExpires) {
  runSync(storage().putObject("content/sha256/beef", "signed bytes"));
  const QString address = runSync(storage().presignedGetUrl("content/sha256/beef", 86400));
  EXPECT_TRUE(address.contains("X-Amz-Expires=86400"));
  EXPECT_TRUE(address.contains("X-Amz-Signature="));
  const auto ok = testsupport::httpProbe("GET", address);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "signed bytes");

  // Signed a day and a second ago: expired.
  testsupport::FakeClock clock(brenk::DateTime::now().addSeconds(-86401));
  auto past = makeStorage(QString::fromStdString(standin().options().s3SecretKey), &clock);
  const QString old = runSync(past->presignedGetUrl("content/sha256/beef", 86400));
  const auto expired = testsupport::httpProbe("GET", old);
  EXPECT_EQ(expired.status, 403);
  EXPECT_TRUE(expired.body.contains("Request has expired"));

  // A changed key under the same signature is refused.
  QString other = address;
  other.replace(QStringLiteral("beef"), QStringLiteral("bee0"));
  EXPECT_EQ(testsupport::httpProbe("GET", other).status, 403);
}

TEST_F(S3ClientTest, CredentialsTheIdentityEndpointsIssuedAreAccepted) {
  // The stand-in accepts only credentials it issued and that are still valid.
  S3Client::Settings settings = storage().settings();
  auto unknown = std::make_shared<S3Client>(settings, []() -> QCoro::Task<brenk::sigv4::Credentials> {
    co_return brenk::sigv4::Credentials{"ASIAUNKNOWN", "secret", "token"};
  });
  try {
    runSync(unknown->getObject("content/sha256/any"));
    FAIL() << "no failure";
  } catch (const S3Error& e) {
    EXPECT_EQ(e.code(), "InvalidAccessKeyId");
  }
}

TEST_F(S3ClientTest, AClientDestroyedWhileItsRequestIsHeldEndsTheRequestInAnError) {
  const QString key = QStringLiteral("content/sha256/held");
  const std::vector<std::pair<const char*, std::function<QCoro::Task<>(S3Client&)>>> calls = {
      {"GET", [key](S3Client& c) -> QCoro::Task<> { co_await c.getObject(key); }},
      {"PUT", [key](S3Client& c) -> QCoro::Task<> { co_await c.putObject(key, "bytes"); }},
      {"HEAD", [key](S3Client& c) -> QCoro::Task<> { co_await c.headObject(key); }},
  };
  for (const auto& [method, call] : calls) {
    SCOPED_TRACE(method);
    standin().injectFault(standin::FaultKind::Hold, method, "/s3/kestrova-files/content/sha256/held");
    auto client = makeStorage(QString::fromStdString(standin().options().s3SecretKey));
    QCoro::Task<> request = call(*client);
    ASSERT_TRUE(testsupport::waitUntil([this] { return standin().heldCount() == 1; }));
    client.reset();
    EXPECT_THROW(runSync(std::move(request)), brenk::SocketFailure);
    standin().releaseHeld();
    standin().clearFaults();
  }
}

}  // namespace
