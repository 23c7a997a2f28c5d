#pragma once

#include "brenk_common/models/integrations/integration_settings.h"

namespace brenk {

class MyobSettings : public IntegrationSettings {
 public:
  static const IntegrationProvider& kProvider;
  static MyobSettings fromJson(const Json& json);
  const IntegrationProvider& provider() const override { return kProvider; }

  std::optional<QString> companyName() const { return customText("companyName"); }
  std::optional<QString> defaultCustomerUid() const { return customText("defaultCustomerUid"); }
  std::optional<QString> defaultAccountUid() const { return customText("defaultAccountUid"); }
  std::optional<QString> defaultTaxCodeUid() const { return customText("defaultTaxCodeUid"); }
};

using MyobIntegration = IntegrationOf<MyobSettings>;

class MyobExportRequest : public ExportRequest {
 public:
  std::optional<QString> customerUid;
  std::optional<QString> accountUid;
  std::optional<QString> taxCodeUid;
  std::optional<QString> groupBy;  // "location" or "damageType"
  // "assessmentId", then "overrides" with the choices that are set (left out when none is).
  Json toJson() const override;
};

class MyobExportResponse : public ExportResponse {
 public:
  std::optional<QString> myobInvoiceUid;
  static MyobExportResponse fromJson(const Json& json);
  QString toString() const;
};

struct MyobCustomer {
  QString uid;
  QString displayName;  // the given display name, else the joined names, else the uid
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  std::optional<QString> email;
  static MyobCustomer fromJson(const Json& json);
  Json toJson() const;
  friend bool operator==(const MyobCustomer&, const MyobCustomer&) = default;
};

struct MyobAccount {
  QString uid;
  QString name;
  std::optional<QString> displayId;  // the account number
  std::optional<QString> type;
  static MyobAccount fromJson(const Json& json);
  Json toJson() const;
  // "4-1000 - Sales", or the name alone without an account number
  QString toString() const;
  friend bool operator==(const MyobAccount&, const MyobAccount&) = default;
};

struct MyobTaxCode {
  QString uid;
  QString code;
  std::optional<QString> description;
  static MyobTaxCode fromJson(const Json& json);
  Json toJson() const;
  // "GST - Goods and services tax", or the code alone
  QString toString() const;
  friend bool operator==(const MyobTaxCode&, const MyobTaxCode&) = default;
};

}  // namespace brenk
