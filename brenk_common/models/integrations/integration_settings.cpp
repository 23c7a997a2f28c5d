/*
 * Defines the four export providers and the reading and writing of what their connections, export
 * replies and line-item mappings have in common. Raw settings enter through fromJsonFor, which
 * picks the settings class by provider id; that class then calls readCommon for the shared keys
 * and leaves its own in customSettings. Export replies follow the same pattern, with a readCommon
 * that the provider's reply class calls before reading its own id.
 */
#include "brenk_common/models/integrations/integration_settings.h"

#include <QHash>

#include "brenk_common/models/integrations/fergus.h"
#include "brenk_common/models/integrations/myob.h"
#include "brenk_common/models/integrations/quickbooks.h"
#include "brenk_common/models/integrations/xero.h"

namespace brenk {

namespace integrations {
// The extern declarations in the header give these constants external linkage; without them a
// const at namespace scope would be private to this file. The id and name also serve as defaults
// in readCommon.
const IntegrationProvider fergus{
    "fergus", "Fergus", "Job management software for trade contractors. Export assessments as jobs with quotes.",
    0xE062};
const IntegrationProvider xero{"xero", "Xero", "Accounting software. Export assessments as quotes with line items.",
                               0xE0CC};
const IntegrationProvider quickbooks{"quickbooks", "QuickBooks",
                                     "Accounting software. Export assessments as invoices with line items.", 0xE05F};
const IntegrationProvider myob{"myob", "MYOB", "Accounting software. Export assessments as invoices with line items.",
                               0xE1BC};
}  // namespace integrations

// An empty object read for Xero gives integrationId "xero", displayName "Xero", an empty
// instanceId and all three flags false. Defaults replace only missing values: a displayName sent
// as empty text stays empty.
void IntegrationSettings::readCommon(const Json& json, const IntegrationProvider& provider) {
  json::requireObject(json, "integration settings");
  integrationId = json::optionalString(json, "integrationId").value_or(QLatin1String(provider.id));
  instanceId = json::optionalString(json, "instanceId").value_or(QString());
  displayName = json::optionalString(json, "displayName").value_or(QLatin1String(provider.name));
  isEnabled = json::optionalBool(json, "isEnabled").value_or(false);
  isConfigured = json::optionalBool(json, "isConfigured").value_or(false);
  isDefault = json::optionalBool(json, "isDefault").value_or(false);
  const Json* custom = json::optionalObject(json, "customSettings");
  // Copied, so the settings do not depend on the caller's document. The fallback is an empty
  // object, not null, which keeps customText working on an object.
  customSettings = custom ? *custom : Json::object();
  const auto updated = json::optionalString(json, "updatedAt");
  updatedAt = updated ? std::optional<DateTime>(DateTime::parse(*updated)) : std::nullopt;
}

// customSettings goes out whole, so provider keys that no accessor knows survive a read and a
// write.
Json IntegrationSettings::toJson() const {
  Json out = Json::object();
  out["integrationId"] = integrationId.toStdString();
  out["instanceId"] = instanceId.toStdString();
  out["displayName"] = displayName.toStdString();
  out["isEnabled"] = isEnabled;
  out["isConfigured"] = isConfigured;
  out["isDefault"] = isDefault;
  out["customSettings"] = customSettings;
  if (updatedAt) out["updatedAt"] = updatedAt->toIso8601().toStdString();
  return out;
}

std::optional<QString> IntegrationSettings::customText(std::string_view key) const {
  return json::optionalString(customSettings, key);
}

// The argument decides the class, not the "integrationId" inside the JSON. The object is created
// as its concrete type because IntegrationOf::fromSettings later recovers that type by a dynamic
// cast. A new provider needs a branch here, or its settings become Fergus settings and that cast
// fails with a TypeError.
std::shared_ptr<const IntegrationSettings> IntegrationSettings::fromJsonFor(const QString& integrationId,
                                                                          const Json& json) {
  if (integrationId == QLatin1String("xero")) return std::make_shared<XeroSettings>(XeroSettings::fromJson(json));
  if (integrationId == QLatin1String("quickbooks")) {
    return std::make_shared<QuickBooksSettings>(QuickBooksSettings::fromJson(json));
  }
  if (integrationId == QLatin1String("myob")) return std::make_shared<MyobSettings>(MyobSettings::fromJson(json));
  return std::make_shared<FergusSettings>(FergusSettings::fromJson(json));
}

// A reply that does not mention success counts as failed. The link has no default, so callers can
// tell that none was sent.
void ExportResponse::readCommon(const Json& json) {
  json::requireObject(json, "export reply");
  success = json::optionalBool(json, "success").value_or(false);
  message = json::optionalString(json, "message").value_or(QString());
  externalUrl = json::optionalString(json, "externalUrl");
  const Json* meta = json::optionalObject(json, "metadata");
  metadata = meta ? *meta : Json::object();
}

// Both texts are required and sit side by side with the same type, so their order must follow the
// struct.
LineItemTypeMapping LineItemTypeMapping::fromJson(const Json& json) {
  json::requireObject(json, "LineItemTypeMapping");
  return LineItemTypeMapping{json::requireString(json, "lineItemType"), json::requireString(json, "targetCostCode"),
                             json::optionalBool(json, "isDefault").value_or(false)};
}

Json LineItemTypeMapping::toJson() const {
  Json out = Json::object();
  out["lineItemType"] = lineItemType.toStdString();
  out["targetCostCode"] = targetCostCode.toStdString();
  out["isDefault"] = isDefault;
  return out;
}

QString LineItemTypeMapping::toString() const {
  // One arg call with all three values fills the markers in a single pass, so a "%2" inside a cost
  // code is printed as it is.
  return QStringLiteral("LineItemTypeMapping(lineItemType: %1, targetCostCode: %2, isDefault: %3)")
      .arg(lineItemType, targetCostCode, boolText(isDefault));
}

// Covers the same three fields as operator==; the two must change together.
size_t qHash(const LineItemTypeMapping& mapping, size_t seed) {
  return qHashMulti(seed, mapping.lineItemType, mapping.targetCostCode, mapping.isDefault);
}

}  // namespace brenk
