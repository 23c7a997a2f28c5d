/*
 * Gives the shared integration base classes their QuickBooks form: stored defaults are looked up
 * by key in the settings, an export request carries the choices for one export, and a response
 * brings back the invoice id. The three structs are plain pick-list values with JSON conversion in
 * both directions.
 */
#pragma once

#include "brenk_common/models/integrations/integration_settings.h"

namespace brenk {

class QuickBooksSettings : public IntegrationSettings {
 public:
  // A reference to a provider object held elsewhere, which must outlive its users; provider()
  // hands out that same object.
  static const IntegrationProvider& kProvider;
  static QuickBooksSettings fromJson(const Json& json);
  const IntegrationProvider& provider() const override { return kProvider; }

  // These getters keep no copy: the key is looked up through customText() at each call, so its
  // spelling must match the stored one.
  std::optional<QString> companyName() const { return customText("companyName"); }
  std::optional<QString> defaultCustomerId() const { return customText("defaultCustomerId"); }
  std::optional<QString> defaultItemId() const { return customText("defaultItemId"); }
  std::optional<QString> defaultTaxCodeRef() const { return customText("defaultTaxCodeRef"); }
};

using QuickBooksIntegration = IntegrationOf<QuickBooksSettings>;

class QuickBooksExportRequest : public ExportRequest {
 public:
  std::optional<QString> customerId;
  std::optional<QString> itemId;
  std::optional<QString> taxCodeRef;
  std::optional<QString> groupBy;  // "location" or "damageType"
  // "assessmentId", then "overrides" with the choices that are set (left out when none is).
  Json toJson() const override;
};

class QuickBooksExportResponse : public ExportResponse {
 public:
  std::optional<QString> quickBooksInvoiceId;
  static QuickBooksExportResponse fromJson(const Json& json);
  QString toString() const;
};

struct QuickBooksCustomer {
  QString id;
  QString displayName;
  // The defaulted equality tells none from an empty text, so such customers are unequal.
  std::optional<QString> email;
  std::optional<QString> phone;
  static QuickBooksCustomer fromJson(const Json& json);
  Json toJson() const;
  friend bool operator==(const QuickBooksCustomer&, const QuickBooksCustomer&) = default;
};

struct QuickBooksItem {
  QString id;
  QString name;
  // Being a plain text, it cannot tell a type that was not sent from one sent empty.
  QString type;  // empty when not sent
  static QuickBooksItem fromJson(const Json& json);
  Json toJson() const;
  friend bool operator==(const QuickBooksItem&, const QuickBooksItem&) = default;
};

struct QuickBooksTaxCode {
  QString id;
  QString name;
  static QuickBooksTaxCode fromJson(const Json& json);
  Json toJson() const;
  friend bool operator==(const QuickBooksTaxCode&, const QuickBooksTaxCode&) = default;
};

}  // namespace brenk
