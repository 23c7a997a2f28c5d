/*
 * Builds JPEG bytes in memory, writes tags into them with Exiv2 and checks the text block that
 * ExifMetadataExtractor makes from them. The usual path is jpeg(), then withTags(), then
 * extractImageMetadata, which runSync drives to its end. Later tests call the static helpers
 * directly with hand-made tag maps, sizes and byte prefixes. The limits are static state of the
 * extractor, so the test that lowers them has to put them back.
 */
#include "brenk_common/services/exif_metadata_extractor.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "tests/support/run_sync.h"

namespace {

using brenk::ExifMetadataExtractor;
using brenk::ExifTagMap;
using testsupport::runSync;

// A plain image compresses to very little; with noisy set, the result is big enough to cross a
// size limit.
QByteArray jpeg(int width, int height, int quality = 90, bool noisy = false) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(90, 140, 200));
  if (noisy) {
    // Noise keeps a large JPEG large.
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < height; ++y) {
      // Format_RGB32 stores four bytes a pixel, so a scan line can be written as an array of QRgb.
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      // The top byte of an RGB32 pixel is expected to be 0xFF, so the random bits may fill just
      // the three colour bytes.
      for (int x = 0; x < width; ++x) line[x] = rng->generate() | 0xFF000000u;
    }
  }
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", quality);
  return out;
}

// Writes EXIF tags into JPEG bytes with the EXIF library itself.
QByteArray withTags(const QByteArray& bytes, const std::vector<std::pair<std::string, std::string>>& tags) {
  auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                         static_cast<long>(bytes.size()));
  // Loads the metadata already in the JPEG, so that writeMetadata puts it back beside the new
  // tags.
  image->readMetadata();
  Exiv2::ExifData& exif = image->exifData();
  // Assigning a string parses it by the tag's own type, so "28/10" is stored as a rational and not
  // as text.
  for (const auto& [key, value] : tags) exif[key] = value;
  image->writeMetadata();
  Exiv2::BasicIo& io = image->io();
  // Without going back to the start, the read would begin wherever the last operation left the
  // position.
  io.seek(0, Exiv2::BasicIo::beg);
  const auto data = io.read(static_cast<long>(io.size()));
  // Makes a deep copy, because the buffer that Exiv2 returned is freed when this function ends.
  return QByteArray(reinterpret_cast<const char*>(data.pData_), static_cast<int>(data.size_));
}

const std::vector<std::pair<std::string, std::string>> kCameraTags = {
    {"Exif.Image.Make", "Canon"},
    {"Exif.Image.Model", "EOS 5D"},
    {"Exif.Image.DateTime", "2024:03:05 10:11:12"},
    {"Exif.Photo.FNumber", "28/10"},
    {"Exif.Photo.FocalLength", "4200/1000"},
    {"Exif.Photo.ExposureTime", "1/60"},
};

// Covers the whole path from tagged bytes to text. The tag lines come out sorted by label, so
// DateTime precedes Make although kCameraTags starts with Make. The file size is that of the
// tagged bytes, not of the JPEG before tagging.
TEST(ExifMetadataExtractor, BlockOfAJpegWithKnownTags) {
  const QByteArray bytes = withTags(jpeg(64, 48), kCameraTags);
  const QString block = runSync(ExifMetadataExtractor::extractImageMetadata(bytes));
  EXPECT_EQ(block, QStringLiteral("Filename: uploaded_image.jpg\n"
                                  "File size: %1 bytes\n"
                                  "MIME type: image/jpeg\n"
                                  "Image size: 64x48\n"
                                  "Mode: RGB\n"
                                  "\n"
                                  "EXIF data:\n"
                                  "DateTime: 2024:03:05 10:11:12\n"
                                  "ExposureTime: 1/60\n"
                                  "FNumber: F2.8\n"
                                  "FocalLength: 4.2 mm\n"
                                  "Make: Canon\n"
                                  "Model: EOS 5D\n")
                       .arg(bytes.size()));
  const ExifTagMap tags = ExifMetadataExtractor::readExif(bytes);
  EXPECT_FALSE(ExifMetadataExtractor::hasMinimalExifData(tags));
  // Six tags were written and the score is a share of seven, so one of the tags it looks for is
  // absent here.
  EXPECT_NEAR(ExifMetadataExtractor::analyzeExifCompleteness(tags), 6 / 7.0, 1e-12);
}

// The two endings differ: no tags at all gives "Not available", while a photo with nothing but GPS
// tags keeps the heading with no lines under it, because GPS tags are left out of the block.
TEST(ExifMetadataExtractor, NoTagsAndOnlyGpsTags) {
  const QByteArray plain = jpeg(10, 10);
  EXPECT_TRUE(runSync(ExifMetadataExtractor::extractImageMetadata(plain)).endsWith("\nEXIF data: Not available\n"));
  // A latitude is three rationals for degrees, minutes and seconds, here 33, 52 and 0.
  const QByteArray gps = withTags(plain, {{"Exif.GPSInfo.GPSLatitudeRef", "S"}, {"Exif.GPSInfo.GPSLatitude", "33/1 52/1 0/1"}});
  EXPECT_TRUE(runSync(ExifMetadataExtractor::extractImageMetadata(gps)).endsWith("\nEXIF data:\n"));
}

// Unrecognised bytes are not treated as an error: the size reads 0x0, where errorBlock would write
// "Unknown" and add an error line.
TEST(ExifMetadataExtractor, UnknownBytesGiveTheBlockWithoutDecoding) {
  const QByteArray junk("this is not a picture at all");
  const QString block = runSync(ExifMetadataExtractor::extractImageMetadata(junk));
  EXPECT_TRUE(block.contains("MIME type: image/unknown\nImage size: 0x0\nMode: Unknown\n")) << block.toStdString();
}

// A large photo is reduced before decoding; its tags still come from the photo as taken.
TEST(ExifMetadataExtractor, ALargePhotoIsReducedAndKeepsItsTags) {
  // Starts from the current limits so that the other fields keep their values.
  auto limits = ExifMetadataExtractor::limits();
  limits.reduceAbove = 200000;  // a small stand-in for 5 MiB keeps the fixture small
  ExifMetadataExtractor::setLimits(limits);
  const QByteArray bytes = withTags(jpeg(1600, 1200, 95, true), kCameraTags);
  // Proves that the fixture crosses the threshold; a smaller one would never reach the reducing
  // step, and the size check below would fail for the wrong reason.
  ASSERT_GT(bytes.size(), limits.reduceAbove);
  const QString block = runSync(ExifMetadataExtractor::extractImageMetadata(bytes), std::chrono::seconds(60));
  // The limits outlive this test, so the defaults return before the checks, whatever those find.
  ExifMetadataExtractor::setLimits({});
  // The photo is fitted into 1280x720: the width allows a factor of 0.8 and the height 0.6, and
  // the smaller one gives 960x720.
  EXPECT_TRUE(block.contains("MIME type: image/jpeg\nImage size: 960x720\n")) << block.toStdString();
  // The size line no longer gives the byte count of the original photo, although the tags still
  // come from it.
  EXPECT_FALSE(block.contains(QStringLiteral("File size: %1 bytes").arg(bytes.size())));
  EXPECT_TRUE(block.contains("Make: Canon\n")) << block.toStdString();
}

// The smaller of the two factors wins, so the shape is kept. 4000x3000 allows 0.32 by width and
// 0.24 by height, which gives 960x720; for 1920x1080 both are two thirds.
TEST(ExifMetadataExtractor, ReducedSizes) {
  EXPECT_EQ(ExifMetadataExtractor::reducedSize(4000, 3000), QSize(960, 720));
  EXPECT_EQ(ExifMetadataExtractor::reducedSize(1920, 1080), QSize(1280, 720));
  // Here the width decides: 1000 * 1280 / 3000 is 426.67, which is rounded to 427 and not cut off.
  EXPECT_EQ(ExifMetadataExtractor::reducedSize(3000, 1000), QSize(1280, 427));
}

// Known tags lose their group prefix (FNumber, ISOSpeedRatings, Orientation), while others keep
// it, as "EXIF ExifVersion" does. GPS and Thumbnail tags are left out. A zero denominator is never
// divided, so 0/0 stays as text behind the F.
TEST(ExifMetadataExtractor, BlockRules) {
  ExifTagMap tags = {{"EXIF FNumber", "0/0"}, {"EXIF ISOSpeedRatings", "100"}, {"EXIF ExifVersion", "0230"},
                     {"Image XResolution", "72/1"}, {"GPS GPSLatitude", "1"}, {"Thumbnail Compression", "6"},
                     {"Image Orientation", "top, left"}};
  const QString block = ExifMetadataExtractor::metadataBlock(5, "image/png", 1, 2, "RGB16", tags);
  // Code-unit order: "EXIF ..." < "ExposureTime"-like labels < "FNumber" < "ISO..." < "Image ..." < "Orientation".
  EXPECT_TRUE(block.endsWith("EXIF data:\nEXIF ExifVersion: 0230\nFNumber: F0/0\nISOSpeedRatings: 100\n"
                             "Image XResolution: 72/1\nOrientation: top, left\n"))
      << block.toStdString();
  EXPECT_EQ(ExifMetadataExtractor::convertFraction("28/10"), "2.8");
  // Text that is not exactly one number over another comes back unchanged.
  EXPECT_EQ(ExifMetadataExtractor::convertFraction("1/2/3"), "1/2/3");
  EXPECT_EQ(ExifMetadataExtractor::convertFraction("abc"), "abc");
  EXPECT_EQ(ExifMetadataExtractor::errorBlock(7, "boom"),
            "Filename: uploaded_image.jpg\nFile size: 7 bytes\nMIME type: image/unknown\nImage size: Unknown\n"
            "Mode: Unknown\n\nEXIF data: Not available\nError: boom\n");
}

// The type comes from the leading bytes, and a prefix that is too short counts as unknown: two
// bytes are not enough for JPEG, nor six for PNG.
TEST(ExifMetadataExtractor, MimeDetection) {
  EXPECT_EQ(ExifMetadataExtractor::detectMimeType("\xFF\xD8"), "image/unknown");
  // The explicit length is needed because the literal contains zero bytes, at which the plain
  // constructor would stop.
  EXPECT_EQ(ExifMetadataExtractor::detectMimeType(QByteArray("\xFF\xD8\x00\x00", 4)), "image/jpeg");
  EXPECT_EQ(ExifMetadataExtractor::detectMimeType(QByteArray("\x89PNG\r\n\x1A\n", 8)), "image/png");
  EXPECT_EQ(ExifMetadataExtractor::detectMimeType(QByteArray("\x89PNG\r\n", 6)), "image/unknown");
  EXPECT_EQ(ExifMetadataExtractor::detectMimeType("GIF89a"), "image/gif");
  EXPECT_EQ(ExifMetadataExtractor::detectMimeType("RIFF....WEBP"), "image/unknown");
}

// An empty map scores 0.0 rather than failing. Two tags are still minimal, whether the second is
// Model or FNumber, and each of Make and Model adds one seventh to the score.
TEST(ExifMetadataExtractor, MinimalAndCompleteness) {
  EXPECT_TRUE(ExifMetadataExtractor::hasMinimalExifData({}));
  EXPECT_EQ(ExifMetadataExtractor::analyzeExifCompleteness({}), 0.0);
  const ExifTagMap makeModel = {{"Image Make", "a"}, {"Image Model", "b"}};
  EXPECT_TRUE(ExifMetadataExtractor::hasMinimalExifData(makeModel));
  EXPECT_NEAR(ExifMetadataExtractor::analyzeExifCompleteness(makeModel), 2 / 7.0, 1e-12);
  EXPECT_TRUE(ExifMetadataExtractor::hasMinimalExifData({{"Image Make", "a"}, {"EXIF FNumber", "1"}}));
}

// The mode tells the sample type and ignores alpha, so RGBA64 is RGB16 and the half and full float
// formats are RGBF16 and RGBF32. Grayscale8 also reports RGB, but one-bit Mono is Unknown.
TEST(ExifMetadataExtractor, SampleModes) {
  EXPECT_EQ(ExifMetadataExtractor::sampleMode(QImage(1, 1, QImage::Format_RGB32)), "RGB");
  EXPECT_EQ(ExifMetadataExtractor::sampleMode(QImage(1, 1, QImage::Format_Grayscale8)), "RGB");
  EXPECT_EQ(ExifMetadataExtractor::sampleMode(QImage(1, 1, QImage::Format_RGBA64)), "RGB16");
  EXPECT_EQ(ExifMetadataExtractor::sampleMode(QImage(1, 1, QImage::Format_RGBA16FPx4)), "RGBF16");
  EXPECT_EQ(ExifMetadataExtractor::sampleMode(QImage(1, 1, QImage::Format_RGBA32FPx4)), "RGBF32");
  EXPECT_EQ(ExifMetadataExtractor::sampleMode(QImage(1, 1, QImage::Format_Mono)), "Unknown");
}

}  // namespace
