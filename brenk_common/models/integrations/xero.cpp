/*
 * Converts Xero settings, export results and pick-list records from JSON, and writes export
 * requests and pick-list records back. The pick-list readers first insist on an object and then on
 * each required key, so a bad record raises instead of reaching the caller half filled.
 */
#include "brenk_common/models/integrations/xero.h"

#include "brenk_common/utils/real_text.h"

namespace brenk {

const IntegrationProvider& XeroSettings::kProvider = integrations::xero;

XeroSettings XeroSettings::fromJson(const Json& json) {
  XeroSettings s;
  s.readCommon(json, kProvider);
  return s;
}

Json XeroExportRequest::toJson() const {
  Json out = Json::object();
  out["assessmentId"] = assessmentId.toStdString();
  // An unset choice adds no key: with only accountCode "200" set, the object holds "assessmentId"
  // and "accountCode".
  json::putString(out, "contactId", contactId);
  json::putString(out, "accountCode", accountCode);
  json::putString(out, "taxType", taxType);
  return out;
}

XeroExportResponse XeroExportResponse::fromJson(const Json& json) {
  XeroExportResponse r;
  r.readCommon(json);
  r.xeroQuoteId = json::optionalString(json, "xeroQuoteId");
  r.quoteNumber = json::optionalString(json, "quoteNumber");
  return r;
}

QString XeroExportResponse::toString() const {
  // One arg() call fills all places in a single pass; chained calls could take a "%3" inside
  // message for a place.
  return QStringLiteral("XeroExportResponse(success: %1, message: %2, xeroQuoteId: %3, externalUrl: %4)")
      .arg(boolText(success), message, textOrNull(xeroQuoteId), textOrNull(externalUrl));
}

XeroContact XeroContact::fromJson(const Json& json) {
  json::requireObject(json, "XeroContact");
  XeroContact c;
  auto id = json::optionalString(json, "contactId");
  // Reached only when "contactId" gives none, so a record with neither spelling fails here.
  c.contactId = id ? *id : json::requireString(json, "contactID");
  c.name = json::requireString(json, "name");
  c.email = json::optionalString(json, "email");
  c.company = json::optionalString(json, "company");
  return c;
}

Json XeroContact::toJson() const {
  Json out = Json::object();
  // Written as "contactId" whichever spelling was read, which fromJson() tries first.
  out["contactId"] = contactId.toStdString();
  out["name"] = name.toStdString();
  json::putString(out, "email", email);
  json::putString(out, "company", company);
  return out;
}

XeroAccountCode XeroAccountCode::fromJson(const Json& json) {
  json::requireObject(json, "XeroAccountCode");
  return XeroAccountCode{json::requireString(json, "code"), json::requireString(json, "name"),
                         json::requireString(json, "type")};
}

Json XeroAccountCode::toJson() const {
  return Json{{"code", code.toStdString()}, {"name", name.toStdString()}, {"type", type.toStdString()}};
}

QString XeroAccountCode::toString() const { return code + QStringLiteral(" - ") + name; }

XeroTaxRate XeroTaxRate::fromJson(const Json& json) {
  json::requireObject(json, "XeroTaxRate");
  // Braced values are evaluated left to right, so with several bad keys "taxType" is the one
  // reported.
  return XeroTaxRate{json::requireString(json, "taxType"), json::requireString(json, "name"),
                     json::requireDouble(json, "rate")};
}

Json XeroTaxRate::toJson() const {
  Json out = Json::object();
  out["taxType"] = taxType.toStdString();
  out["name"] = name.toStdString();
  out["rate"] = rate;
  return out;
}

// The rate is already a percent and is printed unscaled; 0.15 would mean less than one percent.
QString XeroTaxRate::toString() const { return name + QStringLiteral(" (") + realText(rate) + QStringLiteral("%)"); }

}  // namespace brenk
