/*
 * Moves file bytes to and from S3 storage and keeps the matching stored-object records. An upload
 * reads the bytes, hashes them, derives the key from the digest and writes the object; the
 * record-making uploads then create or update a record through S3Object. Equal bytes get equal
 * keys, so repeating an upload rewrites the same content under the same key. The remaining helpers
 * build names, map extensions to content types, pick files and sign or fetch existing keys.
 */
#include "brenk_common/services/base_upload_service.h"

#include <QFile>
#include <QHash>

#include "brenk_common/config.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/platform/s3/sig_v4.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/utils/clock.h"

namespace brenk {

namespace {

// Throws when no shared client is set, so callers can use the result without a null check.
std::shared_ptr<S3Client> storage() {
  std::shared_ptr<S3Client> client = S3Client::shared();
  if (!client) throw StateError(QStringLiteral("The storage client is not configured"));
  return client;
}

// Rounds toward negative infinity, where plain C++ division rounds toward zero. For -1500 / 1000
// the quotient is -1 with remainder -500; the signs differ, so 1 is taken off and the result is
// -2.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

QString BaseUploadService::computeSha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(sigv4::sha256Hex(bytes));
}

// Expects the digest as computeSha256Hex gives it; another letter case would name a different key
// for the same bytes.
QString BaseUploadService::contentAddressedKey(const QString& hexDigest) {
  return QStringLiteral("content/sha256/") + hexDigest;
}

QString BaseUploadService::generateS3Key(const QString& fileName, const QString& folder,
                                         const std::optional<QString>& prefix) {
  // The clock counts microseconds and the key carries milliseconds. Flooring keeps times before
  // 1970 in the right millisecond too.
  const qint64 ms = floorDiv(Clock::global().now().microsecondsSinceEpoch(), 1000);
  QString cleaned = fileName;
  // Replaces each UTF-16 unit outside ASCII letters, digits, underscore, hyphen and dot, so the
  // length stays the same: "Offer (v2).pdf" becomes "Offer__v2_.pdf". A slash is replaced too, so
  // the name cannot add a folder level. The folder and prefix are used as given.
  for (QChar& c : cleaned) {
    const char16_t u = c.unicode();
    const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
                      u == '-' || u == '.';
    if (!keep) c = QLatin1Char('_');
  }
  if (prefix) return QStringLiteral("%1/%2-%3-%4").arg(folder, *prefix).arg(ms).arg(cleaned);
  return QStringLiteral("%1/%2-%3").arg(folder).arg(ms).arg(cleaned);
}

// Takes the extension without its dot, in any letter case: "PDF" gives application/pdf, while
// ".pdf" is not in the table and gives application/octet-stream like any unknown one.
QString BaseUploadService::getContentType(const QString& extension) {
  static const QHash<QString, QString> types = {
      {"pdf", "application/pdf"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"png", "image/png"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"bmp", "image/bmp"},
      {"tiff", "image/tiff"},
      {"svg", "image/svg+xml"},
      {"mp3", "audio/mpeg"},
      {"wav", "audio/wav"},
      {"flac", "audio/flac"},
      {"ogg", "audio/ogg"},
      {"m4a", "audio/mp4"},
      {"amr", "audio/amr"},
      {"mp4", "video/mp4"},
      {"webm", "audio/webm"},
      {"doc", "application/msword"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xls", "application/vnd.ms-excel"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"txt", "text/plain"},
      {"zip", "application/zip"},
      {"7z", "application/x-7z-compressed"},
      {"gz", "application/gzip"},
      {"tgz", "application/gzip"},
      {"tar", "application/x-tar"},
      {"rar", "application/vnd.rar"},
  };
  return types.value(extension.toLower(), QStringLiteral("application/octet-stream"));
}

bool BaseUploadService::isFileTypeAllowed(const PickedFile& file, const QStringList& allowedExtensions) {
  // Just the text after the last dot counts, in lower case: "scan.tar.GZ" is compared as "gz".
  // Entries in allowedExtensions must therefore be lower case and have no dot.
  const QString last = file.name.split(QLatin1Char('.')).last().toLower();
  return allowedExtensions.contains(last);
}

// The caller must pass key, size and hash taken from the same bytes, as nothing here compares
// them.
Json BaseUploadService::recordBody(const QString& key, const QString& contentType, qint64 size,
                                   const QString& fileHash) {
  Json body = Json::object();
  body["bucket"] = Config::bucket().toStdString();
  body["key"] = key.toStdString();
  body["contentType"] = contentType.toStdString();
  body["size"] = size;
  body["fileHash"] = fileHash.toStdString();
  return body;
}

QCoro::Task<QByteArray> BaseUploadService::readFileBytes(PickedFile file) {
  // Bytes in memory win over the path, even when they are present but empty.
  if (file.bytes) {
    QByteArray bytes = *file.bytes;
    co_return bytes;
  }
  if (file.path) {
    QFile f(*file.path);
    if (!f.open(QIODevice::ReadOnly)) {
      throw Error(QStringLiteral("Cannot read %1: %2").arg(file.name, f.errorString()));
    }
    QByteArray bytes = f.readAll();
    co_return bytes;
  }
  throw Error(QStringLiteral("File bytes and path are both unavailable"));
}

QCoro::Task<S3Object> BaseUploadService::uploadBytesToS3(QByteArray bytes, QString contentType) {
  const QString digest = computeSha256Hex(bytes);
  const QString key = contentAddressedKey(digest);
  // The lookup goes by digest alone, so a record found keeps its own content type and the
  // contentType passed in is not applied.
  std::optional<S3Object> found = co_await S3Object::getByHash(digest);
  if (found) {
    S3Object record = *found;
    co_return record;
  }
  // Fetched after the lookup, so reusing a record needs no storage client.
  std::shared_ptr<S3Client> client = storage();
  // The object is written before its record, so a failed upload leaves no record naming absent
  // bytes. If creating the record fails, a retry finds the same key and writes the same bytes.
  co_await client->putObject(key, bytes, Config::bucket());
  S3Object created = co_await S3Object::create(recordBody(key, contentType, bytes.size(), digest));
  co_return created;
}

QCoro::Task<S3Object> BaseUploadService::uploadToS3(QString contentType, PickedFile file,
                                                    std::shared_ptr<S3Object> existingObject) {
  const QByteArray bytes = co_await readFileBytes(file);
  const QString digest = computeSha256Hex(bytes);
  const QString key = contentAddressedKey(digest);
  // With a record to update, the lookup is skipped: the caller wants that record changed, even if
  // another one already holds this digest.
  if (!existingObject) {
    std::optional<S3Object> found = co_await S3Object::getByHash(digest);
    if (found) {
      S3Object record = *found;
      co_return record;
    }
  }
  std::shared_ptr<S3Client> client = storage();
  co_await client->putObject(key, bytes, Config::bucket());
  const Json body = recordBody(key, contentType, bytes.size(), digest);
  if (!existingObject) {
    S3Object created = co_await S3Object::create(body);
    co_return created;
  }
  co_await existingObject->updateMetadata(body);
  // Copied after the update, so the answer carries what updateMetadata left in the record. The
  // caller's shared object is the one updated.
  S3Object updated = *existingObject;
  co_return updated;
}

QCoro::Task<QString> BaseUploadService::uploadFileBytesToS3(PickedFile file) {
  const QByteArray bytes = co_await readFileBytes(file);
  // Checked before hashing, so a missing storage client fails before that work is done.
  std::shared_ptr<S3Client> client = storage();
  const QString key = contentAddressedKey(computeSha256Hex(bytes));
  co_await client->putObject(key, bytes, Config::bucket());
  co_return QString(key);
}

QCoro::Task<QList<PickedFile>> BaseUploadService::pickFiles() {
  const QStringList pdf{QString::fromLatin1("pdf")};
  try {
    std::optional<QList<PickedFile>> picked = co_await FilePickerLock::pickFiles(FileTypeFilter::custom, pdf, false, false);
    if (picked && !picked->isEmpty()) {
      QList<PickedFile> files = *picked;
      co_return files;
    }
    // No result and an empty result both end here as an empty list, so callers need not treat a
    // cancelled pick as an error.
    co_return QList<PickedFile>{};
  } catch (...) {
    // Catches exceptions of every type and rethrows them as one Error that keeps the original text
    // after the prefix.
    throw Error(QStringLiteral("Failed to pick files: ") + errorText(std::current_exception()));
  }
}

QCoro::Task<QString> BaseUploadService::getSignedUrl(QString key, std::optional<QString> bucket) {
  std::shared_ptr<S3Client> client = storage();
  QString url = co_await client->presignedGetUrl(key, kSignedUrlSeconds, bucket.value_or(Config::bucket()));
  co_return url;
}

QCoro::Task<QByteArray> BaseUploadService::downloadFromS3(QString key, std::optional<QString> bucket) {
  std::shared_ptr<S3Client> client = storage();
  QByteArray bytes = co_await client->getObject(key, bucket.value_or(Config::bucket()));
  co_return bytes;
}

}  // namespace brenk
