/*
 * Converts the QuickBooks export request, its reply and the customers, items and tax codes offered
 * for it between JSON and values. The shared keys of settings and replies are left to the base
 * classes' readCommon; only the QuickBooks fields are handled here. Lists are read under
 * capitalised or lower-case keys, and identifiers are written back capitalised.
 */
#include "brenk_common/models/integrations/quickbooks.h"

#include "brenk_common/models/integrations/twin_keys.h"

namespace brenk {

using integrations::requiredTwinText;
using integrations::twinText;

// A reference to the one shared definition, whose id and name readCommon uses as defaults.
const IntegrationProvider& QuickBooksSettings::kProvider = integrations::quickbooks;

QuickBooksSettings QuickBooksSettings::fromJson(const Json& json) {
  QuickBooksSettings s;
  s.readCommon(json, kProvider);
  return s;
}

Json QuickBooksExportRequest::toJson() const {
  Json overrides = Json::object();
  json::putString(overrides, "customerId", customerId);
  json::putString(overrides, "itemId", itemId);
  json::putString(overrides, "taxCodeRef", taxCodeRef);
  json::putString(overrides, "groupBy", groupBy);
  Json out = Json::object();
  out["assessmentId"] = assessmentId.toStdString();
  // Tested before the move, so a request without choices carries no "overrides" key at all instead
  // of an empty object.
  if (!overrides.empty()) out["overrides"] = std::move(overrides);
  return out;
}

// The base part is read first, so a reply that is not an object is refused before any QuickBooks
// key is looked up.
QuickBooksExportResponse QuickBooksExportResponse::fromJson(const Json& json) {
  QuickBooksExportResponse r;
  r.readCommon(json);
  r.quickBooksInvoiceId = json::optionalString(json, "quickBooksInvoiceId");
  json::optionalString(json, "invoiceNumber");  // must be text when present; not kept
  return r;
}

QString QuickBooksExportResponse::toString() const {
  return QStringLiteral("QuickBooksExportResponse(success: %1, message: %2, quickBooksInvoiceId: %3, externalUrl: %4)")
      .arg(boolText(success), message, textOrNull(quickBooksInvoiceId), textOrNull(externalUrl));
}

// Id and name accept two spellings, while email and phone are looked up under one key each.
QuickBooksCustomer QuickBooksCustomer::fromJson(const Json& json) {
  json::requireObject(json, "QuickBooksCustomer");
  return QuickBooksCustomer{requiredTwinText(json, "Id", "id"), requiredTwinText(json, "DisplayName", "displayName"),
                            json::optionalString(json, "email"), json::optionalString(json, "phone")};
}

Json QuickBooksCustomer::toJson() const {
  Json out = Json::object();
  out["Id"] = id.toStdString();
  out["DisplayName"] = displayName.toStdString();
  json::putString(out, "email", email);
  json::putString(out, "phone", phone);
  return out;
}

// A missing type becomes empty text, not an unset value, so after a read and a write the item has
// "Type": "" where the key was absent before.
QuickBooksItem QuickBooksItem::fromJson(const Json& json) {
  json::requireObject(json, "QuickBooksItem");
  return QuickBooksItem{requiredTwinText(json, "Id", "id"), requiredTwinText(json, "Name", "name"),
                        twinText(json, "Type", "type").value_or(QString())};
}

Json QuickBooksItem::toJson() const {
  // The JSON library makes an object of this list because every element is a pair that starts with
  // text; an element of another shape would turn the whole result into an array.
  return Json{{"Id", id.toStdString()}, {"Name", name.toStdString()}, {"Type", type.toStdString()}};
}

// Both fields are required, so toJson can write them without checking for unset values.
QuickBooksTaxCode QuickBooksTaxCode::fromJson(const Json& json) {
  json::requireObject(json, "QuickBooksTaxCode");
  return QuickBooksTaxCode{requiredTwinText(json, "Id", "id"), requiredTwinText(json, "Name", "name")};
}

Json QuickBooksTaxCode::toJson() const { return Json{{"Id", id.toStdString()}, {"Name", name.toStdString()}}; }

}  // namespace brenk
