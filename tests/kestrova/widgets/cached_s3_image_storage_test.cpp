#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "brenk_common/services/base_upload_service.h"
#include "kestrova/services/shared/s3_image_cache.h"
#include "kestrova/widgets/cached_s3_image_widget.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/brenk_common/services/storage_test_support.h"
#include "tests/support/run_sync.h"

namespace {

using kestrova::CachedS3ImageOptions;
using kestrova::CachedS3ImageWidget;
using testsupport::runSync;

QByteArray pngOf(const QColor& color) {
  QImage image(QSize(6, 4), QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The view with the program's own loader, against the stand-in's object storage.
class CachedS3ImageStorageTest : public testsupport::StorageTest {
 protected:
  void TearDown() override {
    // The image cache is shared by the whole process; clearing the bucket stops a picture from one
    // test serving another.
    kestrova::S3ImageCache::shared().clearForPath(QStringLiteral("kestrova-files"), QString());
    testsupport::StorageTest::TearDown();
  }
  testsupport::ScopedLogBuffer log_;
};

TEST_F(CachedS3ImageStorageTest, ShowsAStoredPictureAndTheErrorViewForAMissingOne) {
  const brenk::S3Object stored = runSync(brenk::BaseUploadService::uploadBytesToS3(pngOf(Qt::blue), "image/png"));
  // Drops the upload's own requests, so the GET counted below is the view's.
  standin().clearRequests();

  CachedS3ImageOptions options;
  options.image = stored;
  options.width = 60;
  options.height = 40;
  CachedS3ImageWidget view(options);
  // Either outcome ends the wait, so a failed load is reported with its text instead of as a
  // timeout.
  ASSERT_TRUE(testsupport::waitUntil([&] { return !view.picture().isNull() || view.errorText(); }))
      << "nothing shown";
  ASSERT_FALSE(view.errorText()) << view.errorText()->toStdString();
  EXPECT_EQ(view.shown(), CachedS3ImageWidget::Shown::picture);
  EXPECT_EQ(view.picture().pixelColor(1, 1), QColor(Qt::blue));
  EXPECT_EQ(count("GET", "/s3/"), 1u);

  brenk::S3Object missing = stored;
  missing.id = QStringLiteral("gone");
  missing.key = QStringLiteral("content/sha256/0000");
  options.image = missing;
  CachedS3ImageWidget broken(options);
  ASSERT_TRUE(testsupport::waitUntil([&] { return broken.errorText().has_value(); }));
  EXPECT_EQ(broken.shown(), CachedS3ImageWidget::Shown::error);
}

}  // namespace
