#include "brenk_common/services/base_upload_service.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "brenk_common/services/file_picker_lock.h"
#include "tests/brenk_common/services/storage_test_support.h"
#include "tests/support/fake_clock.h"
#include "tests/support/http_probe.h"
#include "tests/support/run_sync.h"

namespace {

using brenk::BaseUploadService;
using brenk::Json;
using brenk::PickedFile;
using brenk::S3Object;
using testsupport::runSync;

// Leaves the path unset, so the content can only come from memory.
PickedFile withBytes(const QString& name, const QByteArray& bytes) {
  PickedFile f;
  f.name = name;
  f.size = bytes.size();
  f.bytes = bytes;
  return f;
}

class BaseUploadServiceTest : public testsupport::StorageTest {
 protected:
  // Counts PUTs for whatever key, so an object written under an unexpected key shows up as well.
  size_t objectPuts() const { return count("PUT", "/s3/"); }
};

TEST_F(BaseUploadServiceTest, TheSameBytesTwiceStoreOnceAndReuseTheRecord) {
  const QByteArray bytes("the same photo");
  const QString digest = BaseUploadService::computeSha256Hex(bytes);
  const S3Object first = runSync(BaseUploadService::uploadBytesToS3(bytes, "image/jpeg"));
  // The second upload finds the record by its hash, so it sends neither a PUT nor a POST and
  // returns the first record's id.
  const S3Object second = runSync(BaseUploadService::uploadBytesToS3(bytes, "image/jpeg"));
  EXPECT_EQ(first.id, second.id);
  EXPECT_EQ(objectPuts(), 1u);
  EXPECT_EQ(count("POST", "/go-api/s3-objects"), 1u);
  EXPECT_EQ(first.key, "content/sha256/" + digest);
  EXPECT_EQ(standin().requests("PUT", "/s3/kestrova-files/content/sha256/" + digest.toStdString()).size(), 1u);

  const auto created = standin().requests("POST", "/go-api/s3-objects").at(0).jsonBody();
  // Comparing the whole dump makes an extra field fail the test just as a missing or wrong one
  // does.
  EXPECT_EQ(created.dump(), Json({{"bucket", "kestrova-files"},
                                  {"key", ("content/sha256/" + digest).toStdString()},
                                  {"contentType", "image/jpeg"},
                                  {"size", bytes.size()},
                                  {"fileHash", digest.toStdString()}})
                                .dump());
  // The stored bytes are what was uploaded.
  EXPECT_EQ(runSync(BaseUploadService::downloadFromS3(first.key)), bytes);
}

TEST_F(BaseUploadServiceTest, AnExistingRecordIsUploadedAndUpdatedInPlaceWithoutALookup) {
  auto logo = std::make_shared<S3Object>(runSync(BaseUploadService::uploadBytesToS3("old logo", "image/png")));
  // Forgets the requests of the first upload, so the counts below belong to the update alone.
  standin().clearRequests();
  const S3Object updated =
      runSync(BaseUploadService::uploadToS3("image/png", withBytes("logo.png", "new logo"), logo));
  EXPECT_EQ(updated.id, logo->id);
  // The upload writes the new key into the caller's record: new bytes mean a new key, while the id
  // stays.
  EXPECT_EQ(logo->key, BaseUploadService::contentAddressedKey(BaseUploadService::computeSha256Hex("new logo")));
  EXPECT_EQ(count("GET", "/go-api/s3-objects/by-hash/"), 0u);
  EXPECT_EQ(objectPuts(), 1u);
  EXPECT_EQ(count("PATCH", "/go-api/s3-objects/"), 1u);
}

TEST_F(BaseUploadServiceTest, AFailedLookupStopsTheUploadBeforeAnythingIsStored) {
  // A server error is not taken for "no such record"; otherwise the upload would go on and store
  // the object.
  standin().injectStatus("GET", "/go-api/s3-objects/by-hash/.*", 500, "", -1);
  EXPECT_THROW(runSync(BaseUploadService::uploadBytesToS3("bytes", "text/plain")), brenk::ApiError);
  EXPECT_EQ(objectPuts(), 0u);
}

TEST_F(BaseUploadServiceTest, PlainByteUploadMakesNoRecordAndAnswersTheKeyItWrote) {
  const QString key = runSync(BaseUploadService::uploadFileBytesToS3(withBytes("notes.txt", "plain")));
  EXPECT_EQ(key, BaseUploadService::contentAddressedKey(BaseUploadService::computeSha256Hex("plain")));
  EXPECT_EQ(runSync(BaseUploadService::downloadFromS3(key)), QByteArray("plain"));
  EXPECT_EQ(objectPuts(), 1u);
  EXPECT_EQ(count("GET", "/go-api/"), 0u);
  EXPECT_EQ(count("POST", "/go-api/"), 0u);
}

TEST_F(BaseUploadServiceTest, SignedAddressIsValidForADay) {
  const S3Object record = runSync(BaseUploadService::uploadBytesToS3("pdf bytes", "application/pdf"));
  const QString address = runSync(BaseUploadService::getSignedUrl(record.key));
  // A day is 24 * 60 * 60 = 86400 seconds.
  EXPECT_TRUE(address.contains("X-Amz-Expires=86400"));
  EXPECT_EQ(testsupport::httpProbe("GET", address).body, "pdf bytes");
}

TEST_F(BaseUploadServiceTest, ReadingAPickedFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.bin");
  {
    // The inner scope closes the file, which flushes its content to disk before the service reads
    // it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("from disk");
  }
  // Bytes and file differ on purpose, to show which one was read: bytes in memory win over the
  // path.
  PickedFile both = withBytes("a.bin", "in memory");
  both.path = path;
  EXPECT_EQ(runSync(BaseUploadService::readFileBytes(both)), "in memory");
  PickedFile disk;
  disk.name = "a.bin";
  disk.path = path;
  EXPECT_EQ(runSync(BaseUploadService::readFileBytes(disk)), "from disk");
  PickedFile neither;
  neither.name = "a.bin";
  try {
    runSync(BaseUploadService::readFileBytes(neither));
    FAIL() << "no failure";
  } catch (const brenk::Error& e) {
    EXPECT_EQ(e.toString(), "Exception: File bytes and path are both unavailable");
  }
}

TEST(BaseUploadServiceNames, KeysContentTypesAndExtensions) {
  EXPECT_EQ(BaseUploadService::computeSha256Hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(BaseUploadService::contentAddressedKey("ab12"), "content/sha256/ab12");

  // The last three digits are 999 microseconds, so rounding would give ...124; the expected ...123
  // shows that the time is cut to whole milliseconds.
  auto clock = std::make_shared<testsupport::FakeClock>(brenk::DateTime::fromMicrosecondsSinceEpoch(1700000000123999, true));
  brenk::Clock::setGlobal(clock);
  // Space and brackets each become one "_" and runs are not merged, so " (" turns into "__".
  EXPECT_EQ(BaseUploadService::generateS3Key("my photo (1).jpg", "uploads"), "uploads/1700000000123-my_photo__1_.jpg");
  EXPECT_EQ(BaseUploadService::generateS3Key("my photo (1).jpg", "uploads", QStringLiteral("logo")),
            "uploads/logo-1700000000123-my_photo__1_.jpg");
  // A character outside the Basic Multilingual Plane is two code units, so two "_".
  EXPECT_EQ(BaseUploadService::generateS3Key(QString::fromUtf8("a\xF0\x9F\x98\x80.png"), "f"), "f/1700000000123-a__.png");
  // Before the epoch the time rounds down, not toward zero: -1500 microseconds is -1.5 ms and
  // gives -2.
  clock->set(brenk::DateTime::fromMicrosecondsSinceEpoch(-1500, true));
  EXPECT_EQ(BaseUploadService::generateS3Key("x", "f"), "f/-2-x");
  brenk::Clock::setGlobal(nullptr);

  struct Case {
    const char* extension;
    const char* type;
  };
  // Covers upper and mixed case, and the fallback to application/octet-stream for an empty
  // extension and for one without a mapping, such as tif.
  for (const Case& c : {Case{"JPG", "image/jpeg"}, Case{"tif", "application/octet-stream"},
                        Case{"", "application/octet-stream"}, Case{"webm", "audio/webm"}, Case{"mp4", "video/mp4"},
                        Case{"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
                        Case{"tgz", "application/gzip"}, Case{"Svg", "image/svg+xml"}}) {
    EXPECT_EQ(BaseUploadService::getContentType(c.extension), c.type) << c.extension;
  }
  EXPECT_TRUE(BaseUploadService::isFileTypeAllowed(withBytes("Report.PDF", {}), {"pdf"}));
  // Only the part after the last dot counts, so this name is a zip.
  EXPECT_FALSE(BaseUploadService::isFileTypeAllowed(withBytes("archive.pdf.zip", {}), {"pdf"}));
  // A name without a dot is taken whole as its extension.
  EXPECT_TRUE(BaseUploadService::isFileTypeAllowed(withBytes("pdf", {}), {"pdf"}));
}

// A picker that answers from a script and records what it was asked.
class ScriptedPicker final : public brenk::FilePicker {
 public:
  // Starts empty, which stands for a user who closes the picker without choosing.
  std::optional<QList<PickedFile>> answer;
  std::vector<brenk::FilePickRequest> requests;
  QCoro::Task<std::optional<QList<PickedFile>>> pickFiles(brenk::FilePickRequest request) override {
    requests.push_back(request);
    std::optional<QList<PickedFile>> out = answer;
    co_return out;
  }
};

TEST(BaseUploadServicePick, PicksOnePdfOrNothing) {
  auto picker = std::make_shared<ScriptedPicker>();
  brenk::FilePickerLock::setPicker(picker);
  // A cancelled pick comes back as an empty list, not as a failure.
  EXPECT_TRUE(runSync(BaseUploadService::pickFiles()).isEmpty());
  picker->answer = QList<PickedFile>{withBytes("a.pdf", {})};
  EXPECT_EQ(runSync(BaseUploadService::pickFiles()).size(), 1);
  // Both picks must have been recorded before the first is indexed; an assert stops the test here
  // if not.
  ASSERT_EQ(picker->requests.size(), 2u);
  EXPECT_EQ(picker->requests[0].type, brenk::FileTypeFilter::custom);
  EXPECT_EQ(picker->requests[0].allowedExtensions, QStringList{"pdf"});
  EXPECT_FALSE(picker->requests[0].allowMultiple);
  EXPECT_FALSE(picker->requests[0].withData);
  // With no picker set, picking fails, and the service puts its own prefix before the cause.
  brenk::FilePickerLock::setPicker(nullptr);
  try {
    runSync(BaseUploadService::pickFiles());
    FAIL() << "no failure";
  } catch (const brenk::Error& e) {
    EXPECT_TRUE(e.message().startsWith("Failed to pick files: ")) << e.message().toStdString();
  }
}

}  // namespace
