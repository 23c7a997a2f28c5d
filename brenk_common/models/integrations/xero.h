/*
 * Declares the Xero settings, the export request and response, and the values a user picks from.
 * Settings supply stored defaults, the request carries the actual choices, and the response holds
 * the resulting quote's id and number. The pick-list structs are compared by all their members,
 * not by id or code alone.
 */
#pragma once

#include "brenk_common/models/integrations/integration_settings.h"

namespace brenk {

class XeroSettings : public IntegrationSettings {
 public:
  static const IntegrationProvider& kProvider;
  static XeroSettings fromJson(const Json& json);
  const IntegrationProvider& provider() const override { return kProvider; }

  // Texts of customSettings (none when absent; TypeError for another kind).
  std::optional<QString> tenantName() const { return customText("tenantName"); }
  // This and the next two match the optional members of XeroExportRequest, but the request never
  // consults the settings: a caller who wants a default must copy it over.
  std::optional<QString> defaultContactId() const { return customText("defaultContactId"); }
  std::optional<QString> defaultAccountCode() const { return customText("defaultAccountCode"); }
  std::optional<QString> defaultTaxType() const { return customText("defaultTaxType"); }
};

using XeroIntegration = IntegrationOf<XeroSettings>;

class XeroExportRequest : public ExportRequest {
 public:
  std::optional<QString> contactId;
  std::optional<QString> accountCode;
  std::optional<QString> taxType;
  // A flat object: "assessmentId", then the choices that are set.
  Json toJson() const override;
};

class XeroExportResponse : public ExportResponse {
 public:
  // Read independently of the success flag, so test it before use even after a successful export.
  std::optional<QString> xeroQuoteId;
  std::optional<QString> quoteNumber;
  static XeroExportResponse fromJson(const Json& json);
  QString toString() const;
};

struct XeroContact {
  QString contactId;
  QString name;
  std::optional<QString> email;
  std::optional<QString> company;
  // The id from "contactId", else "contactID".
  static XeroContact fromJson(const Json& json);
  Json toJson() const;
  friend bool operator==(const XeroContact&, const XeroContact&) = default;
};

struct XeroAccountCode {
  QString code;
  QString name;
  // Counts in equality but is missing from toString(), so two unequal accounts can show the same
  // text.
  QString type;
  static XeroAccountCode fromJson(const Json& json);
  Json toJson() const;
  // "200 - Sales"
  QString toString() const;
  friend bool operator==(const XeroAccountCode&, const XeroAccountCode&) = default;
};

struct XeroTaxRate {
  QString taxType;
  QString name;
  double rate = 0;  // percent
  static XeroTaxRate fromJson(const Json& json);
  Json toJson() const;
  // "Sales tax (15.0%)"
  QString toString() const;
  // Compares rate as an exact double, so a computed rate may differ from the one read.
  friend bool operator==(const XeroTaxRate&, const XeroTaxRate&) = default;
};

}  // namespace brenk
