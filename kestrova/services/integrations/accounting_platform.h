#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

#include "brenk_common/utils/json.h"

namespace kestrova {

// One of the accounting platforms the service connects through its OAuth flow (Xero, MYOB,
// QuickBooks): where its pick-lists, customer search and default export settings live, the
// reply keys, and the customSettings keys of its three defaults.
struct AccountingPlatform {
  QString id;    // "xero", "myob", "quickbooks": the path segment after "/go-api/integrations/"
  QString name;  // "Xero"
  const char* accountsPath;  // "account-codes"
  QString accountsKey;       // "accountCodes"
  const char* taxPath;       // "tax-rates"
  QString taxKey;            // "taxRates"
  const char* searchPath;    // "contacts": the search is POST <searchPath>/search
  QString searchKey;         // "contacts"
  QString customerDefaultKey;  // "defaultContactId"
  QString accountDefaultKey;   // "defaultAccountCode"
  QString taxDefaultKey;       // "defaultTaxType"

  static const AccountingPlatform& xero();
  static const AccountingPlatform& myob();
  static const AccountingPlatform& quickBooks();
};

// The platforms' plain requests: sent once with the session's access token, straight to the
// service (no retry, no error mapping), judged by their status. The token and the Authorization
// header are never logged.

// The session's access token, or none; a failure is logged as "Failed to get access token".
QCoro::Task<std::optional<QString>> accountingAccessToken();

// Starts the platform's OAuth flow and gives the authorisation address. Raises an Error with
// "Not authenticated" (no token), "Failed to start OAuth flow: " and the reply body (a status
// other than 200), "Invalid OAuth URL received" (no usable "authUrl") or "Could not launch OAuth
// URL" (an address the browser may not be sent to).
QCoro::Task<QUrl> startAccountingOAuth(const AccountingPlatform& platform);
// An authorisation address the external browser may open: absolute https, or http to a
// loopback host (a local service).
bool isLaunchableAuthorizationUrl(const QUrl& url);

// The list of the platform's account (or item) or tax pick-list: the elements under its reply
// key (absent: empty) for status 200, none for another status or without a token. A transport
// failure or a reply that is not a JSON object raises.
enum class AccountingList { accounts, tax };
QCoro::Task<std::optional<QList<brenk::Json>>> fetchAccountingList(const AccountingPlatform& platform,
                                                                   AccountingList list);
// The platform's customers matching `query` (sent as typed, in the JSON body only), as
// fetchAccountingList answers.
QCoro::Task<std::optional<QList<brenk::Json>>> searchAccountingCustomers(const AccountingPlatform& platform,
                                                                         QString query);
// Stores the defaults as {"customSettings": customSettings}. Raises "Not authenticated" or
// "Failed to save settings: " and the reply body for a status other than 200.
QCoro::Task<> saveAccountingDefaults(const AccountingPlatform& platform, brenk::Json customSettings);

// One entry of a pick-list or of the customer search: the value stored and the text shown.
struct AccountingEntry {
  QString value;
  QString text;
  friend bool operator==(const AccountingEntry&, const AccountingEntry&) = default;
};
// The entry of one record the platform sent, read by the platform's own record kind (Xero
// contacts, account codes and tax rates; MYOB customers, accounts and tax codes; QuickBooks
// customers, items and tax codes). A record without its required keys raises.
enum class AccountingRecord { customer, account, tax };
AccountingEntry accountingEntry(const AccountingPlatform& platform, AccountingRecord kind, const brenk::Json& record);

}  // namespace kestrova
