#pragma once

#include <QList>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

// An assessment's content: its photos and its other files, in the service's order.
class AssessmentFilesData {
 public:
  AssessmentFilesData() = default;
  AssessmentFilesData(QList<brenk::AssessmentImage> images, QList<brenk::AssessmentFile> files)
      : images_(std::move(images)), files_(std::move(files)) {}

  const QList<brenk::AssessmentImage>& images() const { return images_; }
  const QList<brenk::AssessmentFile>& files() const { return files_; }
  bool isEmpty() const { return images_.isEmpty() && files_.isEmpty(); }

 private:
  QList<brenk::AssessmentImage> images_;
  QList<brenk::AssessmentFile> files_;
};

// The content lists of one assessment and single assessment-file records.
class AssessmentFilesApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  QCoro::Task<AssessmentFilesData> listAssessmentFiles(QString assessmentId) const;
  // A file record for bytes already stored; the body is sent unchanged.
  QCoro::Task<brenk::AssessmentFile> create(QString assessmentId, brenk::Json fields) const;
  // Sets the stored object that holds the file's thumbnail.
  QCoro::Task<brenk::AssessmentFile> updateThumbnail(QString fileId, QString thumbnailObjectId) const;
};

// Enters an object already stored in S3 into the signed-in user's file library with one plain
// request (no retry, no shared logging). Gives the new record's uid, or none when the token is
// empty, the service answers no success status, or anything fails (each logged). Never throws.
// The body is `FileUploadService::registrationBody`'s without a folder; the upload services'
// `FileUploadService::registerUserFile` sends the same body through the REST client instead.
QCoro::Task<std::optional<QString>> registerUserFile(QString accessToken, QString contentType, qint64 fileSize,
                                                     QString name, QString bucket, QString key);

}  // namespace kestrova
