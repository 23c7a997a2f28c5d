#pragma once

#include "brenk_common/models/enums/content_format.h"
#include "brenk_common/models/record_base.h"
#include "brenk_common/models/usage.h"

namespace brenk {

class Assessment;
class AssessmentFile;
class AssessmentImage;
class LineItem;
class S3Object;
class UserRole;

// The written report of an assessment: six Markdown sections, the whole report as one Markdown
// text, and the images, files and line items it refers to. Its status carries the report's
// state from generation to review and publishing.
class Report : public BaseModelWithStatus {
 public:
  Report() = default;
  explicit Report(QString id) : BaseModelWithStatus(std::move(id)) {}

  std::optional<QString> reportContent;
  std::optional<QString> renderedMarkdown;  // the whole report as one Markdown text
  std::shared_ptr<S3Object> reportObject;     // the report's stored file
  QList<std::shared_ptr<AssessmentImage>> images;
  QList<std::shared_ptr<AssessmentFile>> files;
  QList<std::shared_ptr<LineItem>> lineItems;
  QList<std::shared_ptr<Usage>> usages;
  QList<std::shared_ptr<UserRole>> userRoles;  // the users' roles on the report
  std::optional<QString> overview;
  std::optional<QString> exclusions;
  std::optional<QString> details;
  std::optional<QString> risks;
  std::optional<QString> recommendations;
  std::optional<QString> conclusion;
  std::optional<Json> hideItems;  // a JSON object
  std::shared_ptr<Assessment> assessment;
  std::optional<ContentFormat> contentFormat;
  std::optional<QString> eventCode;  // read from assessment.event.id, written at the top level
  std::optional<QString> category;   // read from assessment.category, written at the top level

  // Strict on kinds; "hideItems" (an object or the JSON text of one) never fails the read.
  static Report fromJson(const Json& json);
  Json toJson() const override;
  FieldMap toMap() const override;
};

}  // namespace brenk

Q_DECLARE_METATYPE(brenk::ContentFormat)
