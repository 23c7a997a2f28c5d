#include <gtest/gtest.h>

#include "brenk_common/models/s3_object.h"
#include "kestrova/services/measurement/measurement_saver.h"
#include "kestrova/services/shared/s3_image_cache.h"
#include "tests/kestrova/services/providers/holder_test_support.h"

using brenk::Json;
using kestrova::MeasurementResultsCache;
using kestrova::S3ImageCache;

namespace {

// Ann's photo with one measurement result and a stored picture; Bob may see neither.
class UserDataCachesTest : public testsupport::HolderTest {
 protected:
  void SetUp() override {
    HolderTest::SetUp();
    // Both caches are shared by the whole process, so entries left by an earlier test would count
    // as hits here.
    MeasurementResultsCache::instance().clear();
    S3ImageCache::shared().clear();
    openStorage();
    addAccount(kAnn, "u-ann");
    addAccount(kBob, "u-bob");
    // The records are linked by id: the result names the photo, both name the assessment, and only
    // the assessment names u-ann as its user.
    standin().store().put("assessments", "a-ann", Json{{"id", "a-ann"}, {"name", "Ann's roof"}, {"user", {{"id", "u-ann"}}}});
    standin().store().put("assessment-images", "img-ann", Json{{"id", "img-ann"}, {"assessment", {{"id", "a-ann"}}}});
    standin().store().put("image-measurement-results", "r-ann",
                          Json{{"id", "r-ann"},
                               {"status", "SUCCEEDED"},
                               {"method", "manual"},
                               {"assessment", {{"id", "a-ann"}}},
                               {"assessmentImage", {{"id", "img-ann"}}}});
    standin::putStoredObject(standin(), "kestrova-files", "photos/img-ann.jpg", "ann's picture");
  }
  void TearDown() override {
    MeasurementResultsCache::instance().clear();
    S3ImageCache::shared().clear();
    HolderTest::TearDown();
  }

  QCoro::Task<QList<brenk::ImageMeasurementResult>> loadAnnsResults() {
    return kestrova::loadMeasurementResults(kestrova::containerMeasurementClient(container()), QStringLiteral("img-ann"),
                                            false);
  }
  // Bucket and key must match the object stored in SetUp, or getBinary() finds no picture.
  static brenk::S3Object annsPicture() {
    brenk::S3Object object;
    object.id = QStringLiteral("s3-ann");
    object.bucket = QStringLiteral("kestrova-files");
    object.key = QStringLiteral("photos/img-ann.jpg");
    return object;
  }
  std::size_t resultReads() { return sent("GET", "/go-api/assessment-images/img-ann/image-measurement-results"); }
};

TEST_F(UserDataCachesTest, TheNextUserFindsNoneOfThePreviousUsersResultsOrPictures) {
  signIn(kAnn);
  ASSERT_EQ(run(loadAnnsResults()).size(), 1);
  brenk::S3Object picture = annsPicture();
  const QByteArray bytes = run(picture.getBinary());
  ASSERT_EQ(bytes, QByteArray("ann's picture"));
  S3ImageCache::shared().put(S3ImageCache::cacheKey(picture), bytes);  // as the picture view keeps it
  // Opened again in Ann's session, both come from memory.
  ASSERT_EQ(run(loadAnnsResults()).size(), 1);
  EXPECT_EQ(resultReads(), 1u);

  signOut();
  signIn(kBob);
  // Looked up before Bob loads anything, so the test sees the effect of the user change and not of
  // his own load.
  EXPECT_FALSE(MeasurementResultsCache::instance().get(QStringLiteral("img-ann")));
  EXPECT_FALSE(S3ImageCache::shared().get(S3ImageCache::cacheKey(annsPicture())));
  EXPECT_EQ(S3ImageCache::shared().size(), 0);
  // Bob's open of the photo asks the service, which refuses him.
  EXPECT_FALSE(failure(loadAnnsResults()).isEmpty());
  // The count going from 1 to 2 shows that Bob's failure came after a request to the service, not
  // from a local error before it.
  EXPECT_EQ(resultReads(), 2u);
}

TEST_F(UserDataCachesTest, AnAnswerForThePreviousUserArrivingAfterTheChangeIsNotKept) {
  signIn(kAnn);
  standin().injectFault(standin::FaultKind::HoldAnswer, "GET", "/go-api/assessment-images/img-ann/image-measurement-results");
  const auto late = testsupport::startTask(loadAnnsResults());
  // Without this wait the sign-out could come before the request was sent, and the reply would no
  // longer be a late one.
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));

  signOut();
  signIn(kBob);
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return late->done; }));
  ASSERT_TRUE(late->value);
  EXPECT_EQ(late->value->size(), 1);  // Ann's own open still ends with what she asked for
  // Kept under the photo's id, the late reply would give Bob Ann's results from memory.
  EXPECT_FALSE(MeasurementResultsCache::instance().get(QStringLiteral("img-ann")));
}

}  // namespace
