#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/s3_object.h"

namespace kestrova {

// The first page of a stored PDF, rendered on the device and stored as the file's thumbnail so
// that later loads show the stored picture. At most two renders run at a time in the process;
// at most one store per file id runs at a time (a second caller meanwhile gets its own render
// and stores nothing).
class PdfThumbnailStore {
 public:
  struct Result {
    std::optional<QByteArray> png;               // page 1 at 48 DPI; none when the PDF gave none
    std::shared_ptr<brenk::S3Object> thumbnail;  // the stored thumbnail; none when not stored
  };

  static QCoro::Task<Result> renderAndPersist(QString fileId, brenk::S3Object pdf);
  // The ids whose thumbnail is being stored now.
  static const QSet<QString>& persistingFileIds();
  static constexpr int kConcurrentRenders = 2;

 private:
  static QCoro::Task<std::shared_ptr<brenk::S3Object>> persist(QString fileId, QByteArray png);
};

}  // namespace kestrova
