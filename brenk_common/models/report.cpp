/*
 * Reads, writes and maps a report together with its nested records, on top of the id, status,
 * error text and timestamps handled by BaseModelWithStatus. fromJson fills a local report and
 * returns it only at the end, so one nested record that fails to parse means no report at all.
 * toJson and toMap both start from the base class's result and add the report's own fields, the
 * first as JSON values and the second unconverted.
 */
#include "brenk_common/models/report.h"
#include "brenk_common/models/record_links.h"

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/models/user_role.h"

namespace brenk {

Report Report::fromJson(const Json& json) {
  Report r;
  r.hideItems = json::lenientObject(json, "hideItems");
  r.readBaseWithStatus(json);
  r.reportContent = json::optionalString(json, "reportContent");
  r.renderedMarkdown = json::optionalString(json, "renderedMarkdown");
  r.reportObject = records::readRecord<S3Object>(json, "reportObject");
  // Without a format in the JSON the member keeps the value it was constructed with.
  if (auto format = json::optionalString(json, "contentFormat")) r.contentFormat = contentFormatFromString(format);
  r.images = records::readRecords<AssessmentImage>(json, "images");
  r.files = records::readRecords<AssessmentFile>(json, "files");
  r.lineItems = records::readRecords<LineItem>(json, "lineItems");
  r.usages = records::readRecords<Usage>(json, "usages");
  r.userRoles = records::readRecords<UserRole>(json, "userRoles");
  r.overview = json::optionalString(json, "overview");
  r.exclusions = json::optionalString(json, "exclusions");
  r.details = json::optionalString(json, "details");
  r.risks = json::optionalString(json, "risks");
  r.recommendations = json::optionalString(json, "recommendations");
  r.conclusion = json::optionalString(json, "conclusion");
  // Event code and category come from inside the assessment, not from top-level keys:
  // {"assessment": {"category": "roof", "event": {"id": "E7"}}} gives "roof" and "E7". They are
  // read from the raw JSON beside the parsed Assessment. Without an event the category is still
  // taken; without an assessment neither is touched.
  if (const Json* assessment = json::optionalObject(json, "assessment")) {
    r.assessment = std::make_shared<Assessment>(Assessment::fromJson(*assessment));
    if (const Json* event = json::optionalObject(*assessment, "event")) r.eventCode = json::optionalString(*event, "id");
    r.category = json::optionalString(*assessment, "category");
  }
  return r;
}

Json Report::toJson() const {
  // The class name makes this a direct call to the base version; a plain toJson() would call this
  // method again without end.
  Json out = BaseModelWithStatus::toJson();
  json::putString(out, "reportContent", reportContent);
  json::putString(out, "renderedMarkdown", renderedMarkdown);
  records::putRecord(out, "reportObject", reportObject);
  if (contentFormat) out["contentFormat"] = toWire(*contentFormat).toStdString();
  // These five lists write no key when empty, and fromJson reads the absent key as an empty list
  // again.
  records::putRecords(out, "images", images);
  records::putRecords(out, "files", files);
  records::putRecords(out, "lineItems", lineItems);
  records::putRecords(out, "usages", usages);
  records::putRecords(out, "userRoles", userRoles);
  json::putString(out, "overview", overview);
  json::putString(out, "exclusions", exclusions);
  json::putString(out, "details", details);
  json::putString(out, "risks", risks);
  json::putString(out, "recommendations", recommendations);
  json::putString(out, "conclusion", conclusion);
  // Goes out as a string holding JSON text, not as a nested object: {"a":true} becomes
  // "{\"a\":true}". toMap keeps the value itself.
  if (hideItems) out["hideItems"] = hideItems->dump();
  records::putRecord(out, "assessment", assessment);
  json::putString(out, "eventCode", eventCode);
  json::putString(out, "category", category);
  return out;
}

FieldMap Report::toMap() const {
  // Base fields without a value are missing from this map, while the fields added below are
  // present even when unset, as invalid QVariants. So contains("status") tells whether a status is
  // set, but contains("overview") is true regardless.
  FieldMap out = BaseModelWithStatus::toMap();
  out.insert(QStringLiteral("reportContent"), records::variantOf(reportContent));
  out.insert(QStringLiteral("renderedMarkdown"), records::variantOf(renderedMarkdown));
  out.insert(QStringLiteral("reportObject"), records::variantOf(reportObject));
  out.insert(QStringLiteral("contentFormat"), records::variantOf(contentFormat));
  out.insert(QStringLiteral("images"), records::variantOf(images));
  out.insert(QStringLiteral("files"), records::variantOf(files));
  out.insert(QStringLiteral("lineItems"), records::variantOf(lineItems));
  out.insert(QStringLiteral("usages"), records::variantOf(usages));
  out.insert(QStringLiteral("userRoles"), records::variantOf(userRoles));
  out.insert(QStringLiteral("overview"), records::variantOf(overview));
  out.insert(QStringLiteral("exclusions"), records::variantOf(exclusions));
  out.insert(QStringLiteral("details"), records::variantOf(details));
  out.insert(QStringLiteral("risks"), records::variantOf(risks));
  out.insert(QStringLiteral("recommendations"), records::variantOf(recommendations));
  out.insert(QStringLiteral("conclusion"), records::variantOf(conclusion));
  out.insert(QStringLiteral("hideItems"), hideItems ? QVariant::fromValue(*hideItems) : QVariant());
  out.insert(QStringLiteral("category"), records::variantOf(category));
  return out;
}

}  // namespace brenk
