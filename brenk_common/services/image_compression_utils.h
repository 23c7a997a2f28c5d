#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QSize>
#include <QString>

namespace brenk {

// The limits of one compression: the byte size above which an image is compressed (and that
// the shrinking aims below), the largest side of the result and the JPEG quality.
struct ImageCompressionConfig {
  qint64 maxBytes = 20971520;
  int maxDimension = 2048;
  int quality = 85;
};

// Re-encodes a photo as JPEG within a byte limit and a largest side on a background thread,
// and names an image's format from its first bytes. Never fails: when it cannot compress the
// caller gets the input back.
class ImageCompressionUtils {
 public:
  static QCoro::Task<QByteArray> compressImage(QByteArray bytes, ImageCompressionConfig config);
  // "png", "jpeg", "webp" or "gif".
  static QString detectImageFormat(const QByteArray& bytes);

  // The one pass of the worker (decode, scale, JPEG at quality 85), synchronous.
  static QByteArray compressImageSync(const QByteArray& bytes, const ImageCompressionConfig& config);
  // The size the worker scales a picture of `size` and `byteCount` bytes to.
  static QSize targetSize(QSize size, qint64 byteCount, const ImageCompressionConfig& config);
};

}  // namespace brenk
