#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <exception>
#include <optional>

#include "brenk_common/models/integrations/integration_settings.h"
#include "brenk_common/utils/json.h"
#include "kestrova/services/integrations/accounting_platform.h"

namespace kestrova {

// The text under `key` of the integration's stored custom settings; none when absent or null,
// a TypeError for another kind.
std::optional<QString> accountingStoredText(const brenk::Integration& integration, const QString& key);
// The properties a failed accounting request is logged with: {"error": its text}.
brenk::Json accountingFailureProperties(const std::exception_ptr& failure);

// The three choices of an export to an accounting platform, as its export options and its
// default export settings hold them: a customer found by a search, an account (or item) and a
// tax code from the platform's pick-lists, and the lists and search results they come from. No
// widgets: the view fills its boxes and suggestions on `listChanged` and `resultsChanged`.
class AccountingChoices : public QObject {
  Q_OBJECT

 public:
  // The log messages of failed look-ups.
  struct Failures {
    QString accounts, tax, search;
  };
  AccountingChoices(const AccountingPlatform& platform, Failures failures, QObject* parent = nullptr);

  const AccountingPlatform& platform() const { return platform_; }
  std::optional<QString> customer, account, tax;
  const QList<AccountingEntry>& accounts() const { return accounts_; }
  const QList<AccountingEntry>& taxes() const { return taxes_; }
  const QList<AccountingEntry>& results() const { return results_; }
  int searchesStarted() const { return searchesStarted_; }
  // Searches whose reply arrived, applied or dropped; and those applied.
  int searchesEnded() const { return searchesEnded_; }
  int searchesApplied() const { return searchesApplied_; }

  // The three choices from the integration's stored defaults (absent ones become none).
  void takeStored(const brenk::Integration& integration);
  // Loads both pick-lists at once and ends when both have; a failed one is logged and stays.
  QCoro::Task<> loadLists();
  // Searches the customers for `text`; only the reply of the latest search started is applied
  // (none after the holder is gone). A blank text clears the results without a request.
  QCoro::Task<> search(QString text);

 signals:
  void listChanged(AccountingList list);
  void resultsChanged();

 private:
  QCoro::Task<> loadList(AccountingList list);

  const AccountingPlatform& platform_;
  Failures failures_;
  QList<AccountingEntry> accounts_, taxes_, results_;
  int searchesStarted_ = 0;
  int searchesEnded_ = 0;
  int searchesApplied_ = 0;
};

}  // namespace kestrova
