/*
 * Formats byte counts for display and sorts files into the types the program distinguishes. File
 * types come from two lookup tables, one by extension and one by MIME type, and whatever a table
 * lacks becomes unsupported. detect ties them together: it tries the MIME type, then the storage
 * key, then the file name, and moves on whenever a step yields unsupported. The tables are built
 * on first use and only read afterwards.
 */
#include "kestrova/services/utils/app_utils.h"

#include <QHash>
#include <QStringList>

namespace kestrova {

std::optional<QString> formatFileSize(std::optional<qint64> bytes) {
  if (!bytes) return std::nullopt;
  static const char* units[] = {"B", "KB", "MB", "GB"};
  double value = static_cast<double>(*bytes);
  int unit = 0;
  // Stops at GB, the last unit, so larger sizes just grow in number: 1536 bytes give "1.5 KB" and
  // 2048 GB stay "2048.0 GB". A negative count never enters the loop and is shown in B.
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString toString(SupportedFileType type) {
  // Indexed by the enumerator's value, so the names must keep the order of SupportedFileType, and
  // a new type needs its name at the same position.
  static const char* names[] = {"pdf", "xlsx", "xls", "csv", "docx", "doc", "image", "audio", "markdown", "msg",
                                "unsupported"};
  return QStringLiteral("SupportedFileType.") + QLatin1String(names[static_cast<int>(type)]);
}

// Expects the extension without its dot; ".pdf" is not in the table. Case does not matter.
SupportedFileType FileTypeUtils::fromExtension(const QString& extension) {
  using T = SupportedFileType;
  static const QHash<QString, T> table = [] {
    QHash<QString, T> t{{"pdf", T::pdf}, {"xlsx", T::xlsx}, {"xls", T::xls}, {"csv", T::csv}, {"docx", T::docx},
                        {"doc", T::doc}, {"md", T::markdown}, {"markdown", T::markdown}, {"msg", T::msg}};
    for (const char* e : {"jpg", "jpeg", "png", "gif", "webp", "bmp", "tiff"}) t.insert(QString::fromLatin1(e), T::image);
    // The containers mp4 and webm count as audio here, and the MIME table treats "video/mp4" and
    // "video/webm" the same way, so both routes agree.
    for (const char* e : {"mp3", "wav", "flac", "ogg", "m4a", "amr", "mp4", "webm"}) {
      t.insert(QString::fromLatin1(e), T::audio);
    }
    return t;
  }();
  return table.value(extension.toLower(), T::unsupported);
}

SupportedFileType FileTypeUtils::fromMimeType(const QString& mimeType) {
  using T = SupportedFileType;
  if (mimeType.isEmpty()) return T::unsupported;
  static const QHash<QString, T> table = [] {
    QHash<QString, T> t{
        {"application/pdf", T::pdf},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", T::xlsx},
        {"application/vnd.ms-excel", T::xls},
        {"text/csv", T::csv},
        {"application/csv", T::csv},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", T::docx},
        {"application/msword", T::doc},
        {"text/markdown", T::markdown},
        {"text/x-markdown", T::markdown},
        {"application/vnd.ms-outlook", T::msg},
    };
    for (const char* m : {"image/jpeg", "image/jpg", "image/png", "image/gif", "image/webp", "image/bmp", "image/tiff"}) {
      t.insert(QString::fromLatin1(m), T::image);
    }
    for (const char* m : {"audio/mpeg", "audio/mp3", "audio/wav", "audio/x-wav", "audio/flac", "audio/ogg", "audio/mp4",
                          "audio/x-m4a", "audio/amr", "audio/webm", "video/mp4", "video/webm"}) {
      t.insert(QString::fromLatin1(m), T::audio);
    }
    return t;
  }();
  return table.value(mimeType.toLower(), T::unsupported);
}

// Only the last dot counts: "scan.v2.PDF" gives pdf, and a bare "pdf" does too. A key ending in a
// dot leaves an empty extension, which is unsupported.
SupportedFileType FileTypeUtils::fromS3Key(const std::optional<QString>& key) {
  if (!key || key->isEmpty()) return SupportedFileType::unsupported;
  const qsizetype dot = key->lastIndexOf(QLatin1Char('.'));
  return fromExtension(dot < 0 ? *key : key->mid(dot + 1));
}

SupportedFileType FileTypeUtils::detect(const std::optional<QString>& fileName, const std::optional<QString>& mimeType,
                                        const std::optional<QString>& s3Key) {
  if (mimeType && !mimeType->isEmpty()) {
    const SupportedFileType byMime = fromMimeType(*mimeType);
    // An unknown type such as "application/octet-stream" does not settle the matter; the key and
    // the name still get their turn.
    if (byMime != SupportedFileType::unsupported) return byMime;
  }
  const SupportedFileType byKey = fromS3Key(s3Key);
  if (byKey != SupportedFileType::unsupported) return byKey;
  // A file name follows the same last-dot rule as a key, so the same method serves both.
  return fromS3Key(fileName);
}

}  // namespace kestrova
