#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/record_base.h"

namespace brenk {

class HttpClientWrapper;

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

  // The defaults of a country, or none when the service has none (404). Without a client the
  // program's shared one is used.
  static QCoro::Task<std::optional<DefaultConfigs>> getByCountry(QString country,
                                                                 std::shared_ptr<HttpClientWrapper> httpClient = {});
  // The program's one authenticated client, through the global container.
  static QCoro::Task<std::shared_ptr<HttpClientWrapper>> getSharedHttpClient();
};

}  // namespace brenk
