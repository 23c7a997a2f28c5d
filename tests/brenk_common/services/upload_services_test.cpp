#include "brenk_common/services/upload_services.h"

#include <gtest/gtest.h>

#include "brenk_common/api/api_error.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/user.h"
#include "brenk_common/services/base_upload_service.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/brenk_common/services/storage_test_support.h"
#include "tests/support/run_sync.h"

namespace {

using namespace brenk;
using testsupport::runSync;

// A given `size` overrides the real byte count, so a test can claim a file of 2 MB while holding a
// single byte. The path is left unset.
PickedFile picked(const QString& name, const QByteArray& bytes, std::optional<qint64> size = std::nullopt) {
  PickedFile f;
  f.name = name;
  f.size = size.value_or(bytes.size());
  f.bytes = bytes;
  return f;
}

class UploadServicesTest : public testsupport::StorageTest {
 protected:
  std::vector<Json> messages() const {
    std::vector<Json> out;
    for (const auto& r : log_->bufferedRecords()) out.push_back(r.at("message"));
    return out;
  }
  // As a member it is built before SetUp runs, so the buffer can also hold messages from the
  // set-up. The tests therefore look at the last message instead of counting them.
  testsupport::ScopedLogBuffer log_;
};

TEST_F(UploadServicesTest, AUserFileIsUploadedPlainRegisteredWithoutAnEmptyFolderAndIndexed) {
  const auto id = runSync(FileUploadService::uploadUserFile(client_, picked("Notes 1.txt", "hello"), ""));
  ASSERT_TRUE(id.has_value());
  // The key depends on the bytes alone, not on the name "Notes 1.txt", so the test can work it out
  // for itself.
  const QString key = BaseUploadService::contentAddressedKey(BaseUploadService::computeSha256Hex("hello"));
  EXPECT_EQ(count("POST", "/go-api/s3-objects"), 0u);
  EXPECT_EQ(standin().requests("PUT", "/s3/kestrova-files/" + key.toStdString()).size(), 1u);
  const auto registration = standin().requests("POST", "/go-api/user/files").at(0).jsonBody();
  // The whole body is compared, so a "folder" entry sent for the empty folder would fail here. The
  // file_size of 5 is the length of "hello".
  EXPECT_EQ(registration.dump(), Json({{"name", "Notes 1.txt"},
                                       {"s3_bucket", "kestrova-files"},
                                       {"s3_key", key.toStdString()},
                                       {"content_type", "text/plain"},
                                       {"file_size", 5}})
                                     .dump());
  const auto index = standin().requests("POST", "/go-api/files/" + id->toStdString() + "/index");
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index[0].jsonBody().dump(), R"({"extractLineItems":true,"extractMeasurements":true,"ocrText":true})");
}

TEST_F(UploadServicesTest, AFolderIsSentAndAnAssessmentFileIsIndexedUnderItsAssessment) {
  // The callback below answers "f1" without registering anything, so the record is put into the
  // store by hand.
  standin().store().put("assessment-files", "f1", Json{{"id", "f1"}});
  const auto id = runSync(FileUploadService::uploadAndIndexFile(
      QStringLiteral("a1"), client_, true, picked("plan.pdf", "%PDF"),
      [](UploadedFileData data) -> QCoro::Task<std::optional<QString>> {
        // EXPECT is needed here: a failing ASSERT uses a plain return, which a coroutine may not
        // contain.
        EXPECT_TRUE(data.s3Object);
        EXPECT_EQ(data.contentType, "application/pdf");
        co_return QStringLiteral("f1");
      }));
  EXPECT_EQ(id, "f1");
  EXPECT_EQ(count("POST", "/go-api/s3-objects"), 1u);
  EXPECT_EQ(standin().requests("POST", "/go-api/assessment/a1/file/f1/index").size(), 1u);
  runSync(FileUploadService::registerUserFile(client_, "n", "b", "k", "t", 1, "Reports/2024"));
  EXPECT_EQ(standin().requests("POST", "/go-api/user/files").back().jsonBody().at("folder"), "Reports/2024");
}

TEST_F(UploadServicesTest, NoIdFromRegistrationStopsBeforeIndexing) {
  // The upload itself goes through; the callback's empty answer is what ends the sequence, with a
  // log message and an empty result instead of an exception.
  const auto id = runSync(FileUploadService::uploadAndIndexFile(
      std::nullopt, client_, false, picked("a.txt", "x"),
      [](UploadedFileData) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }));
  EXPECT_FALSE(id.has_value());
  EXPECT_EQ(count("POST", "/go-api/files/"), 0u);
  EXPECT_EQ(messages().back(), "FileUploadService: register returned null for a.txt");
}

TEST_F(UploadServicesTest, AFailedIndexingIsLoggedAndTheIdStillAnswered) {
  standin().injectStatus("POST", "/go-api/files/.*/index", 400, R"({"error":"no"})", -1);
  const auto id = runSync(FileUploadService::uploadUserFile(client_, picked("a.txt", "y"), ""));
  ASSERT_TRUE(id.has_value());
  const std::string last = messages().back().get<std::string>();
  // rfind with position 0 tests for a prefix, leaving the error text after the dash free to vary.
  EXPECT_EQ(last.rfind("FileUploadService: indexing failed for " + id->toStdString() + " — ", 0), 0u) << last;
  EXPECT_NE(last.find("(upload succeeded)"), std::string::npos);
}

TEST_F(UploadServicesTest, AnySuccessWithTheIdRegistersAndFailuresAnswerNone) {
  // The reply is a plain 200 that carries nothing but the id, which is enough for the registration
  // to count as done.
  standin().overrideRoute("POST", "/go-api/user/files", [](const auto&, auto& res, const auto&) {
    standin::StandinServer::sendJson(res, 200, Json{{"assessment_file_uid", "u-200"}});
  });
  EXPECT_EQ(runSync(FileUploadService::registerUserFile(client_, "n", "b", "k", "t", 1, "")), "u-200");
  standin().clearOverrides();
  standin().injectStatus("POST", "/go-api/user/files", 400, R"({"error":"bad"})");
  EXPECT_FALSE(runSync(FileUploadService::registerUserFile(client_, "n", "b", "k", "t", 1, "")).has_value());
  EXPECT_EQ(messages().back().get<std::string>().rfind("FileUploadService: registerUserFile error for n: ", 0), 0u);
}

TEST_F(UploadServicesTest, PdfUploadAndDownload) {
  const S3Object record = runSync(DocumentUploadService::uploadPdf(picked("Report.PDF", "%PDF-1.7")));
  EXPECT_EQ(record.contentType, "application/pdf");
  // With no bytes to look at, the name alone decides, and the upper-case extension still counts.
  EXPECT_TRUE(DocumentUploadService::isPdfFile(picked("Report.PDF", {})));
  // The download fills the object it is given, so the bytes are read back through the same
  // pointer.
  auto shared = std::make_shared<S3Object>(record);
  runSync(DocumentDownloadService::downloadDocument(shared));
  EXPECT_TRUE(shared->hasBinary());
  EXPECT_EQ(runSync(shared->getBinary()), "%PDF-1.7");

  // Neither bytes nor a path are set; the inner error's text comes back behind the "Error
  // uploading PDF: " prefix.
  PickedFile nothing;
  nothing.name = "x.pdf";
  try {
    runSync(DocumentUploadService::uploadPdf(nothing));
    FAIL() << "no failure";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "Error uploading PDF: Exception: File bytes and path are both unavailable");
  }
}

TEST_F(UploadServicesTest, LogoTypeAndSizeAreCheckedBeforeAnythingIsSent) {
  EXPECT_EQ(runSync(CompanyLogoUploadService::uploadCompanyLogo(nullptr, picked("logo.SVG", "<svg/>"), "u1")).contentType,
            "image/svg+xml");
  // 2097152 is 2 * 1024 * 1024, exactly the limit and still accepted; the next call claims one
  // byte more and is refused.
  EXPECT_NO_THROW(runSync(CompanyLogoUploadService::uploadCompanyLogo(nullptr, picked("a.png", "p", 2097152), "u1")));
  // Forgets the two accepted uploads, so the empty list at the end speaks for the refused ones
  // alone.
  standin().clearRequests();
  try {
    runSync(CompanyLogoUploadService::uploadCompanyLogo(nullptr, picked("a.png", "p", 2097153), "u1"));
    FAIL() << "no failure";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "File size exceeds 2MB limit");
  }
  try {
    runSync(CompanyLogoUploadService::uploadCompanyLogo(nullptr, picked("a.tif", "p"), "u1"));
    FAIL() << "no failure";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "Invalid file type. Allowed types: jpg, jpeg, png, gif, webp, svg");
  }
  EXPECT_TRUE(standin().requests().empty());
}

TEST_F(UploadServicesTest, ReplacingALogoNeverRePointsASharedRecord) {
  // The current logo's record is also the image of another file.
  auto shared = std::make_shared<S3Object>(runSync(BaseUploadService::uploadBytesToS3("old logo", "image/png")));
  // Copied before the update, so the later comparison does not depend on the shared object staying
  // unchanged.
  const QString oldKey = shared->key;
  auto user = std::make_shared<User>();
  user->id = QStringLiteral("u1");
  user->avatar = shared;
  // Replaces the records' client with one that sends this user's token; the stored user below has
  // the same email.
  signInAs("owner@example.test");
  standin().store().put("users", "u1", Json{{"id", "u1"}, {"email", "owner@example.test"},
                                            {"avatar", {{"id", shared->id.toStdString()}}}});

  auto updated = runSync(CompanyLogoUploadService::updateUserLogo(picked("new.png", "new logo"), user));
  // The user passed in is changed in place and handed back, with a new avatar object whose record
  // differs from the old one.
  EXPECT_EQ(updated, user);
  EXPECT_NE(user->avatar->id, shared->id);
  EXPECT_EQ(user->avatar->key, BaseUploadService::contentAddressedKey(BaseUploadService::computeSha256Hex("new logo")));
  EXPECT_EQ(count("PATCH", "/go-api/s3-objects/"), 0u);
  // The old record still points at the old contents, so the other file that uses it keeps its
  // image.
  EXPECT_EQ(standin().store().get("s3-objects", shared->id.toStdString())->at("key"), oldKey.toStdString());
  const auto patch = standin().requests("PATCH", "/go-api/users/u1");
  ASSERT_EQ(patch.size(), 1u);
  EXPECT_EQ(patch[0].jsonBody().dump(), Json({{"avatar", {{"id", user->avatar->id.toStdString()}}}}).dump());

  // The same logo again: the same record, so nothing to re-point.
  standin().clearRequests();
  runSync(CompanyLogoUploadService::updateUserLogo(picked("again.png", "new logo"), user));
  EXPECT_TRUE(standin().requests("PATCH", "/go-api/users/u1").empty());
}

TEST_F(UploadServicesTest, PropertyImagesAreAddedToTheProperty) {
  // "p1" is the one property stored, which is why adding an image to "nope" fails further down.
  standin().store().put("properties", "p1", Json{{"id", "p1"}});
  auto property = std::make_shared<Property>();
  property->id = QStringLiteral("p1");
  PropertyImageUploadService service;
  const S3Object image = runSync(service.uploadPropertyImage(picked("front.JPG", "jpeg bytes"), property));
  EXPECT_EQ(image.contentType, "image/jpeg");
  ASSERT_EQ(property->images.size(), 1);
  EXPECT_EQ(property->images[0]->id, image.id);
  EXPECT_EQ(standin().requests("POST", "/go-api/properties/p1/images").at(0).jsonBody().dump(),
            Json({{"image", {{"id", image.id.toStdString()}}}}).dump());

  auto missing = std::make_shared<Property>();
  missing->id = QStringLiteral("nope");
  try {
    runSync(service.uploadPropertyImage(picked("b.jpg", "other"), missing));
    FAIL() << "no failure";
  } catch (const ApiError& e) {
    EXPECT_EQ(e.code(), "PROPERTY_IMAGE_UPLOAD_ERROR");
    EXPECT_TRUE(e.message().startsWith("Failed to upload property image: Exception: Failed to add image to property: "))
        << e.message().toStdString();
    // A refused addition must leave the property in memory without the image, in step with the
    // server.
    EXPECT_TRUE(missing->images.isEmpty());
  }
}

}  // namespace
