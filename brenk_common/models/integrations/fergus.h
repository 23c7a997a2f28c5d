#pragma once

#include <QList>

#include "brenk_common/models/integrations/integration_settings.h"

namespace brenk {

// One Fergus account. customSettings holds the line-item type mappings under
// "lineItemTypeMappings".
class FergusSettings : public IntegrationSettings {
 public:
  static const IntegrationProvider& kProvider;
  static FergusSettings fromJson(const Json& json);
  const IntegrationProvider& provider() const override { return kProvider; }

  // A new list on every call; empty when the entry is absent or not a list. An element that is not
  // a mapping raises.
  QList<LineItemTypeMapping> lineItemTypeMappings() const;
};

using FergusIntegration = IntegrationOf<FergusSettings>;

// The credential sent inside an instance create or update ("auth"); lives for that one request
// and is never stored or logged. No token keeps the one the service holds.
struct FergusAuth {
  QString integrationId = QStringLiteral("fergus");
  std::optional<QString> apiToken;
  // "apiToken" is always written, null when unset.
  Json toJson() const;
};

class FergusExportRequest : public ExportRequest {
 public:
  // Decimal ids chosen in the export options.
  std::optional<QString> customerId;
  std::optional<QString> siteId;
  std::optional<QString> jobId;
  // "assessmentId", then "overrides" with the set ids as integers (left out when none is set).
  // An id that is not a decimal integer raises ArgumentError: nothing is sent for it.
  Json toJson() const override;
};

class FergusExportResponse : public ExportResponse {
 public:
  std::optional<QString> fergusJobId;
  std::optional<QString> fergusQuoteId;
  static FergusExportResponse fromJson(const Json& json);
  QString toString() const;
};

}  // namespace brenk
