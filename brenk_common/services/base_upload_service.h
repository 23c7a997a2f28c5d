#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "brenk_common/models/s3_object.h"
#include "brenk_common/services/picked_file.h"

namespace brenk {

// Bytes to stored objects and back. Every upload stores the bytes under their
// content-addressed key ("content/sha256/" + lower-case hex SHA-256), and the uploads that
// make a stored-object record first look the digest up and reuse a record found. Storage
// requests go through the program's storage client (S3Client::shared()).
class BaseUploadService {
 public:
  static constexpr qint64 kSignedUrlSeconds = 86400;

  // Reuses the record of the same digest, else uploads and creates one.
  static QCoro::Task<S3Object> uploadBytesToS3(QByteArray bytes, QString contentType);
  // Reads the file; without `existingObject` as uploadBytesToS3. With it, always uploads and
  // updates that record to the new content (same id), answering it.
  static QCoro::Task<S3Object> uploadToS3(QString contentType, PickedFile file,
                                          std::shared_ptr<S3Object> existingObject = {});
  // Uploads the file's bytes to their content-addressed key; no lookup, no record. Answers the
  // key written, which names the stored content.
  static QCoro::Task<QString> uploadFileBytesToS3(PickedFile file);
  // The file's bytes, else the content of its path; "File bytes and path are both unavailable".
  static QCoro::Task<QByteArray> readFileBytes(PickedFile file);

  static QString computeSha256Hex(const QByteArray& bytes);
  static QString contentAddressedKey(const QString& hexDigest);
  // folder "/" [prefix "-"] milliseconds "-" cleaned name.
  static QString generateS3Key(const QString& fileName, const QString& folder,
                               const std::optional<QString>& prefix = std::nullopt);
  static QString getContentType(const QString& extension);
  static bool isFileTypeAllowed(const PickedFile& file, const QStringList& allowedExtensions);

  // One PDF through the file picker lock, or an empty list; failures "Failed to pick files: ...".
  static QCoro::Task<QList<PickedFile>> pickFiles();
  // A GET address of the key valid for 86,400 s (the record's bucket when given).
  static QCoro::Task<QString> getSignedUrl(QString key, std::optional<QString> bucket = std::nullopt);
  // All bytes of the key, without the byte cache.
  static QCoro::Task<QByteArray> downloadFromS3(QString key, std::optional<QString> bucket = std::nullopt);

  // The five-key record body: bucket, key, contentType, size, fileHash.
  static Json recordBody(const QString& key, const QString& contentType, qint64 size, const QString& fileHash);
};

}  // namespace brenk
