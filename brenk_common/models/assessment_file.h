#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/record_base.h"

namespace brenk {

class ImageMeasurementResult;
class LineItem;
class PDFPage;
class S3Object;
class Usage;
class UserRole;

// One document or audio file: a PDF plan, an office document, an e-mail, an image file or a
// voice recording, with its stored object, pages, sharing and processing states.
class AssessmentFile : public BaseModelWithStatus {
 public:
  using BaseModelWithStatus::BaseModelWithStatus;

  std::optional<QString> name;
  std::optional<QString> description;
  std::optional<QString> location;
  std::optional<QString> path;  // folder path in the user's file library
  std::optional<QString> summary;
  std::shared_ptr<S3Object> file;
  std::shared_ptr<S3Object> thumbnail;
  std::optional<bool> isChecked;  // written even when none
  QList<std::shared_ptr<LineItem>> lineItems;
  QList<std::shared_ptr<UserRole>> userRoles;
  QList<std::shared_ptr<Usage>> usages;
  QList<std::shared_ptr<PDFPage>> pages;
  std::optional<qint64> totalPages;
  std::optional<bool> isProcessed;
  std::optional<ProcessingStatus> pageExtractionStatus;
  std::optional<qint64> speakerCount;  // any JSON number, truncated
  std::optional<double> durationSec;
  std::optional<QString> transcriptJson;
  std::optional<QString> mindmap;

  // A missing or null "id" gives the empty text.
  static AssessmentFile fromJson(const Json& json);
  Json toJson() const override;
  FieldMap toMap() const override;

  // The users the file is shared with, with their roles.
  const QList<std::shared_ptr<UserRole>>& getAssessmentFileUsers() const { return userRoles; }
};

// One page of a document as the service extracted it.
class PDFPage : public BaseModelWithStatus {
 public:
  using BaseModelWithStatus::BaseModelWithStatus;

  qint64 pageNumber = 0;
  std::optional<QString> fileName;
  std::shared_ptr<S3Object> pageImage;
  std::optional<double> pageWidth;
  std::optional<double> pageHeight;
  std::optional<qint64> dpi;  // any JSON number, truncated
  QList<std::shared_ptr<ImageMeasurementResult>> imageMeasurementResults;
  QList<std::shared_ptr<LineItem>> lineItems;
  std::optional<QString> summary;
  std::optional<QString> extractedText;
  std::optional<double> scaleDenominator;  // N of the drawing scale 1:N
  std::optional<QString> paperFormat;
  std::optional<qint64> scaleConfidence;
  std::shared_ptr<AssessmentFile> assessmentFile;  // a separate object, never the holder

  static PDFPage fromJson(const Json& json);
  Json toJson() const override;
  FieldMap toMap() const override;
};

}  // namespace brenk

Q_DECLARE_METATYPE(std::shared_ptr<brenk::AssessmentFile>)
Q_DECLARE_METATYPE(std::shared_ptr<brenk::PDFPage>)
Q_DECLARE_METATYPE(QList<std::shared_ptr<brenk::PDFPage>>)
