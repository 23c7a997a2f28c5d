#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_png.h"
#include "tools/standin/demo_seed.h"

namespace {

using standin::Json;

class StandinWorkspaceRoutes : public testsupport::StandinTest {
 protected:
  // Signs a new token at every call, so a change of subject_ holds from the next request on.
  QList<QPair<QByteArray, QByteArray>> bearer() {
    return {{"Authorization", "Bearer " + signedToken(3600, subject_).toUtf8()}, {"Content-Type", "application/json"}};
  }
  std::string subject_ = "user-1";  // the demo tests sign in as the demo account
  // A wrong status is noted without ending the test, since the ASSERT macros cannot be used in a
  // function that returns a value.
  Json get(const QString& path) {
    const auto reply = testsupport::httpProbe("GET", url(path), {}, bearer());
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    return Json::parse(reply.body.toStdString());
  }
  Json filesOf(const std::string& assessment) {
    return get(QStringLiteral("/go-api/assessments/%1/files").arg(QString::fromStdString(assessment)));
  }
  // Reads the store directly, so asking does not count as a read of the assessment. The image must
  // exist, as the result is dereferenced.
  std::string statusOf(const std::string& image) {
    return standin().store().get("assessment-images", image)->value("status", std::string());
  }
  void putPhoto(const std::string& id, const std::string& status) {
    standin().store().put("assessment-images", id,
                          Json{{"id", id}, {"status", status}, {"image", {{"id", "o1"}}}, {"assessment", {{"id", "a1"}}}});
  }
  void SetUp() override {
    StandinTest::SetUp();
    standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"name", "Roof"}});
    standin().store().put("s3-objects", "o1", Json{{"id", "o1"}, {"bucket", "b"}, {"key", "k"}});
  }
};

TEST_F(StandinWorkspaceRoutes, PhotosAreAnsweredWithTheirStoredObjects) {
  putPhoto("p1", "NOT_STARTED");
  const Json files = filesOf("a1");
  ASSERT_EQ(files["images"].size(), 1u);
  // p1 was stored with bare ids; the answer has the records from SetUp filled in.
  EXPECT_EQ(files["images"][0]["image"]["key"], "k");
  EXPECT_EQ(files["images"][0]["assessment"]["name"], "Roof");

  const auto patched = testsupport::httpProbe("PATCH", url("/go-api/assessment-images/p1"),
                                              R"({"name":"Renamed","authenticity":70})", bearer());
  ASSERT_EQ(patched.status, 200);
  const Json body = Json::parse(patched.body.toStdString());
  EXPECT_EQ(body["name"], "Renamed");
  EXPECT_EQ(body["image"]["bucket"], "b");
  // The store keeps the reference.
  EXPECT_EQ(standin().store().get("assessment-images", "p1")->at("image"), (Json{{"id", "o1"}}));
  EXPECT_EQ(testsupport::httpProbe("PATCH", url("/go-api/assessment-images/nope"), "{}", bearer()).status, 404);
}

TEST_F(StandinWorkspaceRoutes, FollowedAssessmentsProcessOneStepEverySecondRead) {
  putPhoto("p1", "QUEUED");
  putPhoto("p2", "NOT_STARTED");
  filesOf("a1");
  filesOf("a1");
  EXPECT_EQ(statusOf("p1"), "QUEUED");  // not followed
  standin::ProcessingSimulation::follow(standin().store(), "a1");
  // Status after each read: the first leaves QUEUED, the second moves to IN_PREPROCESSING, the
  // fourth to IN_PROGRESS, the sixth to SUCCEEDED. The two reads made before follow do not count.
  const std::vector<std::string> steps{"QUEUED", "IN_PREPROCESSING", "IN_PREPROCESSING", "IN_PROGRESS",
                                       "IN_PROGRESS", "SUCCEEDED", "SUCCEEDED"};
  for (const std::string& expected : steps) {
    filesOf("a1");
    EXPECT_EQ(statusOf("p1"), expected);
  }
  EXPECT_EQ(statusOf("p2"), "NOT_STARTED");
  const Json damage = get(QStringLiteral("/go-api/assessments/a1/damage-items?imageId=p1"))["damageItems"];
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0]["name"], "Detected damage");

  // A run queues what was not started; switched off, nothing moves.
  ASSERT_EQ(testsupport::httpProbe("POST", url("/go-api/assessment/a1/run"), "{}", bearer()).status, 200);
  EXPECT_EQ(statusOf("p2"), "QUEUED");
  EXPECT_EQ(statusOf("p1"), "SUCCEEDED");
  standin().processing().setEnabled(false);
  // Four reads would be enough for two steps if the simulation were still on.
  for (int i = 0; i < 4; ++i) filesOf("a1");
  EXPECT_EQ(statusOf("p2"), "QUEUED");
}

TEST_F(StandinWorkspaceRoutes, TheDemoHasPhotoAssessmentsWithReadablePictures) {
  standin::seedDemoData(standin());
  standin::seedDemoData(standin());  // a second start adds nothing
  // The demo records are read as the demo account, so subject_ changes before the first request.
  subject_ = demoSubject();
  const Json photos = filesOf("demo-photos")["images"];
  ASSERT_EQ(photos.size(), 4u);
  std::set<std::string> locations;
  for (const auto& image : photos) {
    if (image.contains("location")) locations.insert(image["location"].get<std::string>());
    const auto bytes = standin().objects().get(image["image"]["bucket"], image["image"]["key"]);
    ASSERT_TRUE(bytes) << image["id"];
    QImage picture;
    EXPECT_TRUE(picture.loadFromData(QByteArray::fromStdString(*bytes), "PNG")) << image["id"];
    EXPECT_EQ(picture.size(), QSize(160, 120));
    EXPECT_EQ(image["image"]["size"], bytes->size());
  }
  // The padded name stays a value of its own: locations come back untrimmed.
  EXPECT_EQ(locations, (std::set<std::string>{"Kitchen", " Kitchen ", "Bathroom"}));
  EXPECT_EQ(filesOf("demo-basic")["images"].size(), 2u);
  EXPECT_EQ(get(QStringLiteral("/go-api/assessments/demo-basic"))["category"], "BASICASSESSMENT");
  EXPECT_EQ(get(QStringLiteral("/go-api/assessment-images/demo-photos-kitchen-ceiling/image-measurement-results")).size(), 1u);
}

TEST(StandinDemoPng, EncodesPicturesLargerThanOneStoredBlock) {
  // A row is 300 * 3 bytes plus PNG's filter byte, 901 in all; 100 rows make 90100, more than the
  // 65535 a stored deflate block can hold.
  std::vector<std::uint8_t> rgb(300 * 100 * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7);
  const std::string png = standin::encodeRgbPng(300, 100, rgb);
  QImage image;
  ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(png), "PNG"));
  ASSERT_EQ(image.size(), QSize(300, 100));
  const QRgb pixel = image.pixel(299, 99);
  // (99 * 300 + 299) * 3 is 89997, the start of the last pixel, which lies past the first block.
  const std::size_t at = (99 * 300 + 299) * 3;
  EXPECT_EQ(qRed(pixel), rgb[at]);
  EXPECT_EQ(qGreen(pixel), rgb[at + 1]);
  EXPECT_EQ(qBlue(pixel), rgb[at + 2]);
  EXPECT_THROW(standin::encodeRgbPng(2, 2, rgb), std::invalid_argument);
}

}  // namespace
