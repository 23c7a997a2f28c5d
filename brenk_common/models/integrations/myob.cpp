/*
 * Reads and writes the MYOB side of an export: the connection settings, the request with its
 * optional overrides, the reply, and the customers, accounts and tax codes to choose from. Choices
 * are read under either of two key spellings but written under one, so JSON that passes through
 * these types comes out in a uniform form.
 */
#include "brenk_common/models/integrations/myob.h"

#include "brenk_common/models/integrations/twin_keys.h"

namespace brenk {

using integrations::requiredTwinText;
using integrations::twinText;

// Binds to the shared provider object and makes no copy, so the settings and MyobIntegration
// report the same one.
const IntegrationProvider& MyobSettings::kProvider = integrations::myob;

MyobSettings MyobSettings::fromJson(const Json& json) {
  MyobSettings s;
  s.readCommon(json, kProvider);
  return s;
}

// Overrides are gathered first, because whether the key is written depends on any being set. With
// only accountUid "A1" set, the result holds the assessment id and "overrides": {"accountUid":
// "A1"}.
Json MyobExportRequest::toJson() const {
  Json overrides = Json::object();
  json::putString(overrides, "customerUid", customerUid);
  json::putString(overrides, "accountUid", accountUid);
  json::putString(overrides, "taxCodeUid", taxCodeUid);
  json::putString(overrides, "groupBy", groupBy);
  Json out = Json::object();
  out["assessmentId"] = assessmentId.toStdString();
  if (!overrides.empty()) out["overrides"] = std::move(overrides);
  return out;
}

MyobExportResponse MyobExportResponse::fromJson(const Json& json) {
  MyobExportResponse r;
  r.readCommon(json);
  r.myobInvoiceUid = json::optionalString(json, "myobInvoiceUid");
  json::optionalString(json, "invoiceNumber");  // must be text when present; not kept
  return r;
}

QString MyobExportResponse::toString() const {
  // All four values go into one arg call, so a percent marker inside the service's message is not
  // replaced by a later value.
  return QStringLiteral("MyobExportResponse(success: %1, message: %2, myobInvoiceUid: %3, externalUrl: %4)")
      .arg(boolText(success), message, textOrNull(myobInvoiceUid), textOrNull(externalUrl));
}

// Only the uid is required, and it doubles as the last resort for the display name, so a customer
// with a non-empty uid has something to show.
MyobCustomer MyobCustomer::fromJson(const Json& json) {
  json::requireObject(json, "MyobCustomer");
  MyobCustomer c;
  c.uid = requiredTwinText(json, "UID", "uid");
  c.firstName = json::optionalString(json, "FirstName");
  c.lastName = json::optionalString(json, "LastName");
  c.email = json::optionalString(json, "email");
  QString display;
  if (auto given = json::optionalString(json, "DisplayName")) {
    display = *given;
  } else if (auto camel = json::optionalString(json, "displayName")) {
    display = *camel;
  } else {
    // The trim removes the joining space when a name is missing: "Ann" without a last name gives
    // "Ann", and no names at all give empty text, which the next step turns into the uid.
    display = (c.firstName.value_or(QString()) + QLatin1Char(' ') + c.lastName.value_or(QString())).trimmed();
  }
  c.displayName = display.isEmpty() ? c.uid : display;
  return c;
}

// Writes the display name as resolved by fromJson, so a name that was joined or taken from the uid
// reads back as a given one.
Json MyobCustomer::toJson() const {
  Json out = Json::object();
  out["UID"] = uid.toStdString();
  out["DisplayName"] = displayName.toStdString();
  json::putString(out, "FirstName", firstName);
  json::putString(out, "LastName", lastName);
  json::putString(out, "email", email);
  return out;
}

// The account number's second key is "accountNumber", a different word and not just another casing
// of "DisplayID".
MyobAccount MyobAccount::fromJson(const Json& json) {
  json::requireObject(json, "MyobAccount");
  return MyobAccount{requiredTwinText(json, "UID", "uid"), requiredTwinText(json, "Name", "name"),
                     twinText(json, "DisplayID", "accountNumber"), twinText(json, "Type", "type")};
}

Json MyobAccount::toJson() const {
  Json out = Json::object();
  out["UID"] = uid.toStdString();
  out["Name"] = name.toStdString();
  json::putString(out, "DisplayID", displayId);
  json::putString(out, "Type", type);
  return out;
}

// Tests for presence, not content: an account number that is set but empty still puts " - " before
// the name.
QString MyobAccount::toString() const { return displayId ? *displayId + QStringLiteral(" - ") + name : name; }

// The uid and the code must be present under one of their spellings; the description may be
// missing, and toString then shows the code alone.
MyobTaxCode MyobTaxCode::fromJson(const Json& json) {
  json::requireObject(json, "MyobTaxCode");
  return MyobTaxCode{requiredTwinText(json, "UID", "uid"), requiredTwinText(json, "Code", "code"),
                     twinText(json, "Description", "description")};
}

Json MyobTaxCode::toJson() const {
  Json out = Json::object();
  out["UID"] = uid.toStdString();
  out["Code"] = code.toStdString();
  json::putString(out, "Description", description);
  return out;
}

QString MyobTaxCode::toString() const { return description ? code + QStringLiteral(" - ") + *description : code; }

}  // namespace brenk
