#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// One outside service the program exports assessments to. The id is also the path segment of its
// resources after "/go-api/integrations/".
struct IntegrationProvider {
  const char* id;
  const char* name;
  const char* description;
  char16_t icon;  // glyph of the Lucide icon font
};

namespace integrations {
extern const IntegrationProvider fergus;
extern const IntegrationProvider xero;
extern const IntegrationProvider quickbooks;
extern const IntegrationProvider myob;
}  // namespace integrations

// The settings of one connection ("instance") of one provider as the service sends them. Carries
// no credentials. Immutable once read.
class IntegrationSettings {
 public:
  virtual ~IntegrationSettings() = default;

  QString integrationId;
  QString instanceId;
  QString displayName;
  bool isEnabled = false;
  bool isConfigured = false;
  bool isDefault = false;
  Json customSettings = Json::object();  // the provider's own settings
  std::optional<DateTime> updatedAt;

  virtual const IntegrationProvider& provider() const = 0;
  // The seven keys always, then "updatedAt" when set (UTC with "Z" when it was read with a zone).
  Json toJson() const;

  // The settings kind of a provider id: xero, quickbooks and myob have their own, every other id
  // reads as Fergus settings.
  static std::shared_ptr<const IntegrationSettings> fromJsonFor(const QString& integrationId, const Json& json);

 protected:
  // Absent or null keys take the provider's defaults; a value of another kind raises TypeError,
  // an "updatedAt" that does not parse FormatError.
  void readCommon(const Json& json, const IntegrationProvider& provider);
  // The text under `key` of customSettings, none when absent or null; another kind raises TypeError.
  std::optional<QString> customText(std::string_view key) const;
};

// The integration object screens handle: a provider with an optional connection.
class Integration {
 public:
  virtual ~Integration() = default;

  virtual const IntegrationProvider& provider() const = 0;
  virtual const IntegrationSettings* baseSettings() const = 0;

  QString id() const { return QLatin1String(provider().id); }
  QString name() const { return QLatin1String(provider().name); }
  QString description() const { return QLatin1String(provider().description); }
  char16_t icon() const { return provider().icon; }
  QString displayName() const { return baseSettings() ? baseSettings()->displayName : name(); }
  QString instanceId() const { return baseSettings() ? baseSettings()->instanceId : QString(); }
  bool isEnabled() const { return baseSettings() && baseSettings()->isEnabled; }
  bool isConfigured() const { return baseSettings() && baseSettings()->isConfigured; }
  bool isDefault() const { return baseSettings() && baseSettings()->isDefault; }
};

// The integration kind of one settings kind; fromSettings refuses settings of another provider
// with a TypeError.
template <typename Settings>
class IntegrationOf : public Integration {
 public:
  IntegrationOf() = default;
  explicit IntegrationOf(std::shared_ptr<const Settings> settings) : settings_(std::move(settings)) {}

  static IntegrationOf fromSettings(const std::shared_ptr<const IntegrationSettings>& settings) {
    if (!settings) return IntegrationOf();
    auto own = std::dynamic_pointer_cast<const Settings>(settings);
    if (!own) {
      throw TypeError(QStringLiteral("%1 settings cannot make a %2 integration")
                          .arg(QLatin1String(settings->provider().name), QLatin1String(Settings::kProvider.name)));
    }
    return IntegrationOf(std::move(own));
  }

  const IntegrationProvider& provider() const override { return Settings::kProvider; }
  const IntegrationSettings* baseSettings() const override { return settings_.get(); }
  const std::shared_ptr<const Settings>& settings() const { return settings_; }

 private:
  std::shared_ptr<const Settings> settings_;
};

// The request to export one assessment through one provider.
class ExportRequest {
 public:
  virtual ~ExportRequest() = default;
  QString assessmentId;
  virtual Json toJson() const = 0;
};

// The reply to an export.
class ExportResponse {
 public:
  virtual ~ExportResponse() = default;
  bool success = false;
  QString message;
  std::optional<QString> externalUrl;  // where the created document opens in the provider's app
  Json metadata = Json::object();

 protected:
  // "success" false, "message" empty, "metadata" empty when absent or null; other kinds raise.
  void readCommon(const Json& json);
};

// Sends the line items of one type to one cost code of the provider.
struct LineItemTypeMapping {
  QString lineItemType;  // wire word of the line-item type, e.g. "MATERIAL"
  QString targetCostCode;
  bool isDefault = false;

  static LineItemTypeMapping fromJson(const Json& json);
  Json toJson() const;
  // "LineItemTypeMapping(lineItemType: LABOUR, targetCostCode: 810, isDefault: false)"
  QString toString() const;
  friend bool operator==(const LineItemTypeMapping&, const LineItemTypeMapping&) = default;
};

size_t qHash(const LineItemTypeMapping& mapping, size_t seed = 0);

// "null" for none, for the replies' text forms.
inline QString textOrNull(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }
inline QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace brenk
