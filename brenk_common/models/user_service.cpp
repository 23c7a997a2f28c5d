// The account record's own service operations.

#include <QUrl>

#include "brenk_common/api/service_url.h"
#include "brenk_common/api/api_error.h"
#include "brenk_common/api/direct_request.h"
#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/config.h"
#include "brenk_common/error/centralized_error_handler.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/activity.h"
#include "brenk_common/models/assessment.h"
#include "brenk_common/models/default_configs.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"

namespace brenk {

namespace {

// The fields that create and update complete from a country's defaults. defaultValue and ownValue
// test for the first three by name and treat whatever else they get as currencySymbol, so a key
// added here needs its own branch in both.
const char* const kCompletedKeys[] = {"taxRate", "taxName", "currency", "currencySymbol"};

// Gives the answer as a JSON object or throws, so callers can pass it straight to a fromJson. An
// empty body raises FormatError instead of being read as a record without fields.
Json replyObject(const HttpResponse& response) {
  const std::optional<Json> body = response.json();
  if (!body) throw FormatError(QStringLiteral("The service answered with an empty body"));
  json::requireObject(*body, "answer");
  return *body;
}

// An exception_ptr can't be inspected directly, so it is rethrown here to find its type. Only an
// ApiError with the code HTTP_404 gives true. Other exceptions end in the catch-all and give
// false, and the caller still holds the pointer to rethrow them.
bool isNotFound(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiError& e) {
    return e.code() == QStringLiteral("HTTP_404");
  } catch (...) {
  }
  return false;
}

// Treats an explicit null like a missing key, so {"taxRate": null} is open for completion while
// {"taxRate": 0} is not.
bool absentOrNull(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null();
}

// A default that the country lacks comes back as JSON null, not as an error. The tax rate stays a
// number; the other three are text.
Json defaultValue(const DefaultConfigs& defaults, const char* key) {
  const std::string k = key;
  const auto text = [](const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(); };
  if (k == "taxRate") return defaults.taxRate ? Json(*defaults.taxRate) : Json();
  if (k == "taxName") return text(defaults.taxName);
  if (k == "currency") return text(defaults.currency);
  return text(defaults.currencySymbol);
}

// The same key mapping as defaultValue, but read from the account; null here tells update to fall
// back to the default.
Json ownValue(const User& user, const char* key) {
  const std::string k = key;
  const auto text = [](const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(); };
  if (k == "taxRate") return user.taxRate ? Json(*user.taxRate) : Json();
  if (k == "taxName") return text(user.taxName);
  if (k == "currency") return text(user.currency);
  return text(user.currencySymbol);
}

}  // namespace

QCoro::Task<std::shared_ptr<User>> User::getByEmail(QString email, std::shared_ptr<HttpClientWrapper> httpClient) {
  // Keeps what the caller passed, possibly null, because httpClient is replaced on the next line
  // while the defaults lookup further down takes the caller's own choice.
  const std::shared_ptr<HttpClientWrapper> given = httpClient;
  if (!httpClient) httpClient = co_await DefaultConfigs::getSharedHttpClient();
  const QString url = apiUrl({"users", "by-email"}, ApiQuery().add(QStringLiteral("email"), email));
  std::optional<HttpResponse> response;
  std::exception_ptr failure;
  try {
    response = co_await httpClient->get(url, QStringLiteral("getUserByEmail"));
  } catch (...) {
    failure = std::current_exception();
  }
  // Only a 404 turns into a null result; every other failure leaves with its original exception.
  // Past this block the response is certain to hold a value, which the dereference below relies
  // on.
  if (failure) {
    if (isNotFound(failure)) co_return std::shared_ptr<User>();
    std::rethrow_exception(failure);
  }
  auto user = std::make_shared<User>(User::fromJson(replyObject(*response)));
  // Tax and currency the account lacks come from its country's defaults (in this copy only).
  if (user->country && (!user->taxRate || !user->taxName)) {
    const std::optional<DefaultConfigs> defaults = co_await DefaultConfigs::getByCountry(*user->country, given);
    if (defaults) {
      // Each field is filled only when it has no value, so what the account already has wins. A
      // stored tax rate of 0 counts as a value and is not replaced.
      if (!user->taxRate) user->taxRate = defaults->taxRate;
      if (!user->taxName) user->taxName = defaults->taxName;
      if (!user->currency) user->currency = defaults->currency;
      if (!user->currencySymbol) user->currencySymbol = defaults->currencySymbol;
    }
  }
  co_return user;
}

QCoro::Task<std::shared_ptr<User>> User::create(Json fields, std::shared_ptr<HttpClientWrapper> httpClient) {
  logInfo(QStringLiteral("Creating user profile"));
  json::requireObject(fields, "user fields");
  // A null userType is replaced as well as a missing one.
  if (absentOrNull(fields, "userType")) fields["userType"] = "CONTRACTOR";
  if (const std::optional<QString> country = json::optionalString(fields, "country")) {
    const std::optional<DefaultConfigs> defaults = co_await DefaultConfigs::getByCountry(*country, httpClient);
    if (defaults) {
      // Values the caller gave are kept. Fields {"country": "DE", "taxRate": 0} keep the rate 0
      // and gain taxName, currency and currencySymbol; where the defaults lack one of these, the
      // key is sent as null.
      for (const char* key : kCompletedKeys) {
        if (absentOrNull(fields, key)) fields[key] = defaultValue(*defaults, key);
      }
    }
  }
  // Comes after the defaults lookup so that the lookup receives the client exactly as the caller
  // passed it, null included.
  if (!httpClient) httpClient = co_await DefaultConfigs::getSharedHttpClient();
  const QString requestUrl = apiUrl({"users"});
  const HttpResponse response =
      co_await httpClient->post(requestUrl, fields, QStringLiteral("createUser"));
  // The record is built from the answer, not from the fields sent, so it carries what the service
  // stored, such as the new id.
  co_return std::make_shared<User>(User::fromJson(replyObject(response)));
}

QCoro::Task<Json> User::update(UpdateInput input) {
  // Completion needs both a country and fields to set. An update that only removes keys therefore
  // sends no tax or currency values.
  if (country && input.setInput) {
    json::requireObject(*input.setInput, "setInput");
    const std::optional<DefaultConfigs> defaults = co_await DefaultConfigs::getByCountry(*country);
    if (defaults) {
      for (const char* key : kCompletedKeys) {
        // A value given in setInput stands. Otherwise the account's own value goes before the
        // country's default: with taxRate 7 on the record and only firstName in setInput, the
        // request also carries taxRate 7.
        if (!absentOrNull(*input.setInput, key)) continue;
        const Json own = ownValue(*this, key);
        (*input.setInput)[key] = own.is_null() ? defaultValue(*defaults, key) : own;
      }
    }
  }
  const std::shared_ptr<HttpClientWrapper> client = co_await DefaultConfigs::getSharedHttpClient();
  Json body = input.setInput.value_or(Json::object());
  // Only the key names are sent: {"website": null} becomes "remove": ["website"]. An empty object
  // adds no "remove" key at all.
  if (input.removeInput && input.removeInput->is_object() && !input.removeInput->empty()) {
    Json keys = Json::array();
    for (const auto& [key, value] : input.removeInput->items()) keys.push_back(key);
    body["remove"] = std::move(keys);
  }
  const QString requestUrl = apiUrl({"users", PathId(id, "The user id")});
  const HttpResponse response = co_await client->patch(requestUrl, body,
                                                       QStringLiteral("updateUser"));
  Json answer = replyObject(response);
  // Runs only after a successful answer, so a failed request leaves the record as it was. The
  // caller gets the raw answer either way.
  if (input.updateCurrent) updateFromJson(answer);
  co_return answer;
}

QCoro::Task<std::shared_ptr<Activity>> User::createActivity(Json fields) {
  std::exception_ptr failure;
  std::shared_ptr<Activity> activity;
  try {
    const std::shared_ptr<HttpClientWrapper> client = co_await DefaultConfigs::getSharedHttpClient();
    const QString requestUrl = apiUrl({"account", "activities"});
    const HttpResponse response = co_await client->post(requestUrl, fields,
                                                        QStringLiteral("createActivity"));
    activity = std::make_shared<Activity>(Activity::fromJson(replyObject(response)));
  } catch (...) {
    // Saved so that the failure can be logged below and then rethrown with its original type.
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("[User.createActivity] FAILED to create activity: ") + errorText(failure) +
             QStringLiteral("\nStack trace: (not recorded)"));
    std::rethrow_exception(failure);
  }
  // Reached only without a failure, so the list never gains an entry for an activity the service
  // did not confirm.
  if (activity) activities.push_back(activity);
  co_return activity;
}

QCoro::Task<QList<std::shared_ptr<Assessment>>> User::getAssessments(int first, int offset) {
  // Copied before the first suspension, so a change to the record's email while the client is
  // being fetched does not alter the request.
  const std::optional<QString> userEmail = email;
  const std::shared_ptr<HttpClientWrapper> client = co_await DefaultConfigs::getSharedHttpClient();
  Json body = Json::object();
  body["first"] = first;
  body["offset"] = offset;
  if (userEmail) body["userEmail"] = userEmail->toStdString();
  body["excludeProjectManagement"] = true;
  const QString requestUrl = apiUrl({"assessments"});
  const HttpResponse response =
      co_await client->post(requestUrl, body, QStringLiteral("getAssessments"));
  const std::optional<Json> answer = response.json();
  // An empty list is a valid page and gives an empty result; an empty body or an object raises
  // TypeError naming the kind received.
  if (!answer || !answer->is_array()) {
    throw TypeError(QStringLiteral("The assessments answer is not a list but %1")
                        .arg(answer ? json::kindName(*answer) : QStringLiteral("empty")));
  }
  QList<std::shared_ptr<Assessment>> out;
  // One element that is not an object or does not parse fails the whole call; no partial page is
  // returned.
  for (const Json& element : *answer) {
    json::requireObject(element, "assessment");
    out.push_back(std::make_shared<Assessment>(Assessment::fromJson(element)));
  }
  co_return out;
}

QCoro::Task<> User::addUser(std::shared_ptr<User> invitee) {
  if (!invitee) throw ArgumentError(QStringLiteral("No user to invite"));
  // Membership is judged from the roles loaded in this record, without asking the service. Null
  // entries and roles without a user are skipped, and a match ends the call quietly before any
  // request.
  for (const auto& role : userRoles) {
    if (role && role->user && role->user->id == invitee->id) co_return;
  }
  if (id == invitee->id) throw StateError(QStringLiteral("This user already has access to this entity"));
  const QString endpoint = QStringLiteral("user-roles/invite");  // the request's name in the logs
  const QString inviteeEmail = invitee->email.value_or(QString());
  const QString entityId = id;
  std::exception_ptr failure;
  std::shared_ptr<UserRole> created;
  try {
    const QString token = co_await sessionAccessToken();
    Json body = Json::object();
    body["entityId"] = entityId.toStdString();
    // An invitee without an e-mail is sent as JSON null, while the log lines use an empty text.
    body["targetEmail"] = invitee->email ? Json(invitee->email->toStdString()) : Json();
    body["role"] = "USER";
    const QString requestUrl = apiUrl({"user-roles", "invite"});
    const DirectResponse response = co_await sendDirect("POST", QUrl(requestUrl), token, body);
    // The status is judged here: 200 and 201 count as success, and any other, 204 included, goes
    // to the error branch.
    if (response.status == 200 || response.status == 201) {
      created = std::make_shared<UserRole>(UserRole::fromJson(json::requireObject(json::parse(response.body), "role")));
      // Puts the caller's own object in place of the user read from the answer, so the membership
      // check above finds the invitee by id on the next call.
      created->user = invitee;
    } else {
      const QString text = QString::fromUtf8(response.body);
      logError(QStringLiteral("addUser: HTTP %1 — ").arg(response.status) + text);
      CentralizedErrorHandler::instance().handleApiError(
          endpoint, std::make_exception_ptr(Error(QStringLiteral("HTTP %1: ").arg(response.status) + text)),
          response.status);
      throw Error(QStringLiteral("Failed to invite user: HTTP %1").arg(response.status));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("addUser: error inviting ") + inviteeEmail + QStringLiteral(": ") + errorText(failure));
    CentralizedErrorHandler::instance().handleApiError(endpoint, failure);
    std::rethrow_exception(failure);
  }
  // Appended only after success, when created is certain to be set; a failed invitation leaves
  // userRoles unchanged.
  userRoles.push_back(created);
  logInfo(QStringLiteral("addUser: invited ") + inviteeEmail + QStringLiteral(" to entity ") + entityId);
}

}  // namespace brenk
