/*
 * Turns uploaded image bytes into a text block by way of extractImageMetadata: large input is
 * first shrunk by optimizeImageSize, then decoded for its dimensions and sample mode, while the
 * tags are read from the untouched bytes and metadataBlock lays out the lines. When no decode
 * succeeds, blockWithoutDecoding builds the block from the bytes alone, and an exception ends in
 * errorBlock. Decoding above a size limit, scaling and encoding run on QtConcurrent workers under
 * a time limit, awaited through awaitWithin; the EXIF reading stays on the calling thread.
 * Thresholds and the time limit come from one process-wide Limits value.
 */
#include "brenk_common/services/exif_metadata_extractor.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"

namespace brenk {

namespace {

using namespace std::chrono_literals;

// One value shared by setLimits and the running coroutines, which read it again at each step, so a
// change also reaches an extraction already under way.
ExifMetadataExtractor::Limits& limitsSlot() {
  static ExifMetadataExtractor::Limits limits;
  return limits;
}

// Three names here and four in kCamera make the seven that analyzeExifCompleteness divides by. The
// spelling must match the keys built in readExif.
const char* const kBasic[] = {"Image Make", "Image Model", "Image DateTime"};
const char* const kCamera[] = {"EXIF ExposureTime", "EXIF FNumber", "EXIF ISOSpeedRatings", "EXIF FocalLength"};

// Group words of the tag map by the EXIF reader's IFD group.
QString groupWord(const std::string& group) {
  if (group == "Image") return QStringLiteral("Image");
  if (group == "Photo") return QStringLiteral("EXIF");
  if (group == "GPSInfo") return QStringLiteral("GPS");
  if (group == "Thumbnail") return QStringLiteral("Thumbnail");
  if (group == "Iop") return QStringLiteral("Interoperability");
  // Any other group shares this word, so equal tag names from two such groups end up under one key
  // and the one read last stays.
  return QStringLiteral("MakerNote");
}

// Offsets of the sub-directories: structure, not data.
bool isPointerTag(const std::string& tag) {
  return tag == "ExifTag" || tag == "GPSTag" || tag == "InteroperabilityTag";
}

std::optional<QImage> decodeBytes(const QByteArray& bytes) {
  QImage image = QImage::fromData(bytes);
  if (image.isNull()) return std::nullopt;
  return image;
}

QByteArray encodeJpeg(const QImage& image, int quality) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "JPG", quality)) return {};
  return out;
}

// Awaits a background result within `timeout`; none when it did not arrive in time.
template <typename T>
QCoro::Task<std::optional<T>> awaitWithin(QFuture<T> future, std::chrono::milliseconds timeout) {
  // The timer emits the watcher's own finished signal, so the single co_await below wakes for
  // either the result or the timeout. The job isn't cancelled at the timeout: it runs on and its
  // result is dropped, which is why the jobs capture their data by value.
  QFutureWatcher<T> watcher;
  QTimer timer;
  timer.setSingleShot(true);
  bool timedOut = false;
  QObject::connect(&timer, &QTimer::timeout, &watcher, [&] {
    timedOut = true;
    emit watcher.finished();
  });
  watcher.setFuture(future);
  timer.start(timeout);
  // The watcher delivers finished through the event loop, so a job ending between this check and
  // the suspension still wakes the coroutine; one that is already done skips the wait.
  if (!future.isFinished()) co_await qCoro(&watcher, &QFutureWatcherBase::finished);
  // A result that came in just as the timer fired is still used. result() throws here what the job
  // threw.
  if (timedOut && !future.isFinished()) co_return std::nullopt;
  std::optional<T> result = future.result();
  co_return result;
}

QCoro::Task<std::optional<QImage>> decodeOnWorker(QByteArray bytes) {
  QFuture<std::optional<QImage>> future = QtConcurrent::run([bytes] { return decodeBytes(bytes); });
  QCoro::Task<std::optional<std::optional<QImage>>> waiting = awaitWithin(future, limitsSlot().decodeTimeout);
  // The outer optional is empty on a timeout, the inner one when the bytes are not a readable
  // image; both become a plain none.
  const std::optional<std::optional<QImage>> decoded = co_await std::move(waiting);
  if (!decoded) co_return std::nullopt;
  std::optional<QImage> image = *decoded;
  co_return image;
}

// The slow decode on the UI thread, after letting frames draw.
QCoro::Task<std::optional<QImage>> decodeInPlace(QByteArray bytes) {
  // Used after the worker gave no image. The pauses add up to about 80 ms, then the decode blocks
  // this thread with no time limit.
  co_await QCoro::sleepFor(50ms);
  for (int i = 0; i < 3; ++i) co_await QCoro::sleepFor(0ms);
  co_await QCoro::sleepFor(30ms);
  try {
    std::optional<QImage> image = decodeBytes(bytes);
    co_return image;
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<QString> blockWithoutDecoding(QByteArray bytes) {
  try {
    ExifTagMap tags;
    if (bytes.size() <= limitsSlot().exifInFallbackUpTo) tags = co_await ExifMetadataExtractor::readExifFromBytesAsync(bytes);
    co_return ExifMetadataExtractor::metadataBlock(bytes.size(), ExifMetadataExtractor::detectMimeType(bytes), 0, 0,
                                                   QStringLiteral("Unknown"), tags);
  } catch (...) {
    co_return ExifMetadataExtractor::errorBlock(bytes.size(),
                                                QStringLiteral("Web performance mode - limited metadata extraction"));
  }
}

qint64 roundHalfAway(double value) { return static_cast<qint64>(std::llround(value)); }

}  // namespace

void ExifMetadataExtractor::setLimits(Limits limits) { limitsSlot() = limits; }

ExifMetadataExtractor::Limits ExifMetadataExtractor::limits() { return limitsSlot(); }

ExifTagMap ExifMetadataExtractor::readExif(const QByteArray& bytes) {
  ExifTagMap tags;
  if (bytes.isEmpty()) return tags;
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                         static_cast<long>(bytes.size()));
  if (!image.get()) return tags;
  image->readMetadata();
  const Exiv2::ExifData& exif = image->exifData();
  for (const Exiv2::Exifdatum& datum : exif) {
    const std::string tag = datum.tagName();
    if (isPointerTag(tag)) continue;
    const auto type = datum.typeId();
    // Rationals keep their raw form, "28/10", which convertFraction can divide; print would give
    // text made for people, such as "F2.8".
    const bool rational = type == Exiv2::unsignedRational || type == Exiv2::signedRational;
    const std::string text = rational ? datum.toString() : datum.print(&exif);
    tags.insert(groupWord(datum.groupName()) + QLatin1Char(' ') + QString::fromStdString(tag),
                QString::fromStdString(text).trimmed());
  }
  return tags;
}

QCoro::Task<ExifTagMap> ExifMetadataExtractor::readExifFromBytesAsync(QByteArray bytes) {
  if (bytes.size() > limitsSlot().decodeOnWorkerAbove) co_await QCoro::sleepFor(10ms);
  // The read below runs on this thread, so even small input first gives the event loop a turn.
  co_await QCoro::sleepFor(0ms);
  try {
    ExifTagMap tags = readExif(bytes);
    co_return tags;
  } catch (const std::exception& e) {
    logWarning(QStringLiteral("⚠️ EXIF reading failed: ") + QString::fromUtf8(e.what()));
  } catch (...) {
    logWarning(QStringLiteral("⚠️ EXIF reading failed: unknown failure"));
  }
  co_return ExifTagMap{};
}

// True means the data is poor: fewer than two of the three basic tags, or no camera tag at all.
// Make, Model and FNumber give false; Make with all four camera tags still gives true.
bool ExifMetadataExtractor::hasMinimalExifData(const ExifTagMap& tags) {
  if (tags.isEmpty()) return true;
  int basic = 0;
  for (const char* name : kBasic) basic += tags.contains(QString::fromLatin1(name)) ? 1 : 0;
  if (basic < 2) return true;
  for (const char* name : kCamera) {
    if (tags.contains(QString::fromLatin1(name))) return false;
  }
  return true;
}

double ExifMetadataExtractor::analyzeExifCompleteness(const ExifTagMap& tags) {
  if (tags.isEmpty()) return 0.0;
  int present = 0;
  for (const char* name : kBasic) present += tags.contains(QString::fromLatin1(name)) ? 1 : 0;
  for (const char* name : kCamera) present += tags.contains(QString::fromLatin1(name)) ? 1 : 0;
  return present / 7.0;
}

QString ExifMetadataExtractor::detectMimeType(const QByteArray& bytes) {
  const auto at = [&](int i) { return static_cast<unsigned char>(bytes.at(i)); };
  if (bytes.size() < 4) return QStringLiteral("image/unknown");
  if (at(0) == 0xFF && at(1) == 0xD8) return QStringLiteral("image/jpeg");
  if (bytes.size() >= 8 && at(0) == 0x89 && at(1) == 0x50 && at(2) == 0x4E && at(3) == 0x47) {
    return QStringLiteral("image/png");
  }
  if (bytes.size() >= 6 && at(0) == 0x47 && at(1) == 0x49 && at(2) == 0x46) return QStringLiteral("image/gif");
  return QStringLiteral("image/unknown");
}

QString ExifMetadataExtractor::sampleMode(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Invalid:
      return QStringLiteral("Unknown");
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_Grayscale16:
      return QStringLiteral("RGB16");
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
      return QStringLiteral("RGBF16");
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
      return QStringLiteral("RGBF32");
    default:
      return QStringLiteral("RGB");
  }
}

// Only two numeric parts with a non-zero divisor are converted; "1/0" and "1/2/3" come back as
// they were. One decimal is coarse, as "1/60" would give "0.0"; metadataBlock sends only FNumber
// and FocalLength through here.
QString ExifMetadataExtractor::convertFraction(const QString& text) {
  if (!text.contains(QLatin1Char('/'))) return text;
  const QStringList parts = text.split(QLatin1Char('/'));
  if (parts.size() != 2) return text;
  bool okA = false, okB = false;
  const double a = parts[0].toDouble(&okA);
  const double b = parts[1].toDouble(&okB);
  if (!okA || !okB || b == 0) return text;
  return QString::number(a / b, 'f', 1);
}

QString ExifMetadataExtractor::metadataBlock(qint64 byteCount, const QString& mimeType, int width, int height,
                                             const QString& mode, const ExifTagMap& tags) {
  QString out;
  out += QStringLiteral("Filename: uploaded_image.jpg\n");
  out += QStringLiteral("File size: %1 bytes\n").arg(byteCount);
  out += QStringLiteral("MIME type: %1\n").arg(mimeType);
  out += QStringLiteral("Image size: %1x%2\n").arg(width).arg(height);
  out += QStringLiteral("Mode: %1\n").arg(mode);
  out += QLatin1Char('\n');
  if (tags.isEmpty()) {
    out += QStringLiteral("EXIF data: Not available\n");
    return out;
  }
  out += QStringLiteral("EXIF data:\n");
  static const QMap<QString, QString> labels = {
      {"Image Make", "Make"},
      {"Image Model", "Model"},
      {"Image DateTime", "DateTime"},
      {"Image Software", "Software"},
      {"Image Copyright", "Copyright"},
      {"Image Orientation", "Orientation"},
      {"EXIF ExposureTime", "ExposureTime"},
      {"EXIF FNumber", "FNumber"},
      {"EXIF ISOSpeedRatings", "ISOSpeedRatings"},
      {"EXIF FocalLength", "FocalLength"},
      {"EXIF WhiteBalance", "WhiteBalance"},
      {"EXIF Flash", "Flash"},
  };
  QList<QPair<QString, QString>> lines;
  // A tag with a label loses its group word, other EXIF and Image tags keep their full name, and
  // GPS, Thumbnail, Interoperability and MakerNote tags are skipped. FNumber "28/10" gives
  // "FNumber: F2.8" and FocalLength "50/1" gives "FocalLength: 50.0 mm".
  for (auto it = tags.begin(); it != tags.end(); ++it) {
    const QString& name = it.key();
    QString value = it.value();
    QString label;
    if (labels.contains(name)) {
      label = labels.value(name);
      if (name == QLatin1String("EXIF FNumber")) value = QStringLiteral("F") + convertFraction(value);
      if (name == QLatin1String("EXIF FocalLength")) value = convertFraction(value) + QStringLiteral(" mm");
    } else if (name.startsWith(QLatin1String("EXIF")) || name.startsWith(QLatin1String("Image"))) {
      label = name;
    } else {
      continue;
    }
    lines.append({label, value});
  }
  // QString's operator< compares UTF-16 code units.
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [label, value] : lines) out += label + QStringLiteral(": ") + value + QLatin1Char('\n');
  return out;
}

QString ExifMetadataExtractor::errorBlock(qint64 byteCount, const QString& error) {
  // The error text is filled in last, so a "%1" inside it is left alone.
  return QStringLiteral("Filename: uploaded_image.jpg\nFile size: %1 bytes\nMIME type: image/unknown\n"
                        "Image size: Unknown\nMode: Unknown\n\nEXIF data: Not available\nError: %2\n")
      .arg(byteCount)
      .arg(error);
}

QSize ExifMetadataExtractor::reducedSize(int width, int height) {
  // 3000 × 1000 has ratio 3, wider than 16:9, and gives 1280 × 427; 4000 × 3000 gives 960 × 720. A
  // smaller picture would be enlarged, so optimizeImageSize checks the size before calling this.
  const double ratio = static_cast<double>(width) / height;
  if (ratio > 16.0 / 9.0) return QSize(1280, static_cast<int>(roundHalfAway(1280 / ratio)));
  return QSize(static_cast<int>(roundHalfAway(720 * ratio)), 720);
}

QCoro::Task<QByteArray> ExifMetadataExtractor::optimizeImageSize(QByteArray bytes) {
  try {
    co_await QCoro::sleepFor(50ms);
    std::optional<QImage> image = co_await decodeOnWorker(bytes);
    if (!image) co_return QByteArray(bytes);
    co_await QCoro::sleepFor(30ms);
    if (image->width() <= 1280 && image->height() <= 720) co_return QByteArray(bytes);
    co_await QCoro::sleepFor(20ms);
    const QSize target = reducedSize(image->width(), image->height());
    co_await QCoro::sleepFor(30ms);
    const QImage source = *image;
    // Captured by value, so the worker keeps its pixels even when the time limit lets this
    // coroutine finish first. The aspect ratio can be ignored because the target already holds it.
    QFuture<QImage> scaling =
        QtConcurrent::run([source, target] { return source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); });
    // The limit applies to the decode, scaling and encoding steps separately, so three slow steps
    // can take nearly three times as long.
    QCoro::Task<std::optional<QImage>> scaled = awaitWithin(scaling, limitsSlot().decodeTimeout);
    const std::optional<QImage> resized = co_await std::move(scaled);
    if (!resized || resized->isNull()) co_return QByteArray(bytes);
    co_await QCoro::sleepFor(20ms);
    const QImage small = *resized;
    QFuture<QByteArray> encoding = QtConcurrent::run([small] { return encodeJpeg(small, 85); });
    QCoro::Task<std::optional<QByteArray>> encoded = awaitWithin(encoding, limitsSlot().decodeTimeout);
    const std::optional<QByteArray> jpeg = co_await std::move(encoded);
    if (!jpeg || jpeg->isEmpty()) co_return QByteArray(bytes);
    QByteArray out = *jpeg;
    co_return out;
  } catch (...) {
    logWarning(QStringLiteral("⚠️ Image optimization failed: ") + errorText(std::current_exception()));
  }
  co_return QByteArray(bytes);
}

QCoro::Task<QString> ExifMetadataExtractor::extractImageMetadata(QByteArray bytes) {
  const qint64 originalSize = bytes.size();
  try {
    // The tags come from the photo as it was taken: re-encoding drops them.
    const QByteArray original = bytes;
    // Size, type, dimensions and mode in the block describe this working copy, so for a reduced
    // photo they are those of the new JPEG.
    QByteArray work = bytes;
    if (work.size() > limitsSlot().reduceAbove) work = co_await optimizeImageSize(work);
    std::optional<QImage> image;
    if (work.size() <= limitsSlot().decodeOnWorkerAbove) {
      co_await QCoro::sleepFor(10ms);
      image = decodeBytes(work);
    } else {
      image = co_await decodeOnWorker(work);
      // None from the worker can mean a timeout as well as unreadable bytes, so a second try in
      // place can still succeed.
      if (!image) image = co_await decodeInPlace(work);
    }
    if (!image) {
      QString block = co_await blockWithoutDecoding(work);
      co_return block;
    }
    const ExifTagMap tags = co_await readExifFromBytesAsync(original);
    co_return metadataBlock(work.size(), detectMimeType(work), image->width(), image->height(), sampleMode(*image),
                            tags);
  } catch (...) {
    co_return errorBlock(originalSize, errorText(std::current_exception()));
  }
}

}  // namespace brenk
