#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

#include "brenk_common/models/integrations/fergus_pick_lists.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/export/export_options.h"
#include "kestrova/widgets/searchable_dropdown.h"

class QToolButton;
class QVBoxLayout;

namespace kestrova {

class FergusCreateDialog;

// The options of an export to a Fergus account: the customer, site and job the scope goes to,
// picked from the account's searchable lists, and the creation of a missing customer, site or
// job. Reports "customerId", "siteId" and "jobId" (decimal texts, each while chosen) after its
// first frame and after every choice and creation.
class FergusExportOptions : public QWidget {
  Q_OBJECT

 public:
  FergusExportOptions(brenk::ProviderContainer& container, std::optional<QString> instanceId,
                      ExportOptionsChanged onOptionsChanged, QWidget* parent = nullptr);

  ExportOptions options() const;
  const std::optional<brenk::FergusCustomer>& customer() const { return customer_; }
  const std::optional<brenk::FergusSite>& site() const { return site_; }
  const std::optional<brenk::FergusJob>& job() const { return job_; }

  SearchableDropdown<brenk::FergusCustomer>* customerPicker() const { return customerPicker_; }
  SearchableDropdown<brenk::FergusSite>* sitePicker() const { return sitePicker_; }
  SearchableDropdown<brenk::FergusJob>* jobPicker() const { return jobPicker_; }
  QToolButton* createCustomerButton() const { return createCustomer_; }
  QToolButton* createSiteButton() const { return createSite_; }
  QToolButton* createJobButton() const { return createJob_; }
  // The creation dialog on show, if any.
  FergusCreateDialog* createDialog() const;

  void chooseCustomer(const brenk::FergusCustomer& customer);
  void chooseSite(const brenk::FergusSite& site);
  void chooseJob(const brenk::FergusJob& job);

  // Each opens its dialog and, when confirmed and complete, creates the record in Fergus.
  QCoro::Task<> showCreateCustomerDialog();
  QCoro::Task<> showCreateSiteDialog();
  QCoro::Task<> showCreateJobDialog();

  // The rows' texts of the pickers (title, subtitle).
  static std::pair<QString, QString> customerRowTexts(const brenk::FergusCustomer& customer);
  static std::pair<QString, QString> siteRowTexts(const brenk::FergusSite& site);
  static std::pair<QString, QString> jobRowTexts(const brenk::FergusJob& job);

 private:
  void rebuildJobPicker();
  void refresh();
  void report();
  QCoro::Task<int> runDialog(FergusCreateDialog* dialog);

  brenk::ProviderContainer& container_;
  std::optional<QString> instanceId_;
  ExportOptionsChanged onOptionsChanged_;
  std::optional<brenk::FergusCustomer> customer_;
  std::optional<brenk::FergusSite> site_;
  std::optional<brenk::FergusJob> job_;
  QVBoxLayout* jobRow_ = nullptr;
  SearchableDropdown<brenk::FergusCustomer>* customerPicker_ = nullptr;
  SearchableDropdown<brenk::FergusSite>* sitePicker_ = nullptr;
  SearchableDropdown<brenk::FergusJob>* jobPicker_ = nullptr;
  QToolButton* createCustomer_ = nullptr;
  QToolButton* createSite_ = nullptr;
  QToolButton* createJob_ = nullptr;
  // The customer the job picker lists the jobs of (set once it is made).
  std::optional<std::optional<qint64>> jobPickerFor_;
};

}  // namespace kestrova
