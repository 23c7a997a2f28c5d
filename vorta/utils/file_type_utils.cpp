/*
 * Sorts files into viewer kinds by two lookup tables, one keyed by MIME type and one by file
 * extension. detect asks the MIME table first and turns to the extension only when the type is
 * absent, empty or unlisted. Both tables are filled on first use and only read afterwards.
 */
#include "vorta/utils/file_type_utils.h"

#include <QHash>

namespace vorta {

namespace {

// The static is built once, and its initialization is thread-safe by the language. Keys must be
// lower case, because detect lower-cases the type before the lookup.
const QHash<QString, VortaFileType>& mimeTable() {
  static const QHash<QString, VortaFileType> table = [] {
    QHash<QString, VortaFileType> t;
    t.insert(QStringLiteral("application/pdf"), VortaFileType::pdf);
    for (const char* m : {"image/jpeg", "image/jpg", "image/png", "image/gif", "image/webp", "image/bmp", "image/tiff"})
      t.insert(QString::fromLatin1(m), VortaFileType::image);
    // The MP4 and WebM video types map to audio, in step with the "mp4" and "webm" entries of
    // extensionTable.
    for (const char* m : {"audio/mpeg", "audio/mp3", "audio/wav", "audio/x-wav", "audio/flac", "audio/ogg", "audio/mp4",
                          "audio/x-m4a", "audio/webm", "video/mp4", "video/webm"})
      t.insert(QString::fromLatin1(m), VortaFileType::audio);
    for (const char* m : {"text/markdown", "text/x-markdown", "text/plain"})
      t.insert(QString::fromLatin1(m), VortaFileType::markdown);
    for (const char* m : {"text/csv", "application/csv", "application/vnd.ms-excel",
                          "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"})
      t.insert(QString::fromLatin1(m), VortaFileType::spreadsheet);
    for (const char* m : {"application/msword", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"})
      t.insert(QString::fromLatin1(m), VortaFileType::document);
    return t;
  }();
  return table;
}

const QHash<QString, VortaFileType>& extensionTable() {
  static const QHash<QString, VortaFileType> table = [] {
    QHash<QString, VortaFileType> t;
    t.insert(QStringLiteral("pdf"), VortaFileType::pdf);
    for (const char* e : {"jpg", "jpeg", "png", "gif", "webp", "bmp", "tiff"}) t.insert(QString::fromLatin1(e), VortaFileType::image);
    for (const char* e : {"mp3", "wav", "flac", "ogg", "m4a", "mp4", "webm"}) t.insert(QString::fromLatin1(e), VortaFileType::audio);
    for (const char* e : {"md", "markdown", "txt"}) t.insert(QString::fromLatin1(e), VortaFileType::markdown);
    for (const char* e : {"csv", "xls", "xlsx"}) t.insert(QString::fromLatin1(e), VortaFileType::spreadsheet);
    for (const char* e : {"doc", "docx"}) t.insert(QString::fromLatin1(e), VortaFileType::document);
    return t;
  }();
  return table;
}

}  // namespace

VortaFileType VortaFileTypeUtils::detect(const std::optional<QString>& mimeType, const std::optional<QString>& fileName) {
  if (mimeType && !mimeType->isEmpty()) {
    // The match is on the whole text, so "text/plain; charset=utf-8" misses and the file name
    // decides.
    const auto hit = mimeTable().constFind(mimeType->toLower());
    if (hit != mimeTable().constEnd()) return *hit;
  }
  if (!fileName || fileName->isEmpty() || !fileName->contains(QLatin1Char('.'))) return VortaFileType::unsupported;
  const QString lower = fileName->toLower();
  // Only the text after the last dot counts: "Report.v2.PDF" gives "pdf", and a name ending in a
  // dot gives an empty extension, which the table lacks.
  const QString extension = lower.mid(lower.lastIndexOf(QLatin1Char('.')) + 1);
  return extensionTable().value(extension, VortaFileType::unsupported);
}

}  // namespace vorta
