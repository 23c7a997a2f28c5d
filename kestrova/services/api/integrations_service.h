#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/integrations/fergus.h"
#include "brenk_common/models/integrations/fergus_pick_lists.h"
#include "brenk_common/models/integrations/integration_settings.h"
#include "brenk_common/utils/json.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

// The accounting and job-management integrations. The service holds the connections and talks
// to the providers; this client lists them, manages the Fergus accounts, and asks the service
// to export an assessment. Every call is timed and logged, accepts only its one expected status
// ("Failed to ...: " + body for another 2xx status; a creation is complete on any success status,
// since the service has acted), and reports every failure once to the
// central error reporter before raising it unchanged. Credentials (the Fergus API token) travel
// only in the request body and are never logged.
class IntegrationsService : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;
  using SettingsList = QList<std::shared_ptr<const brenk::IntegrationSettings>>;

  QCoro::Task<SettingsList> listIntegrations() const;
  QCoro::Task<SettingsList> listInstances(QString integrationId) const;
  QCoro::Task<> createInstance(QString displayName, brenk::FergusAuth auth,
                               std::optional<brenk::Json> customSettings = std::nullopt) const;
  QCoro::Task<> updateInstance(QString instanceId, std::optional<QString> displayName, brenk::FergusAuth auth,
                               std::optional<brenk::Json> customSettings = std::nullopt) const;
  QCoro::Task<> deleteInstance(QString instanceId) const;
  QCoro::Task<> setDefaultInstance(QString instanceId) const;
  QCoro::Task<> disable(QString integrationId) const;
  // Never fails: any failure is reported and gives false.
  QCoro::Task<bool> testConnection() const;
  QCoro::Task<std::shared_ptr<const brenk::ExportResponse>> exportAssessment(
      QString integrationId, std::shared_ptr<const brenk::ExportRequest> request) const;
  QCoro::Task<std::shared_ptr<const brenk::ExportResponse>> exportWithInstance(
      QString integrationId, QString instanceId, std::shared_ptr<const brenk::ExportRequest> request) const;

  // Fergus pick-lists: pages of 50 by offset; `instanceId` names the Fergus account.
  QCoro::Task<brenk::FergusCustomerListResponse> getFergusCustomers(
      std::optional<QString> search, int offset, std::optional<QString> instanceId = std::nullopt) const;
  QCoro::Task<brenk::FergusSiteListResponse> getFergusSites(std::optional<QString> search, int offset,
                                                            std::optional<QString> instanceId = std::nullopt) const;
  QCoro::Task<brenk::FergusJobListResponse> getFergusJobsByCustomer(
      qint64 customerId, std::optional<QString> search, int offset,
      std::optional<QString> instanceId = std::nullopt) const;

  struct NewFergusCustomer {
    QString customerFullName;
    std::optional<QString> firstName, lastName, company, email, phone;
  };
  QCoro::Task<brenk::FergusCustomer> createFergusCustomer(NewFergusCustomer customer,
                                                          std::optional<QString> instanceId = std::nullopt) const;
  struct NewFergusSite {
    QString name;
    QString address1;
    std::optional<QString> addressCity, addressPostcode, firstName, lastName, company;
  };
  QCoro::Task<brenk::FergusSite> createFergusSite(NewFergusSite site,
                                                  std::optional<QString> instanceId = std::nullopt) const;
  QCoro::Task<brenk::FergusJob> createFergusJob(QString title, QString description, qint64 customerId, qint64 siteId,
                                                std::optional<QString> instanceId = std::nullopt) const;

  // The bodies as sent (keys in the order the service expects).
  static brenk::Json instanceBody(const std::optional<QString>& displayName, const brenk::FergusAuth& auth,
                                  const std::optional<brenk::Json>& customSettings);
  static brenk::Json customerBody(const NewFergusCustomer& customer);
  static brenk::Json siteBody(const NewFergusSite& site);
  // The export reply read as the integration's kind (Fergus for an unknown id).
  static std::shared_ptr<const brenk::ExportResponse> exportResponseFor(const QString& integrationId,
                                                                       const brenk::Json& json);
};

}  // namespace kestrova
