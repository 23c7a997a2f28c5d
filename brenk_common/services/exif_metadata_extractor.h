#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QMap>
#include <QString>
#include <chrono>
#include <optional>

namespace brenk {

// EXIF tags by name: a group word and the tag name ("Image Make", "EXIF FNumber", "GPS
// GPSLatitude", "Thumbnail ...") with each tag's printable text. Empty: no EXIF data.
using ExifTagMap = QMap<QString, QString>;

// The plain-text metadata block of an uploaded photo (file size, MIME type, pixel size,
// sample mode, selected EXIF tags) and how complete its EXIF data is. Large photos are reduced
// and decoded on background threads with short pauses between heavy steps; every public
// operation answers a usable value, never a failure.
class ExifMetadataExtractor {
 public:
  struct Limits {
    qint64 reduceAbove = 5242880;        // bytes: reduce first
    qint64 decodeOnWorkerAbove = 1048576;  // bytes: decode on a worker, pause before EXIF
    qint64 exifInFallbackUpTo = 20971520;  // bytes: EXIF read in the fallback block
    std::chrono::milliseconds decodeTimeout{30000};
  };

  static QCoro::Task<QString> extractImageMetadata(QByteArray bytes);
  static QCoro::Task<ExifTagMap> readExifFromBytesAsync(QByteArray bytes);
  // The tag map read synchronously (empty without EXIF); a damaged file throws the metadata
  // library's failure, which readExifFromBytesAsync logs and turns into an empty map.
  static ExifTagMap readExif(const QByteArray& bytes);
  static bool hasMinimalExifData(const ExifTagMap& tags);
  static double analyzeExifCompleteness(const ExifTagMap& tags);

  // Pieces of the block, for callers that show them.
  static QString detectMimeType(const QByteArray& bytes);
  static QString sampleMode(const QImage& image);
  // "28/10" → "2.8"; any other text unchanged.
  static QString convertFraction(const QString& text);
  static QString metadataBlock(qint64 byteCount, const QString& mimeType, int width, int height,
                               const QString& mode, const ExifTagMap& tags);
  static QString errorBlock(qint64 byteCount, const QString& error);

  // The reduction of a large photo: at most 1,280 × 720 (aspect kept), JPEG at quality 85;
  // the input unchanged when it is small enough or cannot be reduced.
  static QCoro::Task<QByteArray> optimizeImageSize(QByteArray bytes);
  // The target size of the reduction for a picture of that size.
  static QSize reducedSize(int width, int height);

  static void setLimits(Limits limits);
  static Limits limits();
};

}  // namespace brenk
