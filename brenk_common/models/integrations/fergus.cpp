/*
 * Reads the Fergus integration settings and export results from JSON, and builds the JSON for
 * authentication and export requests. Settings and results take their shared part from readCommon.
 * Export ids are held as text and become numbers only in toJson, so a bad id raises there and not
 * when it is set.
 */
#include "brenk_common/models/integrations/fergus.h"

namespace brenk {

const IntegrationProvider& FergusSettings::kProvider = integrations::fergus;

FergusSettings FergusSettings::fromJson(const Json& json) {
  FergusSettings s;
  s.readCommon(json, kProvider);
  return s;
}

QList<LineItemTypeMapping> FergusSettings::lineItemTypeMappings() const {
  QList<LineItemTypeMapping> out;
  const Json* list = json::find(customSettings, "lineItemTypeMappings");
  // A missing key, or a value that is not an array, counts as no mappings.
  if (!list || !list->is_array()) return out;
  for (const Json& element : *list) out.push_back(LineItemTypeMapping::fromJson(element));
  return out;
}

Json FergusAuth::toJson() const {
  Json out = Json::object();
  out["integrationId"] = integrationId.toStdString();
  // A missing token is written as an explicit null, so the key is present either way.
  out["apiToken"] = apiToken ? Json(apiToken->toStdString()) : Json();
  return out;
}

namespace {

// `what` names the id in the error ("customer", "site", "job").
void putId(Json& overrides, const char* key, const char* what, const std::optional<QString>& text) {
  if (!text) return;
  bool ok = false;
  // " 42 " gives 42. An empty text, "12a" or a number beyond 64 bits clears ok and raises, whereas
  // an unset id has already been skipped.
  const qint64 value = text->trimmed().toLongLong(&ok, 10);
  if (!ok) {
    throw ArgumentError(
        QStringLiteral("The Fergus %1 id \"%2\" is not a number").arg(QLatin1String(what), *text));
  }
  overrides[key] = value;
}

}  // namespace

Json FergusExportRequest::toJson() const {
  Json overrides = Json::object();
  putId(overrides, "customerId", "customer", customerId);
  putId(overrides, "siteId", "site", siteId);
  putId(overrides, "jobId", "job", jobId);
  Json out = Json::object();
  out["assessmentId"] = assessmentId.toStdString();
  // With no id set the key is left out, not written as an empty object.
  if (!overrides.empty()) out["overrides"] = std::move(overrides);
  return out;
}

FergusExportResponse FergusExportResponse::fromJson(const Json& json) {
  FergusExportResponse r;
  r.readCommon(json);
  r.fergusJobId = json::optionalString(json, "fergusJobId");
  r.fergusQuoteId = json::optionalString(json, "fergusQuoteId");
  return r;
}

QString FergusExportResponse::toString() const {
  // The four texts go into one arg call, so a "%3" inside the message is not replaced.
  return QStringLiteral("FergusExportResponse(success: %1, message: %2, fergusJobId: %3, externalUrl: %4)")
      .arg(boolText(success), message, textOrNull(fergusJobId), textOrNull(externalUrl));
}

}  // namespace brenk
