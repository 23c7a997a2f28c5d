/*
 * Shrinks large images to JPEG and recognises image formats by their leading bytes. The
 * asynchronous entry returns small inputs at once and hands larger ones to a thread-pool worker,
 * which decodes, asks targetSize() for the new dimensions, scales and encodes. The synchronous
 * entry runs the same pass on the calling thread, whatever the byte size. Both give the input back
 * when decoding fails.
 */
#include "brenk_common/services/image_compression_utils.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImage>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"

namespace brenk {

namespace {

int roundHalfAwayImageCompressionUtils(double value) { return static_cast<int>(std::llround(value)); }

// The quality of every re-encode: the value of the program's one configuration.
constexpr int kJpegQuality = 85;

}  // namespace

QSize ImageCompressionUtils::targetSize(QSize size, qint64 byteCount, const ImageCompressionConfig& config) {
  const int w = size.width(), h = size.height();
  if (w <= config.maxDimension && h <= config.maxDimension) {
    if (byteCount <= config.maxBytes) return size;
    // Byte size is taken to grow with pixel area, hence the square root for each side, and 0.8
    // aims at four fifths of the limit. With maxBytes 20971520 and 41943040 input bytes, s is
    // sqrt(0.5 * 0.8), about 0.632, so 2000x1000 becomes 1265x632.
    const double s = std::sqrt(static_cast<double>(config.maxBytes) / static_cast<double>(byteCount) * 0.8);
    return QSize(roundHalfAwayImageCompressionUtils(w * s), roundHalfAwayImageCompressionUtils(h * s));
  }
  // The longer side becomes maxDimension and the other keeps the ratio, whatever the byte count:
  // with 2048, 4000x3000 gives 2048x1536. A square takes the second return.
  if (h < w)
    return QSize(config.maxDimension,
                 roundHalfAwayImageCompressionUtils(static_cast<double>(h) * config.maxDimension / w));
  return QSize(roundHalfAwayImageCompressionUtils(static_cast<double>(w) * config.maxDimension / h),
               config.maxDimension);
}

namespace {

// The worker's pass; none when the bytes do not decode (the caller logs on its own thread).
std::optional<QByteArray> compressOnWorker(const QByteArray& bytes, const ImageCompressionConfig& config) {
  QImage image = QImage::fromData(bytes);
  if (image.isNull()) return std::nullopt;
  const QSize target = ImageCompressionUtils::targetSize(image.size(), bytes.size(), config);
  if (target != image.size()) {
    // A very narrow picture can round to 0 on its short side (10000x1 gives 2048x0). Scaling to an
    // empty size yields a null image, so each side is held to at least 1.
    image = image.scaled(target.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  // Unlike a decoding failure this throws: compressImageSync() lets the error through, while
  // compressImage() logs it and returns the original bytes.
  if (!image.save(&buffer, "JPG", kJpegQuality)) throw Error(QStringLiteral("JPEG encoding failed"));
  return out;
}

}  // namespace

QByteArray ImageCompressionUtils::compressImageSync(const QByteArray& bytes, const ImageCompressionConfig& config) {
  std::optional<QByteArray> out = compressOnWorker(bytes, config);
  if (!out) {
    logWarning(QStringLiteral("Image decoding failed, using original"));
    return bytes;
  }
  return *out;
}

QCoro::Task<QByteArray> ImageCompressionUtils::compressImage(QByteArray bytes, ImageCompressionConfig config) {
  // Only the byte size decides here, so an input within maxBytes keeps its format and dimensions.
  if (bytes.size() <= config.maxBytes) co_return QByteArray(bytes);
  try {
    // The future is named: a lambda temporary inside a co_await expression is destroyed twice by
    // this compiler.
    QFuture<std::optional<QByteArray>> work =
        QtConcurrent::run([bytes, config] { return compressOnWorker(bytes, config); });
    const std::optional<QByteArray> out = co_await work;
    if (out) {
      QByteArray compressed = *out;
      co_return compressed;
    }
    logWarning(QStringLiteral("Image decoding failed, using original"));
  } catch (...) {
    logWarning(QStringLiteral("Image compression failed: ") + errorText(std::current_exception()) +
               QStringLiteral(", using original"));
  }
  co_return QByteArray(bytes);
}

QString ImageCompressionUtils::detectImageFormat(const QByteArray& bytes) {
  // The cast matters where char is signed: 0x89 would otherwise read as a negative number and
  // never match.
  const auto at = [&](int i) { return static_cast<unsigned char>(bytes.at(i)); };
  if (bytes.size() < 8) return QStringLiteral("jpeg");
  if (at(0) == 0x89 && at(1) == 0x50 && at(2) == 0x4E && at(3) == 0x47) return QStringLiteral("png");
  if (at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF) return QStringLiteral("jpeg");
  if (bytes.size() >= 12 && bytes.mid(0, 4) == "RIFF" && bytes.mid(8, 4) == "WEBP") return QStringLiteral("webp");
  if (bytes.mid(0, 3) == "GIF") return QStringLiteral("gif");
  return QStringLiteral("jpeg");
}

}  // namespace brenk
