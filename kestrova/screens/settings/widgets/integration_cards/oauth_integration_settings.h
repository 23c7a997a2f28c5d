#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <optional>

#include "brenk_common/api/api_retry.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/clock.h"
#include "kestrova/services/integrations/accounting_choices.h"
#include "kestrova/services/integrations/accounting_platform.h"
#include "kestrova/services/shared/debouncer.h"

class QComboBox;
class QCompleter;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;

namespace kestrova {

class BusyButton;

// The settings panel of an accounting platform connected through the service's OAuth flow:
// the connection's status, connecting (the service starts the flow, the authorisation address
// opens in the external browser, the integrations are polled until the connection is
// configured) and disconnecting; once connected, the default export settings (a customer found
// by a search, an account or item and a tax code from the platform's pick-lists, held by its
// `AccountingChoices`) and their save. Xero, MYOB and QuickBooks are configurations of this one
// panel.
class OAuthIntegrationSettings : public QWidget {
  Q_OBJECT

 public:
  // What differs between the platforms besides their requests.
  struct Texts {
    QString nameKey;         // customSettings key of the connected name: "tenantName", "companyName"
    QString namePrefix;      // "Organization: "
    QString customerLabel, customerHint, accountLabel, accountHint, taxLabel, taxHint;
    QString settingsLoadFailed, accountsLoadFailed, taxLoadFailed, searchFailed;
  };
  // The poll's pace and the search's debounce (tests scale them).
  struct Timings {
    std::chrono::milliseconds pollInterval{2000};
    int maxAttempts = 60;
    brenk::RetrySleeper sleeper;  // real timers when empty
    Debouncer::Options searchDebounce{std::chrono::milliseconds(500)};
  };
  static void setTimings(std::optional<Timings> timings);  // none restores the defaults
  static Timings timings();

  OAuthIntegrationSettings(brenk::ProviderContainer& container, const AccountingPlatform& platform, Texts texts,
                           QWidget* parent = nullptr);
  ~OAuthIntegrationSettings() override;

  const AccountingPlatform& platform() const { return platform_; }
  bool isConnected() const;
  bool isConnecting() const { return connecting_; }
  std::optional<QString> defaultCustomer() const { return choices_->customer; }
  std::optional<QString> defaultAccount() const { return choices_->account; }
  std::optional<QString> defaultTax() const { return choices_->tax; }
  QList<AccountingEntry> searchResults() const { return choices_->results(); }
  // Searches whose reply arrived, applied or dropped.
  int searchesEnded() const { return choices_->searchesEnded(); }
  QList<AccountingEntry> accountEntries() const { return choices_->accounts(); }
  QList<AccountingEntry> taxEntries() const { return choices_->taxes(); }

  BusyButton* connectButton() const { return connect_; }
  BusyButton* saveButton() const { return save_; }
  QPushButton* disconnectButton() const { return disconnect_; }
  QLineEdit* searchField() const { return search_; }
  QComboBox* accountBox() const { return accountBox_; }
  QComboBox* taxBox() const { return taxBox_; }
  // The search's debounce (tests move its clock and run it).
  Debouncer& searchDebouncer() { return debounce_; }
  // Chooses the search result at `index` as the default customer, as the suggestion list does.
  void chooseSearchResult(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildStatusBox();
  QWidget* buildDefaults();
  void arrange();
  void refresh();
  void refillBoxes();
  void onSearchChanged(const QString& text);
  void offerSuggestions();

  QCoro::Task<> connectFlow();
  QCoro::Task<> loadSettings();
  QCoro::Task<> saveSettings();
  QCoro::Task<> disconnectFlow();

  brenk::ProviderContainer& container_;
  const AccountingPlatform& platform_;
  Texts texts_;
  bool connecting_ = false;
  bool saving_ = false;
  AccountingChoices* choices_;
  QString previewText_;      // the suggestion the popup shows in the field while it is moved over
  QString chosenText_;       // the text of the last suggestion chosen
  bool narrow_ = false;

  QFrame* status_ = nullptr;
  QLabel* statusIcon_ = nullptr;
  QLabel* statusTitle_ = nullptr;
  QLabel* statusLine_ = nullptr;
  BusyButton* connect_ = nullptr;
  QWidget* defaults_ = nullptr;
  QGridLayout* grid_ = nullptr;
  QWidget* customerBlock_ = nullptr;
  QWidget* accountBlock_ = nullptr;
  QWidget* taxBlock_ = nullptr;
  QWidget* buttons_ = nullptr;
  QLineEdit* search_ = nullptr;
  QCompleter* completer_ = nullptr;
  QStringListModel* suggestions_ = nullptr;
  QComboBox* accountBox_ = nullptr;
  QComboBox* taxBox_ = nullptr;
  BusyButton* save_ = nullptr;
  QPushButton* disconnect_ = nullptr;
  Debouncer debounce_;
  brenk::ProviderSubscription state_;
};

// The three platforms' panels.
class XeroIntegrationSettings : public OAuthIntegrationSettings {
  Q_OBJECT
 public:
  explicit XeroIntegrationSettings(brenk::ProviderContainer& container, QWidget* parent = nullptr);
};

class MyobIntegrationSettings : public OAuthIntegrationSettings {
  Q_OBJECT
 public:
  explicit MyobIntegrationSettings(brenk::ProviderContainer& container, QWidget* parent = nullptr);
};

class QuickBooksIntegrationSettings : public OAuthIntegrationSettings {
  Q_OBJECT
 public:
  explicit QuickBooksIntegrationSettings(brenk::ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace kestrova
