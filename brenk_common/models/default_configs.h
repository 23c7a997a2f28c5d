#pragma once

#include <QString>
#include <optional>

#include "brenk_common/models/record_base.h"

namespace brenk {

// The service's commercial defaults for one country: rates, sales tax and currency.
class DefaultConfigs : public BaseModel {
 public:
  using BaseModel::BaseModel;

  QString country;
  std::optional<double> labourRate;
  std::optional<double> marginRate;
  std::optional<double> materialRate;
  std::optional<double> taxRate;
  std::optional<QString> taxName;
  std::optional<QString> currency;
  std::optional<QString> currencySymbol;

  // "id" and "country" must be text; rates take any JSON number.
  static DefaultConfigs fromJson(const Json& json);
  // "id" and "country" always, then every other key that is set, then the dates.
  Json toJson() const override;
  FieldMap toMap() const override;
};

}  // namespace brenk
