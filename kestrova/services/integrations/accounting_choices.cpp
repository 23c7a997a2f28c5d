/*
 * Holds the picks, pick-lists and customer search results of an accounting export and signals the
 * view when lists or results change. Its requests are coroutines that take a QPointer to the
 * object and local copies of what they need before waiting, so a reply that comes after the object
 * is gone touches no member. A failed request is logged and leaves the present data in place.
 */
#include "kestrova/services/integrations/accounting_choices.h"

#include <QPointer>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"

namespace kestrova {

std::optional<QString> accountingStoredText(const brenk::Integration& integration, const QString& key) {
  const brenk::IntegrationSettings* settings = integration.baseSettings();
  if (!settings || !settings->customSettings.is_object()) return std::nullopt;
  const auto found = settings->customSettings.find(key.toStdString());
  if (found == settings->customSettings.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw brenk::TypeError(key + QStringLiteral(" is not a text"));
  return QString::fromStdString(found->get<std::string>());
}

brenk::Json accountingFailureProperties(const std::exception_ptr& failure) {
  return brenk::Json{{"error", brenk::errorText(failure).toStdString()}};
}

AccountingChoices::AccountingChoices(const AccountingPlatform& platform, Failures failures, QObject* parent)
    : QObject(parent), platform_(platform), failures_(std::move(failures)) {}

void AccountingChoices::takeStored(const brenk::Integration& integration) {
  customer = accountingStoredText(integration, platform_.customerDefaultKey);
  account = accountingStoredText(integration, platform_.accountDefaultKey);
  tax = accountingStoredText(integration, platform_.taxDefaultKey);
}

QCoro::Task<> AccountingChoices::loadLists() {
  // Both loads start on these calls; the awaits only hold this task until the slower one is done.
  QCoro::Task<> accounts = loadList(AccountingList::accounts);
  QCoro::Task<> taxes = loadList(AccountingList::tax);
  co_await std::move(accounts);
  co_await std::move(taxes);
}

QCoro::Task<> AccountingChoices::loadList(AccountingList list) {
  QPointer<AccountingChoices> self(this);
  // Refers to the platform itself, not to the member, so it stays usable after this object is
  // destroyed as long as the platform lives.
  const AccountingPlatform& platform = platform_;
  const bool accounts = list == AccountingList::accounts;
  const QString failureText = accounts ? failures_.accounts : failures_.tax;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::optional<QList<brenk::Json>>> fetch = fetchAccountingList(platform, list);
    const std::optional<QList<brenk::Json>> records = co_await std::move(fetch);
    if (records && self) {
      // Filled aside first: a record that cannot be read throws before the current list is
      // replaced.
      QList<AccountingEntry> entries;
      for (const brenk::Json& record : *records) {
        entries << accountingEntry(platform, accounts ? AccountingRecord::account : AccountingRecord::tax, record);
      }
      (accounts ? accounts_ : taxes_) = entries;
      emit listChanged(list);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) brenk::logError(failureText, accountingFailureProperties(failure));
}

QCoro::Task<> AccountingChoices::search(QString text) {
  QPointer<AccountingChoices> self(this);
  const AccountingPlatform& platform = platform_;
  const QString failureText = failures_.search;
  // Blank texts take a number too, so a pending reply cannot refill cleared results. If search 2
  // starts while 1 is waiting, reply 1 finds 1 != 2 and is dropped, yet still counts as ended.
  const int number = ++searchesStarted_;
  if (text.trimmed().isEmpty()) {
    results_.clear();
    emit resultsChanged();
    co_return;
  }
  std::exception_ptr failure;
  try {
    QCoro::Task<std::optional<QList<brenk::Json>>> searching = searchAccountingCustomers(platform, text);
    const std::optional<QList<brenk::Json>> records = co_await std::move(searching);
    if (self) ++searchesEnded_;
    // A reply that a newer search overtook is dropped, as is one for a closed view.
    if (records && self && number == searchesStarted_) {
      QList<AccountingEntry> entries;
      for (const brenk::Json& record : *records) entries << accountingEntry(platform, AccountingRecord::customer, record);
      results_ = entries;
      ++searchesApplied_;
      emit resultsChanged();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) brenk::logError(failureText, accountingFailureProperties(failure));
}

}  // namespace kestrova
