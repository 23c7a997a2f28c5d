#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "brenk_common/api/api_error.h"
#include "brenk_common/models/s3_object.h"
#include "tests/brenk_common/services/storage_test_support.h"
#include "tests/support/run_sync.h"

namespace {

using brenk::Json;
using brenk::S3Object;
using testsupport::runSync;

// Drives a coroutine that is started now and finishes later, keeping its outcome.
struct Pending {
  // Empty while the load runs and also after a failure, so check done first.
  std::optional<QByteArray> value;
  QString error;
  bool done = false;
};

// Both parameters are taken by value so that the coroutine owns them: the tests drop the returned
// task at once, and the work goes on after the calling statement has ended. References could
// dangle at the first suspension.
QCoro::Task<> capture(QCoro::Task<QByteArray> task, std::shared_ptr<Pending> out) {
  try {
    out->value = co_await std::move(task);
  } catch (...) {
    out->error = brenk::errorText(std::current_exception());
  }
  // Set last, after the value or the error, so a test that sees done can read the outcome.
  out->done = true;
}

// The sign-in client wants a browser launcher; this one opens nothing and reports that it could
// not.
struct BinaryTestNoBrowser final : brenk::BrowserLauncher {
  bool openUrl(const QUrl&) override { return false; }
};

class S3ObjectBinaryTest : public testsupport::StorageTest {
 protected:
  S3Object record(const QString& key, const QString& bucket = QStringLiteral("kestrova-files")) {
    return S3Object::fromJson(Json{{"id", "o1"}, {"bucket", bucket.toStdString()}, {"key", key.toStdString()}});
  }
  void store(const QString& key, const QByteArray& bytes, const QString& bucket = QStringLiteral("kestrova-files")) {
    runSync(brenk::S3Client::shared()->putObject(key, bytes, bucket));
    // Forgets the upload and whatever was logged before it, so downloads() counts from here.
    // Calling store in the middle of a test therefore restarts the count.
    standin().clearRequests();
  }
  size_t downloads() const { return count("GET", "/s3/"); }
  // The cache key of an object read with the storage key the fixture signs with.
  QString cacheKeyOf(const QString& key, const QString& bucket = QStringLiteral("kestrova-files")) {
    return brenk::FileCacheService::cacheKey(QString::fromStdString(standin().options().s3AccessKeyId), bucket, key);
  }

  // Signs `email` in on the device's one sign-in client (another user signs out first) and has
  // the program's storage client sign as that user, with the identity pool's credentials.
  void signInToStorage(const std::string& email) {
    // The first call builds the sign-in client; later calls keep it and sign the former user out,
    // as on a device that changes hands.
    if (!auth_) {
      brenk::ConfigValues config = brenk::Config::buildSettings();
      config.userPoolEndpoint = url(QStringLiteral("/cognito-idp"));
      config.identityEndpoint = url(QStringLiteral("/cognito-identity"));
      auth_ = std::make_unique<brenk::CognitoAuth>(brenk::CognitoAuth::settingsFromConfig(config), &secrets_, &browser_);
    } else {
      runSync(auth_->signOut());
    }
    runSync(auth_->signIn(QString::fromStdString(email), QStringLiteral("Correct-horse-9")));
    const auto storage = brenk::S3Client::shared();
    brenk::S3Client::setShared(std::make_shared<brenk::S3Client>(storage->settings(),
                                                                 brenk::S3Client::credentialsFrom(auth_.get()), nullptr,
                                                                 brenk::S3Client::identityFrom(auth_.get())));
  }

  // A new run of the program on the same device: the cache reopened from its folder.
  void restartCache() {
    // The service and its store are both let go before the same folder is opened again, so what is
    // found afterwards comes from disk. The request log is cleared too, and counts start at zero
    // for the new run.
    brenk::FileCacheService::reset();
    boxStore_.reset();
    openCache(cacheDir_.path());
    standin().clearRequests();
  }

  QTemporaryDir cacheDir_;
  brenk::InMemorySecureStore secrets_;
  BinaryTestNoBrowser browser_;
  // Holds pointers to secrets_ and browser_, so it is declared after them and destroyed before
  // them.
  std::unique_ptr<brenk::CognitoAuth> auth_;
};

TEST_F(S3ObjectBinaryTest, OverlappingCallsShareOneDownloadAndLaterCallsUseTheKeptBytes) {
  openCache(cacheDir_.path());
  store("content/sha256/aa", "photo");
  auto object = std::make_shared<S3Object>(record("content/sha256/aa"));
  auto first = std::make_shared<Pending>();
  auto second = std::make_shared<Pending>();
  // Both calls are made before the test waits for anything, so the second one meets a load already
  // under way.
  capture(object->getBinary(), first);
  capture(object->getBinary(), second);
  EXPECT_FALSE(first->done);
  ASSERT_TRUE(testsupport::waitUntil([&] { return first->done && second->done; }));
  EXPECT_EQ(first->value, QByteArray("photo"));
  EXPECT_EQ(second->value, QByteArray("photo"));
  // One buffer shared by every caller.
  EXPECT_EQ(first->value->constData(), second->value->constData());
  EXPECT_EQ(downloads(), 1u);
  EXPECT_TRUE(object->hasBinary());
  // A third call, after the load has ended, is answered from the bytes the record kept; the
  // download count stays at 1.
  EXPECT_EQ(runSync(object->getBinary()), "photo");
  EXPECT_EQ(downloads(), 1u);
  // Stored in the cache under bucket and key.
  EXPECT_EQ(runSync(brenk::FileCacheService::get(cacheKeyOf("content/sha256/aa"))), QByteArray("photo"));
}

TEST_F(S3ObjectBinaryTest, ALaterRunServesTheBytesFromDiskWithoutARequest) {
  openCache(cacheDir_.path());
  store("content/sha256/bb", "cached photo");
  EXPECT_EQ(runSync(std::make_shared<S3Object>(record("content/sha256/bb"))->getBinary()), "cached photo");
  EXPECT_EQ(downloads(), 1u);

  // A new run: the cache reopened from its folder, a freshly read record.
  brenk::FileCacheService::reset();
  boxStore_.reset();
  openCache(cacheDir_.path());
  standin().clearRequests();
  // A fresh record holds no bytes of its own, so with no request logged the disk cache must have
  // supplied them.
  auto again = std::make_shared<S3Object>(record("content/sha256/bb"));
  EXPECT_EQ(runSync(again->getBinary()), "cached photo");
  EXPECT_TRUE(standin().requests().empty());
}

TEST_F(S3ObjectBinaryTest, ALaterUserOfTheDeviceGetsCachedBytesOnlyWhenTheStorageAnswersThem) {
  standin().identity().addUser("ann@example.test", "Correct-horse-9");
  standin().identity().addUser("bob@example.test", "Correct-horse-9");
  openCache(cacheDir_.path());
  store("content/sha256/ac", "ann's site photo");
  signInToStorage("ann@example.test");
  EXPECT_EQ(runSync(std::make_shared<S3Object>(record("content/sha256/ac"))->getBinary()), "ann's site photo");
  EXPECT_EQ(downloads(), 1u);

  // A later run, another user: the storage refuses Bob, so he gets nothing, cache or not.
  restartCache();
  signInToStorage("bob@example.test");
  standin().injectStatus("GET", "/s3/.*", 403,
                         "<Error><Code>AccessDenied</Code><Message>Access Denied</Message></Error>");
  auto refused = std::make_shared<Pending>();
  capture(std::make_shared<S3Object>(record("content/sha256/ac"))->getBinary(), refused);
  ASSERT_TRUE(testsupport::waitUntil([&] { return refused->done; }));
  // Ann's bytes are on this disk from the earlier run; an entry found by bucket and key alone
  // would have given them to Bob.
  EXPECT_FALSE(refused->value);
  EXPECT_TRUE(refused->error.contains("AccessDenied")) << refused->error.toStdString();
  // Once the storage lets him read it, his copy comes from the storage and is his own entry.
  EXPECT_EQ(runSync(std::make_shared<S3Object>(record("content/sha256/ac"))->getBinary()), "ann's site photo");
  // The refused attempt counts as well: one GET answered with 403, then one that delivered the
  // file.
  EXPECT_EQ(downloads(), 2u);
  // The same object now has two entries, one for Ann and one for Bob.
  EXPECT_EQ(brenk::FileCacheService::count(), 2);

  // Ann, in the run after, still reads her own entry without a download.
  restartCache();
  signInToStorage("ann@example.test");
  EXPECT_EQ(runSync(std::make_shared<S3Object>(record("content/sha256/ac"))->getBinary()), "ann's site photo");
  EXPECT_EQ(downloads(), 0u);
}

TEST_F(S3ObjectBinaryTest, TheRecordsOwnBucketIsUsedAndKeysTheCache) {
  openCache(cacheDir_.path());
  // The same key goes into two buckets with different bytes, so mixing up the buckets, in the
  // request or in the cache, would show in the text returned.
  store("content/sha256/cc", "from the other bucket", "archive-bucket");
  store("content/sha256/cc", "from the program's bucket");
  EXPECT_EQ(runSync(std::make_shared<S3Object>(record("content/sha256/cc", "archive-bucket"))->getBinary()),
            "from the other bucket");
  EXPECT_EQ(runSync(std::make_shared<S3Object>(record("content/sha256/cc"))->getBinary()),
            "from the program's bucket");
  EXPECT_EQ(downloads(), 2u);
}

TEST_F(S3ObjectBinaryTest, AFailedDownloadFailsEveryWaiterAndTheNextCallTriesAgain) {
  // Nothing has been stored under this key, so the storage answers NoSuchKey.
  auto object = std::make_shared<S3Object>(record("content/sha256/dd"));
  auto first = std::make_shared<Pending>();
  auto second = std::make_shared<Pending>();
  capture(object->getBinary(), first);
  capture(object->getBinary(), second);
  ASSERT_TRUE(testsupport::waitUntil([&] { return first->done && second->done; }));
  EXPECT_TRUE(first->error.contains("NoSuchKey")) << first->error.toStdString();
  EXPECT_EQ(first->error, second->error);
  // Both callers waited on one request and got the same error; the second did not start a download
  // of its own.
  EXPECT_EQ(downloads(), 1u);
  // The failure must not stick to the record: the same object loads normally once the file exists.
  store("content/sha256/dd", "now there");
  EXPECT_EQ(runSync(object->getBinary()), "now there");
}

TEST_F(S3ObjectBinaryTest, AnEmptyDownloadIsNeitherKeptNorCached) {
  openCache(cacheDir_.path());
  store("content/sha256/ee", QByteArray());
  auto object = std::make_shared<S3Object>(record("content/sha256/ee"));
  EXPECT_TRUE(runSync(object->getBinary()).isEmpty());
  EXPECT_FALSE(object->hasBinary());
  EXPECT_EQ(brenk::FileCacheService::count(), 0);
  EXPECT_TRUE(runSync(object->getBinary()).isEmpty());
  // With no bytes kept and nothing cached, the second call has to ask the storage again.
  EXPECT_EQ(downloads(), 2u);
}

TEST_F(S3ObjectBinaryTest, BytesThatDoNotMatchTheirContentKeyAreAnErrorAndNothingIsCached) {
  openCache(cacheDir_.path());
  const QByteArray photo("the real photo");
  // The last part of the key is the SHA-256 of the real bytes, so a download can be checked
  // against its own key. The short endings used elsewhere here, such as "aa", are not digests and
  // those reads pass.
  const QString key = QStringLiteral("content/sha256/") + QString::fromLatin1(brenk::sigv4::sha256Hex(photo));
  store(key, "something else");
  auto object = std::make_shared<S3Object>(record(key));
  auto result = std::make_shared<Pending>();
  capture(object->getBinary(), result);
  ASSERT_TRUE(testsupport::waitUntil([&] { return result->done; }));
  EXPECT_FALSE(result->value);
  EXPECT_TRUE(result->error.contains("does not match its content key")) << result->error.toStdString();
  EXPECT_FALSE(object->hasBinary());
  EXPECT_EQ(brenk::FileCacheService::count(), 0);
  // A wrong copy already in the cache is not served: the right bytes are fetched and replace it.
  runSync(brenk::FileCacheService::put(cacheKeyOf(key), "stale cut-off bytes"));
  // Puts the right bytes under the key, replacing the wrong ones stored above, so that a new
  // download can succeed.
  store(key, photo);
  EXPECT_EQ(runSync(std::make_shared<S3Object>(record(key))->getBinary()), photo);
  EXPECT_EQ(runSync(brenk::FileCacheService::get(cacheKeyOf(key))), photo);
}

TEST_F(S3ObjectBinaryTest, ARecordDestroyedDuringItsLoadDoesNotBreakTheWaiter) {
  store("content/sha256/ff", "bytes");
  auto object = std::make_shared<S3Object>(record("content/sha256/ff"));
  auto result = std::make_shared<Pending>();
  capture(object->getBinary(), result);
  // Drops the test's own reference while the load is still running; the waiter must get its bytes
  // all the same.
  object.reset();
  ASSERT_TRUE(testsupport::waitUntil([&] { return result->done; }));
  EXPECT_EQ(result->value, QByteArray("bytes"));
}

TEST_F(S3ObjectBinaryTest, ACopyOfARecordStartsWithoutItsBytes) {
  store("content/sha256/ab", "bytes");
  S3Object original = record("content/sha256/ab");
  runSync(original.getBinary());
  // The copy takes the record's fields but not the loaded bytes, so it would have to load them
  // itself.
  const S3Object copy = original;
  EXPECT_TRUE(original.hasBinary());
  EXPECT_FALSE(copy.hasBinary());
}

TEST_F(S3ObjectBinaryTest, LookupByDigestAnswersNoneForA404AfterOneRequest) {
  const QString digest(64, QLatin1Char('a'));
  // A 404 means that no such file is known and comes back as an empty optional, not as an error.
  EXPECT_FALSE(runSync(S3Object::getByHash(digest)).has_value());
  EXPECT_EQ(count("GET", "/go-api/s3-objects/by-hash/"), 1u);
}

TEST_F(S3ObjectBinaryTest, LookupByDigestFailsOnA500WithoutRetrying) {
  standin().injectStatus("GET", "/go-api/s3-objects/by-hash/.*", 500, "", -1);
  EXPECT_THROW(runSync(S3Object::getByHash(QString(64, QLatin1Char('b')))), brenk::ApiError);
  // A server error is raised after a single request, so it cannot be mistaken for "not found".
  EXPECT_EQ(count("GET", "/go-api/s3-objects/by-hash/"), 1u);
}

TEST_F(S3ObjectBinaryTest, CreateLookupAndUpdateMetadata) {
  const QString digest(64, QLatin1Char('c'));
  const S3Object created = runSync(S3Object::create(
      Json{{"bucket", "kestrova-files"}, {"key", "content/sha256/" + digest.toStdString()}, {"contentType", "image/png"},
           {"size", 3}, {"fileHash", digest.toStdString()}, {"url", "https://example.test/x"}}));
  EXPECT_FALSE(created.id.isEmpty());
  const auto found = runSync(S3Object::getByHash(digest));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->id, created.id);

  S3Object record = created;
  // The replacement answer echoes the request body and adds the id. It has no url, which lets the
  // test see what an update does with a missing key.
  standin().overrideRoute("PATCH", "/go-api/s3-objects/.*", [&](const auto& req, auto& res, const auto&) {
    Json answer = Json::parse(req.body);
    answer["id"] = created.id.toStdString();
    standin::StandinServer::sendJson(res, 200, answer);  // without "url"
  });
  runSync(record.updateMetadata(Json{{"bucket", "kestrova-files"}, {"key", "content/sha256/new"}, {"size", 9}}));
  EXPECT_EQ(record.id, created.id);
  EXPECT_EQ(record.key, "content/sha256/new");
  EXPECT_EQ(record.size, 9);
  // The url from creation survives because the answer did not mention it; key and size were in the
  // answer and are replaced.
  EXPECT_EQ(record.url, "https://example.test/x");
}

TEST_F(S3ObjectBinaryTest, AnAnswerThatIsNotAnObjectIsATypeError) {
  // The status reports success but the body is a list, so the failure has to come from reading the
  // answer.
  standin().overrideRoute("POST", "/go-api/s3-objects", [](const auto&, auto& res, const auto&) {
    standin::StandinServer::sendJson(res, 201, Json::array());
  });
  EXPECT_THROW(runSync(S3Object::create(Json{{"bucket", "b"}, {"key", "k"}})), brenk::TypeError);
}

TEST(S3ObjectService, BeforeStartUpNothingIsSent) {
  // This test does without the fixture, and the container is global, so one left by an earlier
  // test is removed first.
  brenk::testing_hooks::resetGlobalProviderContainer();
  try {
    runSync(S3Object::getByHash(QStringLiteral("aa")));
    // Reached when the lookup did not throw, which would otherwise let the test pass without
    // checking the message.
    FAIL() << "no failure";
  } catch (const brenk::StateError& e) {
    EXPECT_EQ(e.message(),
              "Global provider container not initialized. Call initializeGlobalProviderContainer() first.");
  }
}

}  // namespace
