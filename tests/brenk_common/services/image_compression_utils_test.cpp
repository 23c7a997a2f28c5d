/*
 * Checks the size arithmetic, the re-encoding and the format sniffing of image compression on
 * small inputs made in memory. The tests steer the path through `maxBytes`: a limit at the input's
 * own length takes the pass-through, and a limit below it forces a decode. Bytes that cannot be
 * decoded must still come back to the caller, with a log record as the only sign.
 */
#include "brenk_common/services/image_compression_utils.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/run_sync.h"

namespace {

using brenk::ImageCompressionConfig;
using brenk::ImageCompressionUtils;
using testsupport::runSync;

QByteArray png(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray out;
  // The buffer writes straight into `out` and has no file name, so save() must be told the format.
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

TEST(ImageCompressionUtils, TargetSizesOfTheProgramsConfiguration) {
  const ImageCompressionConfig config;  // 20 MiB, 2048, 85
  // With no side above 2048 the byte count decides: 2000x1500 shrinks by about 0.73 a side, more
  // than the plain area ratio sqrt(20/30) = 0.82. Where a side is above 2048, the longer one is
  // fitted to it and the ratio kept: 4000x3000 becomes 2048x1536.
  const qint64 thirtyMiB = 31457280;
  EXPECT_EQ(ImageCompressionUtils::targetSize({2000, 1500}, thirtyMiB, config), QSize(1461, 1095));
  EXPECT_EQ(ImageCompressionUtils::targetSize({4000, 3000}, thirtyMiB, config), QSize(2048, 1536));
  EXPECT_EQ(ImageCompressionUtils::targetSize({3000, 3000}, thirtyMiB, config), QSize(2048, 2048));
  EXPECT_EQ(ImageCompressionUtils::targetSize({1500, 3000}, thirtyMiB, config), QSize(1024, 2048));
  EXPECT_EQ(ImageCompressionUtils::targetSize({2000, 1500}, 1000, config), QSize(2000, 1500));
}

TEST(ImageCompressionUtils, SmallImagesComeBackUnchanged) {
  const QByteArray bytes = png(30, 20);
  ImageCompressionConfig config;
  // The limit is inclusive: an image of exactly `maxBytes` is not re-encoded.
  config.maxBytes = bytes.size();
  EXPECT_EQ(runSync(ImageCompressionUtils::compressImage(bytes, config)), bytes);
}

TEST(ImageCompressionUtils, LargeImagesAreReEncodedAsJpegWithinTheLargestSide) {
  const QByteArray bytes = png(300, 200);
  ImageCompressionConfig config;
  // Ten bytes start the work but do not bound the result. The side limit alone sets the size:
  // 300x200 is halved to 150x100.
  config.maxBytes = 10;
  config.maxDimension = 150;
  const QByteArray out = runSync(ImageCompressionUtils::compressImage(bytes, config));
  EXPECT_EQ(ImageCompressionUtils::detectImageFormat(out), "jpeg");
  EXPECT_EQ(QImage::fromData(out).size(), QSize(150, 100));
}

TEST(ImageCompressionUtils, UndecodableBytesComeBackWithAWarning) {
  testsupport::ScopedLogBuffer buffer;
  const QByteArray junk(64, 'z');
  ImageCompressionConfig config;
  config.maxBytes = 8;
  EXPECT_EQ(runSync(ImageCompressionUtils::compressImage(junk, config)), junk);
  // Guards the back() below, which needs at least one record.
  ASSERT_TRUE(testsupport::waitUntil([&] { return !buffer->bufferedRecords().empty(); }));
  EXPECT_EQ(buffer->bufferedRecords().back().at("message"), "Image decoding failed, using original");
}

TEST(ImageCompressionUtils, FormatDetection) {
  // One byte short of the PNG signature is no PNG, and "jpeg" is the answer for whatever is not
  // recognised.
  EXPECT_EQ(ImageCompressionUtils::detectImageFormat(QByteArray("\x89PNG\r\n\x1A", 7)), "jpeg");
  EXPECT_EQ(ImageCompressionUtils::detectImageFormat(QByteArray("\x89PNG\r\n\x1A\n", 8)), "png");
  EXPECT_EQ(ImageCompressionUtils::detectImageFormat("RIFFabcdWEBP"), "webp");
  EXPECT_EQ(ImageCompressionUtils::detectImageFormat("RIFFabcdWEB"), "jpeg");
  EXPECT_EQ(ImageCompressionUtils::detectImageFormat("GIF89a.."), "gif");
  EXPECT_EQ(ImageCompressionUtils::detectImageFormat(QByteArray("\xFF\xD8\xFF\xE0....", 8)), "jpeg");
}

}  // namespace
