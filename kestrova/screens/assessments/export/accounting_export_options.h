#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/export/export_options.h"
#include "kestrova/services/integrations/accounting_choices.h"
#include "kestrova/services/integrations/accounting_platform.h"
#include "kestrova/services/shared/debouncer.h"

class QComboBox;
class QCompleter;
class QLineEdit;
class QStackedLayout;
class QStringListModel;

namespace kestrova {

// The options of an export to an accounting platform: a customer found by a search, an account
// (or item) and a tax code from the platform's pick-lists and, for MYOB and QuickBooks, a
// grouping of the line items. It starts from the company's defaults in the platform's
// integration settings (reported once, before the pick-lists arrive) and reports after every
// change. The look-ups go straight to the service with the session's token; failures only
// leave the lists as they were (logged). The choices and their lists are its
// `AccountingChoices`. Xero, MYOB and QuickBooks are configurations of it.
class AccountingExportOptions : public QWidget {
  Q_OBJECT

 public:
  struct Texts {
    QString customerLabel, customerHint, accountLabel, accountHint, taxLabel, taxHint;
    QString customerKey, accountKey, taxKey;  // the option keys reported
    bool grouping = false;                    // whether "Group By" is offered (reported as "groupBy")
    QString defaultsFailed, accountsFailed, taxFailed, searchFailed;
  };
  // The customer search's debounce (500 ms); tests give a fake clock. None restores the default.
  static void setSearchDebounce(std::optional<Debouncer::Options> options);

  AccountingExportOptions(brenk::ProviderContainer& container, const AccountingPlatform& platform, Texts texts,
                          ExportOptionsChanged onOptionsChanged, QWidget* parent = nullptr);
  ~AccountingExportOptions() override;

  const AccountingPlatform& platform() const { return platform_; }
  ExportOptions options() const;
  bool isLoading() const { return loading_; }
  bool pickListsLoaded() const { return listsDone_; }
  QList<AccountingEntry> searchResults() const { return choices_->results(); }
  QList<AccountingEntry> accountEntries() const { return choices_->accounts(); }
  QList<AccountingEntry> taxEntries() const { return choices_->taxes(); }
  QLineEdit* searchField() const { return search_; }
  QComboBox* accountBox() const { return accountBox_; }
  QComboBox* taxBox() const { return taxBox_; }
  QComboBox* groupBox() const { return groupBox_; }
  Debouncer& searchDebouncer() { return debounce_; }
  int searchesApplied() const { return choices_->searchesApplied(); }
  // Searches whose reply arrived, applied or dropped.
  int searchesEnded() const { return choices_->searchesEnded(); }
  // Chooses the search result at `index`, as the suggestion list does.
  void chooseSearchResult(int index);

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  QCoro::Task<> loadDefaults();
  void onSearchChanged(const QString& text);
  void offerSuggestions();
  void refillBoxes();
  void setLoading(bool loading);
  void report();

  brenk::ProviderContainer& container_;
  const AccountingPlatform& platform_;
  Texts texts_;
  ExportOptionsChanged onOptionsChanged_;
  AccountingChoices* choices_;
  QString groupBy_;
  bool loading_ = false;
  bool listsDone_ = false;
  Debouncer debounce_;
  QStackedLayout* stack_ = nullptr;
  QLineEdit* search_ = nullptr;
  QStringListModel* suggestions_ = nullptr;
  QCompleter* completer_ = nullptr;
  QComboBox* accountBox_ = nullptr;
  QComboBox* taxBox_ = nullptr;
  QComboBox* groupBox_ = nullptr;
};

class XeroExportOptions : public AccountingExportOptions {
  Q_OBJECT
 public:
  XeroExportOptions(brenk::ProviderContainer& container, ExportOptionsChanged onOptionsChanged,
                    QWidget* parent = nullptr);
};

class MyobExportOptions : public AccountingExportOptions {
  Q_OBJECT
 public:
  MyobExportOptions(brenk::ProviderContainer& container, ExportOptionsChanged onOptionsChanged,
                    QWidget* parent = nullptr);
};

class QuickBooksExportOptions : public AccountingExportOptions {
  Q_OBJECT
 public:
  QuickBooksExportOptions(brenk::ProviderContainer& container, ExportOptionsChanged onOptionsChanged,
                          QWidget* parent = nullptr);
};

}  // namespace kestrova
