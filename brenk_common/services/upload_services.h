#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/services/picked_file.h"

namespace brenk {

class AssessmentImage;
class Property;
class User;

// What an upload hands to the caller's registration step.
struct UploadedFileData {
  QString name;
  QString bucket;
  QString key;
  QString contentType;
  qint64 size = 0;
  std::shared_ptr<S3Object> s3Object;  // the record of a deduplicated upload; none for a plain one
};

using FileRegistration = std::function<QCoro::Task<std::optional<QString>>(UploadedFileData)>;

// Files of the user's library and of assessments: upload, registration, indexing.
class FileUploadService {
 public:
  // Reads and uploads the file (deduplicated: through a stored-object record), hands the data
  // to `registerFile`, then asks the service to index the registered file. A failed indexing is
  // only logged. The registered id, or none when registration gave none.
  static QCoro::Task<std::optional<QString>> uploadAndIndexFile(std::optional<QString> assessmentId,
                                                                std::shared_ptr<HttpClientWrapper> client,
                                                                bool deduplicate, PickedFile file,
                                                                FileRegistration registerFile,
                                                                std::optional<QString> contentType = std::nullopt);
  // A plain upload into the user's library under `folder` (may be empty).
  static QCoro::Task<std::optional<QString>> uploadUserFile(std::shared_ptr<HttpClientWrapper> client,
                                                            PickedFile file, QString folder);
  // POST "/go-api/user/files"; the new file id, or none (logged) on any failure.
  static QCoro::Task<std::optional<QString>> registerUserFile(std::shared_ptr<HttpClientWrapper> client, QString name,
                                                              QString bucket, QString key, QString contentType,
                                                              qint64 size, QString folder);
  // POST ".../index" for an assessment's file or a library file.
  static QCoro::Task<> indexFile(std::optional<QString> assessmentId, std::shared_ptr<HttpClientWrapper> client,
                                 QString fileId);
  static Json registrationBody(const QString& name, const QString& bucket, const QString& key,
                               const QString& contentType, qint64 size, const QString& folder);
};

class DocumentUploadService {
 public:
  // The picked PDF, or none; failures "Failed to pick PDF file: ...".
  static QCoro::Task<std::optional<PickedFile>> pickPdfFile();
  static bool isPdfFile(const PickedFile& file);
  static QCoro::Task<S3Object> uploadPdf(PickedFile file);
  // Failures "Error uploading PDF: ...".
  static QCoro::Task<S3Object> uploadPdfToS3(PickedFile file);
};

class DocumentDownloadService {
 public:
  // Loads the record's bytes (kept on the record and in the byte cache).
  static QCoro::Task<> downloadDocument(std::shared_ptr<S3Object> record);
};

// Photos of an assessment: each upload is deduplicated, so identical photos share one stored
// object while each gets its own assessment image.
class AssessmentImageUploadService {
 public:
  // Every file through uploadSingleImage; a failed file is logged and skipped.
  QCoro::Task<QList<std::shared_ptr<AssessmentImage>>> uploadImages(QString assessmentId, Json metadata,
                                                                    QList<PickedFile> files);
  // Uploads and creates the assessment image (POST "/go-api/assessment-images"); failures are
  // ApiError "IMAGE_UPLOAD_ERROR". Metadata keys used: "name", "description", "location",
  // "authenticity".
  QCoro::Task<std::shared_ptr<AssessmentImage>> uploadSingleImage(QString assessmentId, Json metadata,
                                                                  PickedFile file);
  // DELETE "/go-api/assessment-images/" + id, then removes every image of that id from `images`
  // (the assessment's list); the stored object stays. Failures are ApiError "IMAGE_DELETE_ERROR".
  QCoro::Task<> deleteImage(QList<std::shared_ptr<AssessmentImage>>* images, std::shared_ptr<AssessmentImage> image);
  static Json imageBody(const QString& assessmentId, const Json& metadata, const PickedFile& file,
                        const QString& storedObjectId);
};

class PropertyImageUploadService {
 public:
  // Uploads (deduplicated), adds the image to the property and to its `images`; failures are
  // ApiError "PROPERTY_IMAGE_UPLOAD_ERROR".
  QCoro::Task<S3Object> uploadPropertyImage(PickedFile file, std::shared_ptr<Property> property);
};

class CompanyLogoUploadService {
 public:
  static QStringList allowedExtensions();
  static constexpr qint64 kMaxBytes = 2097152;
  // Checks type and size, then uploads deduplicated. The current logo's record is never
  // changed: other files may share it. The record of the new bytes.
  static QCoro::Task<S3Object> uploadCompanyLogo(std::shared_ptr<S3Object> currentLogo, PickedFile file,
                                                 QString userId);
  // Uploads the logo and points the user's avatar at its record (PATCH when the record
  // differs from the current avatar); the same user, updated.
  static QCoro::Task<std::shared_ptr<User>> updateUserLogo(PickedFile file, std::shared_ptr<User> user);
};

}  // namespace brenk
