#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/code_compliance.h"
#include "brenk_common/models/edit_log.h"
#include "brenk_common/models/enums/line_item_type.h"
#include "brenk_common/models/line_item_citation.h"
#include "brenk_common/models/measurement_ref.h"
#include "brenk_common/models/record_base.h"

namespace brenk {

class Assessment;
class AssessmentFile;
class AssessmentImage;
class DamageItem;
class Message;
class PDFPage;
class User;

// One entry of a priced scope of works, placed among groups and children; also an issue of the
// project module (planning types) with assignees, dates, time, comments and attachments.
class LineItem : public BaseModelWithStatus {
 public:
  using BaseModelWithStatus::BaseModelWithStatus;

  bool isChecked = true;
  bool isSelected = false;
  std::optional<QString> name;
  std::optional<QString> lineItemType;  // wire name as received
  std::optional<double> unitPrice;
  std::optional<double> quantity;
  std::optional<QString> unit;
  std::optional<double> margin;    // fraction of the selling price
  std::optional<double> discount;  // fraction
  std::optional<QList<CodeCompliance>> codeCompliances;
  std::shared_ptr<DamageItem> damageItem;
  std::optional<QString> description;
  std::optional<QString> explanation;
  std::optional<QString> inclusions;
  std::optional<QString> exclusions;
  std::optional<QString> costExplanation;
  std::optional<QString> location;  // of the linked photo; read only
  std::optional<double> confidenceScore;
  std::optional<QString> materialName;
  std::optional<QString> brand;
  std::optional<QString> sourceUrl;
  std::optional<double> storedCost;  // "cost" as the service stored it; see cost()
  std::optional<double> costBeforeMargin;
  std::shared_ptr<AssessmentImage> assessmentImage;
  std::shared_ptr<AssessmentFile> assessmentFile;
  std::optional<QString> pdfPageId;
  std::shared_ptr<PDFPage> pdfPage;
  std::optional<bool> extractedFromPdfPage;
  std::optional<qint64> pdfPageNumber;
  std::optional<QList<double>> pdfBoundingBox;
  std::optional<double> pdfExtractionConfidence;
  std::shared_ptr<LineItem> parentLineItem;  // a separate object, never the holder
  QList<std::shared_ptr<LineItem>> childLineItems;
  QList<std::shared_ptr<LineItem>> dependencyLineItems;
  std::optional<QString> tags;
  std::optional<QString> priority;
  std::optional<QString> customFieldValues;  // {"v":1,"fields":{...}} as JSON text
  std::optional<qint64> orderKey;
  std::optional<DateTime> timeStart;
  std::optional<DateTime> timeEnd;
  std::optional<QString> warningMessage;
  std::optional<double> timeSpent;      // seconds
  std::optional<double> timeEstimated;  // seconds
  std::optional<bool> isTimerRunning;
  QList<std::shared_ptr<User>> assignedUser;
  std::shared_ptr<User> createdBy;                 // read only
  std::shared_ptr<Assessment> relatedAssessment;  // read only
  QList<std::shared_ptr<Message>> messages;
  QList<std::shared_ptr<AssessmentFile>> attachments;
  QList<EditLog> approvedBy;
  QList<EditLog> modifiedBy;
  QList<LineItemCitation> citations;
  QList<MeasurementRef> measurementRefs;

  static LineItem fromJson(const Json& json);
  Json toJson() const override;
  void writeJson(JsonWriter& out) const override;
  FieldMap toMap() const override;
  // Applies the keys present; assignees are merged by id, except that a present
  // "assignedUser" list from the service replaces the held one.
  void updateFromJson(const Json& map) override;

  // The children's derived costs when any is set; else the stored cost; else
  // unitPrice × quantity × (1 − discount) ÷ (1 − margin) (0 for a margin of 1 or more).
  std::optional<double> cost() const;
  bool isGroupItem() const { return lineItemType == QLatin1String("GROUP"); }

  // The "fields" object of customFieldValues; unreadable text gives an empty object.
  Json customFieldValuesMap() const;
  // New custom field values text with the field set / removed; the record is unchanged.
  QString setCustomFieldValue(const QString& fieldId, const Json& value) const;
  QString removeCustomFieldValue(const QString& fieldId) const;
  // The user of the last edit-log entry.
  std::shared_ptr<User> lastModifiedByUser() const;
};

}  // namespace brenk

Q_DECLARE_METATYPE(std::shared_ptr<brenk::LineItem>)
Q_DECLARE_METATYPE(QList<std::shared_ptr<brenk::LineItem>>)
Q_DECLARE_METATYPE(QList<brenk::EditLog>)
Q_DECLARE_METATYPE(QList<brenk::LineItemCitation>)
Q_DECLARE_METATYPE(QList<brenk::MeasurementRef>)
Q_DECLARE_METATYPE(QList<std::shared_ptr<brenk::AssessmentFile>>)
