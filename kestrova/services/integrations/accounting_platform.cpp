/*
 * Sends the requests for Xero, MYOB and QuickBooks through one set of functions, steered by a
 * table of path words, reply keys and settings keys for each platform. A request first obtains the
 * session token, then builds its address from the platform's id. Look-ups return none when there
 * is no token or the status is not 200, whereas starting OAuth and saving defaults throw in those
 * cases. The records found are then reduced to a common pair of identifier and label by
 * accountingEntry.
 */
#include "kestrova/services/integrations/accounting_platform.h"

#include <QHostAddress>

#include "brenk_common/api/direct_request.h"
#include "brenk_common/api/service_url.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/integrations/myob.h"
#include "brenk_common/models/integrations/quickbooks.h"
#include "brenk_common/models/integrations/xero.h"

namespace kestrova {

using brenk::Json;

// The static is built once and keeps its address until the program ends, so others can hold a
// reference to it. Values are matched to fields by position, and many share a type, so swapping
// two would still compile but send the wrong word.
const AccountingPlatform& AccountingPlatform::xero() {
  static const AccountingPlatform p{QStringLiteral("xero"), QStringLiteral("Xero"), "account-codes",
                                    QStringLiteral("accountCodes"), "tax-rates", QStringLiteral("taxRates"),
                                    "contacts", QStringLiteral("contacts"), QStringLiteral("defaultContactId"),
                                    QStringLiteral("defaultAccountCode"), QStringLiteral("defaultTaxType")};
  return p;
}

const AccountingPlatform& AccountingPlatform::myob() {
  static const AccountingPlatform p{QStringLiteral("myob"), QStringLiteral("MYOB"), "accounts",
                                    QStringLiteral("accounts"), "tax-codes", QStringLiteral("taxCodes"),
                                    "customers", QStringLiteral("customers"), QStringLiteral("defaultCustomerUid"),
                                    QStringLiteral("defaultAccountUid"), QStringLiteral("defaultTaxCodeUid")};
  return p;
}

// QuickBooks fills the account slot with items: the list, its reply key and the stored default all
// refer to items.
const AccountingPlatform& AccountingPlatform::quickBooks() {
  static const AccountingPlatform p{QStringLiteral("quickbooks"), QStringLiteral("QuickBooks"), "items",
                                    QStringLiteral("items"), "tax-codes", QStringLiteral("taxCodes"),
                                    "customers", QStringLiteral("customers"), QStringLiteral("defaultCustomerId"),
                                    QStringLiteral("defaultItemId"), QStringLiteral("defaultTaxCodeRef")};
  return p;
}

namespace {

QUrl platformUrl(const AccountingPlatform& platform, std::initializer_list<brenk::PathPart> tail) {
  // The platform's id is one of the three fixed words; the tail parts are fixed texts.
  QString address = brenk::serviceUrl(brenk::directRequestBaseUrl(),
                                      {"integrations", brenk::PathId(platform.id, "integration id")});
  // For Xero's customer search the tail {"contacts", "search"} adds "/contacts/search".
  for (const auto& part : tail) address += QLatin1Char('/') + part.text();
  return QUrl(address);
}

// The elements under `key` of a 200 reply (absent: empty); none for another status.
std::optional<QList<Json>> listOf(const brenk::DirectResponse& response, const QString& key) {
  // None and an empty list differ for callers: AccountingChoices keeps its old entries on none and
  // replaces them on an empty list. The body of another status is not parsed.
  if (response.status != 200) return std::nullopt;
  const Json body = brenk::json::parse(response.body);
  if (!body.is_object()) throw brenk::FormatError(QStringLiteral("the reply is not a JSON object"));
  QList<Json> out;
  const auto found = body.find(key.toStdString());
  if (found == body.end() || found->is_null()) return out;
  // A value of the wrong kind is an error, so a changed reply format shows up in the log instead
  // of looking like an empty list.
  if (!found->is_array()) throw brenk::FormatError(QStringLiteral("\"%1\" is not a list").arg(key));
  for (const Json& element : *found) out.push_back(element);
  return out;
}

}  // namespace

QCoro::Task<std::optional<QString>> accountingAccessToken() {
  std::optional<QString> token;
  QString failure;
  try {
    token = co_await brenk::sessionAccessToken();
  } catch (...) {
    failure = brenk::errorText(std::current_exception());
  }
  // A thrown error and an empty token are logged; having no token at all passes through silently.
  // Callers see none in each of these cases.
  if (!failure.isEmpty() || (token && token->isEmpty())) {
    brenk::logError(QStringLiteral("Failed to get access token"),
                    Json{{"error", (failure.isEmpty() ? QStringLiteral("empty token") : failure).toStdString()}});
    co_return std::nullopt;
  }
  co_return token;
}

// Accepts https for any host, but plain http only for this machine. Relative addresses, those
// without a host and other schemes are refused.
bool isLaunchableAuthorizationUrl(const QUrl& url) {
  if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  const QString host = url.host().toLower();
  // A host name that is not an IP address gives a null QHostAddress, which is not loopback. The
  // whole 127 range and ::1 pass.
  return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

// Returns the address to open and leaves the opening to the caller. Every way of not getting a
// usable one ends in an exception.
QCoro::Task<QUrl> startAccountingOAuth(const AccountingPlatform& platform) {
  const std::optional<QString> token = co_await accountingAccessToken();
  if (!token) throw brenk::Error(QStringLiteral("Not authenticated"));
  const QUrl address = platformUrl(platform, {"oauth", "start"});
  const brenk::DirectResponse response = co_await brenk::sendDirect("POST", address, *token);
  if (response.status != 200) {
    throw brenk::Error(QStringLiteral("Failed to start OAuth flow: ") + QString::fromUtf8(response.body));
  }
  QString authUrl;
  Json body;
  try {
    body = brenk::json::parse(response.body);
  } catch (const brenk::FormatError&) {
    // An unreadable reply names no address.
  }
  // After a failed parse the body is still null, so it fails is_object() and ends in the same
  // "Invalid OAuth URL received" as a missing or non-text authUrl.
  if (body.is_object() && body.contains("authUrl") && body["authUrl"].is_string()) {
    authUrl = QString::fromStdString(body["authUrl"].get<std::string>()).trimmed();
  }
  if (authUrl.isEmpty()) throw brenk::Error(QStringLiteral("Invalid OAuth URL received"));
  // Strict mode makes a malformed address invalid instead of repairing it, and the next check then
  // refuses it.
  const QUrl url(authUrl, QUrl::StrictMode);
  if (!isLaunchableAuthorizationUrl(url)) throw brenk::Error(QStringLiteral("Could not launch OAuth URL"));
  co_return url;
}

QCoro::Task<std::optional<QList<Json>>> fetchAccountingList(const AccountingPlatform& platform, AccountingList list) {
  const std::optional<QString> token = co_await accountingAccessToken();
  if (!token) co_return std::nullopt;
  const bool accounts = list == AccountingList::accounts;
  const QUrl address = platformUrl(platform, {accounts ? platform.accountsPath : platform.taxPath});
  const brenk::DirectResponse response = co_await brenk::sendDirect("GET", address, *token);
  co_return listOf(response, accounts ? platform.accountsKey : platform.taxKey);
}

QCoro::Task<std::optional<QList<Json>>> searchAccountingCustomers(const AccountingPlatform& platform, QString query) {
  const std::optional<QString> token = co_await accountingAccessToken();
  if (!token) co_return std::nullopt;
  const QUrl address = platformUrl(platform, {platform.searchPath, "search"});
  // The search text travels in the JSON body, so it needs no URL encoding.
  const Json body{{"query", query.toStdString()}};
  const brenk::DirectResponse response = co_await brenk::sendDirect("POST", address, *token, body);
  co_return listOf(response, platform.searchKey);
}

// Throws when signed out or on a status other than 200, so the caller learns that nothing was
// confirmed as saved. A 200 reply's body is not read.
QCoro::Task<> saveAccountingDefaults(const AccountingPlatform& platform, Json customSettings) {
  const std::optional<QString> token = co_await accountingAccessToken();
  if (!token) throw brenk::Error(QStringLiteral("Not authenticated"));
  const QUrl address = platformUrl(platform, {"settings"});
  const Json body{{"customSettings", customSettings}};
  const brenk::DirectResponse response = co_await brenk::sendDirect("POST", address, *token, body);
  if (response.status != 200) {
    throw brenk::Error(QStringLiteral("Failed to save settings: ") + QString::fromUtf8(response.body));
  }
}

// Returns the identifier first and the label second. The identifier differs by platform: Xero
// accounts go by their code and Xero taxes by their tax type, while MYOB uses the uid throughout.
AccountingEntry accountingEntry(const AccountingPlatform& platform, AccountingRecord kind, const Json& record) {
  if (platform.id == QLatin1String("xero")) {
    // Each case returns. A new AccountingRecord value without a case here would run on into the
    // QuickBooks code below.
    switch (kind) {
      case AccountingRecord::customer: {
        const auto contact = brenk::XeroContact::fromJson(record);
        return {contact.contactId, contact.name};
      }
      case AccountingRecord::account: {
        const auto code = brenk::XeroAccountCode::fromJson(record);
        return {code.code, code.toString()};
      }
      case AccountingRecord::tax: {
        const auto rate = brenk::XeroTaxRate::fromJson(record);
        return {rate.taxType, rate.toString()};
      }
    }
  }
  if (platform.id == QLatin1String("myob")) {
    switch (kind) {
      case AccountingRecord::customer: {
        const auto customer = brenk::MyobCustomer::fromJson(record);
        return {customer.uid, customer.displayName};
      }
      case AccountingRecord::account: {
        const auto account = brenk::MyobAccount::fromJson(record);
        return {account.uid, account.toString()};
      }
      case AccountingRecord::tax: {
        const auto code = brenk::MyobTaxCode::fromJson(record);
        return {code.uid, code.toString()};
      }
    }
  }
  // Any platform id other than the two above is read as QuickBooks, so a fourth platform needs its
  // own branch before this point.
  switch (kind) {
    case AccountingRecord::customer: {
      const auto customer = brenk::QuickBooksCustomer::fromJson(record);
      return {customer.id, customer.displayName};
    }
    case AccountingRecord::account: {
      const auto item = brenk::QuickBooksItem::fromJson(record);
      return {item.id, item.name};
    }
    // Tax leaves the switch for the shared return at the end, which gives the function a result on
    // every path.
    case AccountingRecord::tax:
      break;
  }
  const auto code = brenk::QuickBooksTaxCode::fromJson(record);
  return {code.id, code.name};
}

}  // namespace kestrova
