#include "brenk_common/models/report.h"

#include "brenk_common/models/assessment.h"

namespace brenk {

Report Report::fromJson(const Json& json) {
  Report r;
  r.hideItems = json::lenientObject(json, "hideItems");
  r.readBaseWithStatus(json);
  r.reportContent = json::optionalString(json, "reportContent");
  r.renderedMarkdown = json::optionalString(json, "renderedMarkdown");
  if (auto format = json::optionalString(json, "contentFormat")) r.contentFormat = contentFormatFromString(format);
  r.usages = readRecords<Usage>(json, "usages");
  r.overview = json::optionalString(json, "overview");
  r.exclusions = json::optionalString(json, "exclusions");
  r.details = json::optionalString(json, "details");
  r.risks = json::optionalString(json, "risks");
  r.recommendations = json::optionalString(json, "recommendations");
  r.conclusion = json::optionalString(json, "conclusion");
  if (const Json* assessment = json::optionalObject(json, "assessment")) {
    r.assessment = std::make_shared<Assessment>(Assessment::fromJson(*assessment));
    if (const Json* event = json::optionalObject(*assessment, "event")) r.eventCode = json::optionalString(*event, "id");
    r.category = json::optionalString(*assessment, "category");
  }
  return r;
}

Json Report::toJson() const {
  Json out = BaseModelWithStatus::toJson();
  json::putString(out, "reportContent", reportContent);
  json::putString(out, "renderedMarkdown", renderedMarkdown);
  if (contentFormat) out["contentFormat"] = toWire(*contentFormat).toStdString();
  putRecords(out, "usages", usages);
  json::putString(out, "overview", overview);
  json::putString(out, "exclusions", exclusions);
  json::putString(out, "details", details);
  json::putString(out, "risks", risks);
  json::putString(out, "recommendations", recommendations);
  json::putString(out, "conclusion", conclusion);
  if (hideItems) out["hideItems"] = hideItems->dump();
  putRecord(out, "assessment", assessment);
  json::putString(out, "eventCode", eventCode);
  json::putString(out, "category", category);
  return out;
}

FieldMap Report::toMap() const {
  FieldMap out = BaseModelWithStatus::toMap();
  out.insert(QStringLiteral("reportContent"), fieldValue(reportContent));
  out.insert(QStringLiteral("renderedMarkdown"), fieldValue(renderedMarkdown));
  out.insert(QStringLiteral("contentFormat"), fieldValue(contentFormat));
  out.insert(QStringLiteral("usages"), fieldValue(usages));
  out.insert(QStringLiteral("overview"), fieldValue(overview));
  out.insert(QStringLiteral("exclusions"), fieldValue(exclusions));
  out.insert(QStringLiteral("details"), fieldValue(details));
  out.insert(QStringLiteral("risks"), fieldValue(risks));
  out.insert(QStringLiteral("recommendations"), fieldValue(recommendations));
  out.insert(QStringLiteral("conclusion"), fieldValue(conclusion));
  out.insert(QStringLiteral("hideItems"), hideItems ? QVariant::fromValue(*hideItems) : QVariant());
  out.insert(QStringLiteral("category"), fieldValue(category));
  return out;
}

}  // namespace brenk
