/*
 * Runs calls to the Xero, QuickBooks, MYOB and Fergus integrations, with the same timing and
 * logging around them. An operation fills a Call record with an address, log texts and three
 * functions: one sends the request, one reads the reply and one lists properties for the success
 * line. It hands the record to run, which checks the status and either returns the result or
 * reports the failure and throws. Testing the connection follows similar steps in its own code,
 * since it answers false where run would throw. Bodies are built before the request starts, so the
 * record does not refer back to the service object.
 */
#include "kestrova/services/api/integrations_service.h"

#include <chrono>

#include "brenk_common/error/centralized_error_handler.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/integrations/myob.h"
#include "brenk_common/models/integrations/quickbooks.h"
#include "brenk_common/models/integrations/xero.h"

namespace kestrova {

using brenk::Json;
namespace json = brenk::json;

namespace {

using SteadyClock = std::chrono::steady_clock;
using Properties = QList<QPair<QString, QString>>;

// Turns the ordered pairs into one JSON object for the log. An empty list gives an empty object,
// and if a key occurs twice the later value replaces the earlier one, so keys within one list
// should be distinct.
Json propertiesJson(const Properties& properties) {
  Json out = Json::object();
  for (const auto& [key, value] : properties) out[key.toStdString()] = value.toStdString();
  return out;
}

// Log properties are all text, so flags are written as words.
QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// One integration call as every operation of the client runs it.
template <typename T>
struct Call {
  // Goes to the log only. The verb really used is fixed by the function stored in send, so the two
  // must be changed together.
  QString method;
  // Used for logging and error reports. The send function holds its own copy of the address, so
  // changing this field alone does not redirect the request.
  QString endpoint;
  // Compared for equality when creation is false: with 200 here, a reply of 204 counts as a
  // failure.
  int expectedStatus = 200;
  // A creation: any success status completes it, since the service has acted (failing it would
  // have the user create the same thing again).
  bool creation = false;
  QString startText;
  Properties startProperties;
  QString successText;
  // The reply body is appended directly, so the text must end with its own separator: "Failed to
  // delete instance: " and the body "locked" give "Failed to delete instance: locked".
  QString errorText;
  // Called once by run, inside its try block, so an exception thrown while the request is being
  // set up is treated like one thrown during the wait. It must own whatever it captures, because
  // it is kept across the suspension.
  std::function<QCoro::Task<brenk::HttpResponse>()> send;
  // The result of the expected reply, and the success properties of it (duration added last
  // unless the operation places it itself).
  std::function<T(const brenk::HttpResponse&)> read;
  // Gets the result by const reference because run still has to return it afterwards. It also runs
  // inside the try block, so an exception here fails a call whose reply was already read.
  std::function<Properties(const T&, const QString& duration)> successProperties;
};

// A 2xx status other than the expected one: reported with status and body, then raised as a
// plain Error "<error text><body>".
[[noreturn]] void failUnexpected(const QString& endpoint, const QString& errorText, const brenk::HttpResponse& r,
                                 std::chrono::microseconds elapsed) {
  // Built once so that the reported error and the thrown one carry the same text.
  const QString message = errorText + r.body;
  brenk::CentralizedErrorHandler::instance().handleApiError(
      endpoint, std::make_exception_ptr(brenk::Error(message)), r.statusCode, r.body, elapsed);
  throw brenk::Error(message);
}

// Carries one Call from start line to result. The order is: log the start, send, log the call with
// its status, check the status, read the reply, log the success. The record is taken by value so
// that its functions and texts live in the coroutine frame for as long as the request is pending;
// callers move theirs in and must not use it afterwards.
template <typename T>
QCoro::Task<T> run(Call<T> call) {
  // The steady clock cannot jump when the system time is changed, so the measured durations are
  // never negative.
  const auto start = SteadyClock::now();
  const auto elapsed = [start] {
    return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start);
  };
  brenk::logInfo(call.startText, propertiesJson(call.startProperties));
  std::exception_ptr failure;
  // Optional so that the result type needs no default constructor and can be filled inside the try
  // block but returned after it.
  std::optional<T> result;
  try {
    auto sending = call.send();
    const brenk::HttpResponse response = co_await std::move(sending);
    // For a creation that names 201, replies of 200 or 204 pass as well, because the range decides
    // and expectedStatus is not consulted. For other calls only the exact status passes.
    const bool expected = call.creation ? (response.statusCode >= 200 && response.statusCode <= 299)
                                        : response.statusCode == call.expectedStatus;
    // Logged before the status is acted on, so a call with an unexpected status also leaves its
    // line, marked as not successful.
    brenk::LogUtils::logApiCall(call.endpoint, call.method, elapsed(), expected, response.statusCode);
    if (!expected) {
      failUnexpected(call.endpoint, call.errorText, response, elapsed());
    }
    // Reached only with an accepted status. A reply that cannot be decoded throws here and takes
    // the failure path, so the success line is not written for it.
    result.emplace(call.read(response));
    // Whole milliseconds, rounded down: 12,750 microseconds are logged as "12", and anything under
    // 1,000 as "0".
    const QString duration =
        QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed()).count());
    brenk::logInfo(call.successText, propertiesJson(call.successProperties(*result, duration)));
  } catch (...) {
    failure = std::current_exception();
  }
  // Rethrowing the stored pointer keeps the exception's original type, so a caller can still tell
  // a TypeError from a plain Error.
  if (failure) {
    brenk::CentralizedErrorHandler::instance().handleApiError(call.endpoint, failure, std::nullopt, std::nullopt,
                                                             elapsed());
    std::rethrow_exception(failure);
  }
  // The result is certainly filled here: the try block either reached emplace and finished, or
  // left an exception that was rethrown above.
  co_return T(std::move(*result));
}

// Operations without a result.
struct Done {};

// Common entry for the readers that need a body: it gives them the reply as a JSON object, under
// one name for error texts.
Json replyObject(const brenk::HttpResponse& response) { return brenk::reply::object(response, "integration reply"); }

// Query of the paged lists. The page size is fixed at 50, so callers page by raising the offset:
// 0, 50, 100 for the first three pages. The same 50 is written again in listStart for the log, and
// both must change together.
brenk::ApiQuery listQuery(const std::optional<QString>& search, int offset, const std::optional<QString>& instanceId) {
  brenk::ApiQuery query;
  query.addIfNotEmpty(QStringLiteral("search"), search);
  query.add(QStringLiteral("limit"), QStringLiteral("50"));
  query.add(QStringLiteral("offset"), QString::number(offset));
  query.addIfNotEmpty(QStringLiteral("instanceId"), instanceId);
  return query;
}

// Creations take no search or paging; the chosen instance travels in the address and not in the
// body.
brenk::ApiQuery createQuery(const std::optional<QString>& instanceId) {
  brenk::ApiQuery query;
  query.addIfNotEmpty(QStringLiteral("instanceId"), instanceId);
  return query;
}

// Absent and empty differ here: an absent value leaves the key out, while a present empty string
// is written as "".
void putIfPresent(Json& out, const char* key, const std::optional<QString>& value) {
  if (value) out[key] = value->toStdString();
}

// Works for page types that have items, total and hasMore. The items are dereferenced without a
// test, so a page must have them set. The count is the size of this page and total is the figure
// the page carries: a page of 50 out of 120 logs 50 and 120.
template <typename Page>
Properties pageProperties(const Page& page, const QString& duration) {
  return {{QStringLiteral("count"), QString::number(page.items->size())},
          {QStringLiteral("total"), QString::number(page.total)},
          {QStringLiteral("hasMore"), boolText(page.hasMore)},
          {QStringLiteral("duration"), duration}};
}

// Returns a reference into the given body, valid only as long as that body. The creation readers
// pass a temporary, which lives until the end of the full expression, so they must decode the
// value in that same expression and not keep the reference.
const Json& requireKey(const Json& body, const char* key) {
  const Json* value = json::find(body, key);
  if (!value) throw brenk::TypeError(QStringLiteral("%1: expected a Map, got null").arg(QLatin1String(key)));
  return *value;
}

}  // namespace

// Shared by creating and updating an instance. The auth object is written in both cases; an absent
// name or absent settings leave their key out instead of sending null.
Json IntegrationsService::instanceBody(const std::optional<QString>& displayName, const brenk::FergusAuth& auth,
                                       const std::optional<Json>& customSettings) {
  Json body = Json::object();
  putIfPresent(body, "displayName", displayName);
  body["auth"] = auth.toJson();
  if (customSettings) body["customSettings"] = *customSettings;
  return body;
}

Json IntegrationsService::customerBody(const NewFergusCustomer& c) {
  Json body = Json::object();
  body["customerFullName"] = c.customerFullName.toStdString();
  // The contact exists as soon as one of the five values is present, even if empty. With only a
  // phone number set, the body gets a mainContact holding just contactItems with one entry of type
  // "phone".
  if (c.firstName || c.lastName || c.company || c.email || c.phone) {
    Json contact = Json::object();
    putIfPresent(contact, "firstName", c.firstName);
    putIfPresent(contact, "lastName", c.lastName);
    putIfPresent(contact, "company", c.company);
    Json items = Json::array();
    // Unlike the names, an empty email or phone is dropped, so no contact item has an empty value.
    // If both are dropped, the contactItems key is left out too.
    if (c.email && !c.email->isEmpty()) items.push_back(Json{{"type", "email"}, {"value", c.email->toStdString()}});
    if (c.phone && !c.phone->isEmpty()) items.push_back(Json{{"type", "phone"}, {"value", c.phone->toStdString()}});
    if (!items.empty()) contact["contactItems"] = std::move(items);
    body["mainContact"] = std::move(contact);
  }
  return body;
}

// The address object is always sent with at least address1, while the contact appears only if a
// first name, last name or company is present. City and postcode are added separately when given.
Json IntegrationsService::siteBody(const NewFergusSite& s) {
  Json body = Json::object();
  body["name"] = s.name.toStdString();
  if (s.firstName || s.lastName || s.company) {
    Json contact = Json::object();
    putIfPresent(contact, "firstName", s.firstName);
    putIfPresent(contact, "lastName", s.lastName);
    putIfPresent(contact, "company", s.company);
    body["defaultContact"] = std::move(contact);
  }
  Json address = Json::object();
  address["address1"] = s.address1.toStdString();
  putIfPresent(address, "addressCity", s.addressCity);
  putIfPresent(address, "addressPostcode", s.addressPostcode);
  body["siteAddress"] = std::move(address);
  return body;
}

// Chooses the reply type by the integration's id. The comparison is exact and case-sensitive, and
// an id matching none of the three names is read as a Fergus reply, so a new integration with its
// own reply format needs a branch here. Callers receive a pointer to the base type, but the object
// behind it keeps its concrete type.
std::shared_ptr<const brenk::ExportResponse> IntegrationsService::exportResponseFor(const QString& integrationId,
                                                                                   const Json& json) {
  json::requireObject(json, "export reply");
  if (integrationId == QLatin1String("xero")) {
    return std::make_shared<brenk::XeroExportResponse>(brenk::XeroExportResponse::fromJson(json));
  }
  if (integrationId == QLatin1String("quickbooks")) {
    return std::make_shared<brenk::QuickBooksExportResponse>(brenk::QuickBooksExportResponse::fromJson(json));
  }
  if (integrationId == QLatin1String("myob")) {
    return std::make_shared<brenk::MyobExportResponse>(brenk::MyobExportResponse::fromJson(json));
  }
  return std::make_shared<brenk::FergusExportResponse>(brenk::FergusExportResponse::fromJson(json));
}

// Lists integrations of different kinds in one reply, so the kind is taken from each element and
// not from the request.
QCoro::Task<IntegrationsService::SettingsList> IntegrationsService::listIntegrations() const {
  const QString endpoint = url({"integrations"});
  const auto http = this->http();
  Call<SettingsList> call;
  call.method = QStringLiteral("GET");
  call.endpoint = endpoint;
  call.startText = QStringLiteral("Fetching integrations list");
  call.startProperties = {{QStringLiteral("endpoint"), endpoint}};
  call.successText = QStringLiteral("Integrations list fetched successfully");
  call.errorText = QStringLiteral("Failed to list integrations: ");
  // Captures the client and the address by value and not the service object, so the stored request
  // has all it needs while it is pending.
  call.send = [http, endpoint] { return http->get(endpoint, QStringLiteral("listIntegrations")); };
  call.read = [](const brenk::HttpResponse& r) {
    const Json body = replyObject(r);
    SettingsList out;
    // Points into body, which therefore has to stay a named local until the loop is done. A null
    // pointer means there is nothing to list, and the result is an empty list, not an error.
    const Json* list = json::optionalArray(body, "integrations");
    if (!list) return out;
    for (const Json& element : *list) {
      json::requireObject(element, "integrations");
      // An element without an id is still decoded, with an empty id, so it stays in the list.
      const QString id = json::optionalString(element, "integrationId").value_or(QString());
      out.push_back(brenk::IntegrationSettings::fromJsonFor(id, element));
    }
    return out;
  };
  call.successProperties = [](const SettingsList& list, const QString& duration) -> Properties {
    return {{QStringLiteral("count"), QString::number(list.size())}, {QStringLiteral("duration"), duration}};
  };
  auto task = run(std::move(call));
  auto value = co_await std::move(task);
  co_return decltype(value)(std::move(value));
}

// Lists the instances of one integration, with the id checked into the address by PathId.
// Otherwise it follows the same steps as the list of integrations.
QCoro::Task<IntegrationsService::SettingsList> IntegrationsService::listInstances(QString integrationId) const {
  const QString endpoint = url({"integrations", brenk::PathId(integrationId, "integrationId"), "instances"});
  const auto http = this->http();
  Call<SettingsList> call;
  call.method = QStringLiteral("GET");
  call.endpoint = endpoint;
  call.startText = QStringLiteral("Fetching integration instances");
  call.startProperties = {{QStringLiteral("integrationId"), integrationId}, {QStringLiteral("endpoint"), endpoint}};
  call.successText = QStringLiteral("Integration instances fetched successfully");
  call.errorText = QStringLiteral("Failed to list instances: ");
  call.send = [http, endpoint] { return http->get(endpoint, QStringLiteral("listIntegrationInstances")); };
  call.read = [integrationId](const brenk::HttpResponse& r) {
    const Json body = replyObject(r);
    SettingsList out;
    const Json* list = json::optionalArray(body, "instances");
    if (!list) return out;
    for (const Json& element : *list) {
      json::requireObject(element, "instances");
      // All elements belong to the integration that was asked for, so its id decides how they are
      // decoded and none is read from the element.
      out.push_back(brenk::IntegrationSettings::fromJsonFor(integrationId, element));
    }
    return out;
  };
  call.successProperties = [integrationId](const SettingsList& list, const QString& duration) -> Properties {
    return {{QStringLiteral("integrationId"), integrationId},
            {QStringLiteral("count"), QString::number(list.size())},
            {QStringLiteral("duration"), duration}};
  };
  auto task = run(std::move(call));
  auto value = co_await std::move(task);
  co_return decltype(value)(std::move(value));
}

namespace {

// The Fergus instance operations share their shape.
Call<Done> instanceCall(QString method, QString endpoint, QString startText, Properties start, QString successText,
                        Properties success, QString errorText, int expected,
                        std::function<QCoro::Task<brenk::HttpResponse>()> send) {
  // Fills the parts in which these operations differ and fixes the rest. The creation flag keeps
  // its default of false, so an operation that creates something must set it on the returned
  // record before running it.
  Call<Done> call;
  call.method = std::move(method);
  call.endpoint = std::move(endpoint);
  call.expectedStatus = expected;
  call.startText = std::move(startText);
  call.startProperties = std::move(start);
  call.successText = std::move(successText);
  call.errorText = std::move(errorText);
  call.send = std::move(send);
  // The reply body is not looked at, so an empty one is fine. An empty type stands in for the
  // result because std::optional cannot hold void.
  call.read = [](const brenk::HttpResponse&) { return Done{}; };
  // Keeps its own copy of the properties, as the lambda is called after this function has
  // returned, and adds the duration at the end of another copy.
  call.successProperties = [success](const Done&, const QString& duration) {
    Properties out = success;
    out.push_back({QStringLiteral("duration"), duration});
    return out;
  };
  return call;
}

// Used for log properties only. The addresses spell out the segment themselves, so changing this
// constant does not change where requests go.
const QString kFergusProvider = QStringLiteral("fergus");

}  // namespace

// The name is required here, so it is always written to the body, even when empty. The auth goes
// into the body but is not among the logged properties.
QCoro::Task<> IntegrationsService::createInstance(QString displayName, brenk::FergusAuth auth,
                                                  std::optional<Json> customSettings) const {
  const QString endpoint = url({"integrations", "fergus", "instances"});
  const auto http = this->http();
  const Json body = instanceBody(displayName, auth, customSettings);
  // The client's methods order their arguments differently: post takes the body before the
  // operation name, while put takes the name before the body and del has an optional in second
  // place.
  std::function<QCoro::Task<brenk::HttpResponse>()> send = [http, endpoint, body] { return http->post(endpoint, body, QStringLiteral("createIntegrationInstance")); };
  Call<Done> call =
      instanceCall(QStringLiteral("POST"), endpoint, QStringLiteral("Creating integration instance"),
                   {{QStringLiteral("integrationId"), kFergusProvider},
                    {QStringLiteral("displayName"), displayName},
                    {QStringLiteral("endpoint"), endpoint}},
                   QStringLiteral("Integration instance created successfully"),
                   {{QStringLiteral("integrationId"), kFergusProvider}, {QStringLiteral("displayName"), displayName}},
                   QStringLiteral("Failed to create instance: "), 201, std::move(send));
  // Set after the helper has built the record and before it is moved into run. Without it only 201
  // would pass, and a 200 for an instance that now exists would be raised as an error.
  call.creation = true;
  auto task = run(std::move(call));
  co_await std::move(task);
}

// An absent name is left out of the body. The auth has to be supplied on each update, since it is
// written whether or not it changed.
QCoro::Task<> IntegrationsService::updateInstance(QString instanceId, std::optional<QString> displayName,
                                                  brenk::FergusAuth auth, std::optional<Json> customSettings) const {
  const QString endpoint = url({"integrations", "fergus", "instances", brenk::PathId(instanceId, "instanceId")});
  const auto http = this->http();
  const Json body = instanceBody(displayName, auth, customSettings);
  // One list serves both log lines; the start line gets the address added to a copy.
  const Properties ids{{QStringLiteral("integrationId"), kFergusProvider}, {QStringLiteral("instanceId"), instanceId}};
  std::function<QCoro::Task<brenk::HttpResponse>()> send = [http, endpoint, body] { return http->put(endpoint, QStringLiteral("updateIntegrationInstance"), body); };
  Call<Done> call = instanceCall(
      QStringLiteral("PUT"),
      endpoint,
      QStringLiteral("Updating integration instance"),
      ids + Properties{{QStringLiteral("endpoint"), endpoint}},
      QStringLiteral("Integration instance updated successfully"),
      ids,
      QStringLiteral("Failed to update instance: "),
      200, std::move(send));
  auto task = run(std::move(call));
  co_await std::move(task);
}

// Removes a single instance by its id, whereas disable addresses the integration as a whole. Only
// a status of 200 counts as done.
QCoro::Task<> IntegrationsService::deleteInstance(QString instanceId) const {
  const QString endpoint = url({"integrations", "fergus", "instances", brenk::PathId(instanceId, "instanceId")});
  const auto http = this->http();
  const Properties ids{{QStringLiteral("integrationId"), kFergusProvider}, {QStringLiteral("instanceId"), instanceId}};
  std::function<QCoro::Task<brenk::HttpResponse>()> send = [http, endpoint] { return http->del(endpoint, std::nullopt, QStringLiteral("deleteIntegrationInstance")); };
  Call<Done> call = instanceCall(
      QStringLiteral("DELETE"),
      endpoint,
      QStringLiteral("Deleting integration instance"),
      ids + Properties{{QStringLiteral("endpoint"), endpoint}},
      QStringLiteral("Integration instance deleted successfully"),
      ids,
      QStringLiteral("Failed to delete instance: "),
      200, std::move(send));
  auto task = run(std::move(call));
  co_await std::move(task);
}

// The choice is expressed by the address alone, so the body is an empty object. Although it is a
// POST, it is not marked as a creation, and a 201 would therefore count as a failure.
QCoro::Task<> IntegrationsService::setDefaultInstance(QString instanceId) const {
  const QString endpoint =
      url({"integrations", "fergus", "instances", brenk::PathId(instanceId, "instanceId"), "default"});
  const auto http = this->http();
  const Properties ids{{QStringLiteral("integrationId"), kFergusProvider}, {QStringLiteral("instanceId"), instanceId}};
  std::function<QCoro::Task<brenk::HttpResponse>()> send = [http, endpoint] {
        return http->post(endpoint, Json::object(), QStringLiteral("setDefaultIntegrationInstance"));
      };
  Call<Done> call = instanceCall(
      QStringLiteral("POST"),
      endpoint,
      QStringLiteral("Setting default integration instance"),
      ids + Properties{{QStringLiteral("endpoint"), endpoint}},
      QStringLiteral("Default integration instance set successfully"),
      ids,
      QStringLiteral("Failed to set default instance: "),
      200, std::move(send));
  auto task = run(std::move(call));
  co_await std::move(task);
}

// Works for any integration id, unlike the instance operations, whose addresses are fixed to
// Fergus. The address ends at the integration itself, with no instance below it.
QCoro::Task<> IntegrationsService::disable(QString integrationId) const {
  const QString endpoint = url({"integrations", brenk::PathId(integrationId, "integrationId")});
  const auto http = this->http();
  std::function<QCoro::Task<brenk::HttpResponse>()> send = [http, endpoint] { return http->del(endpoint, std::nullopt, QStringLiteral("disableIntegration")); };
  Call<Done> call = instanceCall(
      QStringLiteral("DELETE"),
      endpoint,
      QStringLiteral("Disabling integration"),
      {{QStringLiteral("integrationId"), integrationId}, {QStringLiteral("endpoint"), endpoint}},
      QStringLiteral("Integration disabled successfully"),
      {{QStringLiteral("integrationId"), integrationId}},
      QStringLiteral("Failed to disable integration: "),
      200, std::move(send));
  auto task = run(std::move(call));
  co_await std::move(task);
}

// Answers true only for a status of 200 whose reply has "success" set to true. Failures of the
// request or of reading the reply are reported and become false, so a caller cannot tell a
// negative answer from a service that could not be reached.
QCoro::Task<bool> IntegrationsService::testConnection() const {
  const QString endpoint = url({"integrations", "fergus", "test"});
  const auto http = this->http();
  const auto start = SteadyClock::now();
  const auto elapsed = [start] {
    return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start);
  };
  brenk::logInfo(
      QStringLiteral("Testing integration connection"),
      propertiesJson({{QStringLiteral("integrationId"), kFergusProvider}, {QStringLiteral("endpoint"), endpoint}}));
  std::exception_ptr failure;
  std::optional<bool> result;
  try {
    const brenk::HttpResponse r = co_await http->get(endpoint, QStringLiteral("testIntegrationConnection"));
    brenk::LogUtils::logApiCall(endpoint, QStringLiteral("GET"), elapsed(), r.statusCode == 200, r.statusCode);
    // Reported with status and body, which are known here, and then answered with false instead of
    // an exception.
    if (r.statusCode != 200) {
      const QString message = QStringLiteral("Failed to test connection: ") + r.body;
      brenk::CentralizedErrorHandler::instance().handleApiError(
          endpoint, std::make_exception_ptr(brenk::Error(message)), r.statusCode, r.body, elapsed());
      result = false;
    } else {
      // A reply without the key counts as not successful. The test still completed, so this goes
      // to the log as a finished test with success "false" and not to the error handler.
      const bool success = json::optionalBool(replyObject(r), "success").value_or(false);
      const QString duration =
          QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed()).count());
      brenk::logInfo(QStringLiteral("Integration connection test completed"),
                     propertiesJson({{QStringLiteral("integrationId"), kFergusProvider},
                                     {QStringLiteral("success"), boolText(success)},
                                     {QStringLiteral("duration"), duration}}));
      result = success;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Here the exception ends: it is reported without status or body and not rethrown.
  if (failure) {
    brenk::CentralizedErrorHandler::instance().handleApiError(endpoint, failure, std::nullopt, std::nullopt, elapsed());
    co_return false;
  }
  // Both branches above set the result, and the exception path has already returned, so there is a
  // value to read.
  co_return *result;
}

namespace {

using ExportResult = std::shared_ptr<const brenk::ExportResponse>;

// Builds the record for both export operations. The presence of an instance id, not its content,
// selects the log texts and adds the id to the properties; the address and the operation name come
// from the caller and have to match that choice.
Call<ExportResult> exportCall(QString endpoint, QString integrationId, std::optional<QString> instanceId,
                              QString assessmentId, Json body, std::shared_ptr<brenk::HttpClientWrapper> http,
                              QString operationName) {
  Call<ExportResult> call;
  call.method = QStringLiteral("POST");
  call.endpoint = endpoint;
  // Kept in the order integration, instance, assessment, and used for both log lines. Without an
  // instance, the middle entry is missing and not empty.
  Properties ids{{QStringLiteral("integrationId"), integrationId}};
  if (instanceId) ids.push_back({QStringLiteral("instanceId"), *instanceId});
  ids.push_back({QStringLiteral("assessmentId"), assessmentId});
  call.startText = instanceId ? QStringLiteral("Exporting assessment via integration instance")
                              : QStringLiteral("Exporting assessment via integration");
  call.startProperties = ids + Properties{{QStringLiteral("endpoint"), endpoint}};
  call.successText = instanceId ? QStringLiteral("Assessment exported via instance successfully")
                                : QStringLiteral("Assessment exported successfully");
  call.errorText = QStringLiteral("Failed to export assessment: ");
  call.send = [http, endpoint, body, operationName] { return http->post(endpoint, body, operationName); };
  // The integration id is captured because the reply alone does not decide which type it is read
  // as.
  call.read = [integrationId](const brenk::HttpResponse& r) {
    return IntegrationsService::exportResponseFor(integrationId, replyObject(r));
  };
  // An accepted status does not mean the export worked: the reply has its own success flag. A
  // reply with that flag false is still returned and logged as a completed call with success
  // "false", so callers have to look at the flag.
  call.successProperties = [ids](const ExportResult& result, const QString& duration) {
    Properties out = ids;
    out.push_back({QStringLiteral("duration"), duration});
    out.push_back({QStringLiteral("success"), boolText(result && result->success)});
    return out;
  };
  return call;
}

}  // namespace

QCoro::Task<std::shared_ptr<const brenk::ExportResponse>> IntegrationsService::exportAssessment(
    QString integrationId, std::shared_ptr<const brenk::ExportRequest> request) const {
  // Has to come first, as the address below already reads the assessment id through the pointer.
  if (!request) throw brenk::ArgumentError(QStringLiteral("An export needs a request"));
  const QString endpoint = url({"integrations", brenk::PathId(integrationId, "integrationId"), "export",
                                brenk::PathId(request->assessmentId, "assessmentId")});
  // Serialised before the request starts, so the call holds its own body and does not depend on
  // the request object any more.
  const Json body = request->toJson();
  Call<ExportResult> call = exportCall(endpoint, integrationId, std::nullopt, request->assessmentId, body, http(),
                                    QStringLiteral("exportAssessment"));
  auto task = run(std::move(call));
  auto value = co_await std::move(task);
  co_return decltype(value)(std::move(value));
}

// Same export through one chosen instance. The instance id appears in the address and, by being
// passed on as a present value, switches the log texts to the instance variant.
QCoro::Task<std::shared_ptr<const brenk::ExportResponse>> IntegrationsService::exportWithInstance(
    QString integrationId, QString instanceId, std::shared_ptr<const brenk::ExportRequest> request) const {
  if (!request) throw brenk::ArgumentError(QStringLiteral("An export needs a request"));
  const QString endpoint =
      url({"integrations", brenk::PathId(integrationId, "integrationId"), "instances", brenk::PathId(instanceId, "instanceId"),
           "export", brenk::PathId(request->assessmentId, "assessmentId")});
  const Json body = request->toJson();
  Call<ExportResult> call = exportCall(endpoint, integrationId, instanceId, request->assessmentId, body, http(),
                                    QStringLiteral("exportWithInstance"));
  auto task = run(std::move(call));
  auto value = co_await std::move(task);
  co_return decltype(value)(std::move(value));
}

namespace {

// Builds the record for one page of a list. The page type cannot be deduced from the arguments, so
// callers name it; it needs a static fromJson and the members that pageProperties reads. The
// expected status keeps its default of 200.
template <typename Page>
Call<Page> pageCall(QString endpoint, QString startText, Properties start, QString successText, QString errorText,
                    Properties successPrefix, std::shared_ptr<brenk::HttpClientWrapper> http, QString operationName) {
  Call<Page> call;
  call.method = QStringLiteral("GET");
  call.endpoint = endpoint;
  call.startText = std::move(startText);
  call.startProperties = std::move(start);
  call.successText = std::move(successText);
  call.errorText = std::move(errorText);
  call.send = [http, endpoint, operationName] { return http->get(endpoint, operationName); };
  call.read = [](const brenk::HttpResponse& r) { return Page::fromJson(replyObject(r)); };
  // The prefix puts an operation's own properties before the page figures; the customer and site
  // lists pass an empty one.
  call.successProperties = [successPrefix](const Page& page, const QString& duration) {
    return successPrefix + pageProperties(page, duration);
  };
  return call;
}

// An absent search is logged as an empty string, so the start line has the same keys with or
// without a search.
Properties listStart(const QString& endpoint, const std::optional<QString>& search, int offset) {
  return {{QStringLiteral("endpoint"), endpoint},
          {QStringLiteral("search"), search.value_or(QString())},
          {QStringLiteral("limit"), QStringLiteral("50")},
          {QStringLiteral("offset"), QString::number(offset)}};
}

}  // namespace

// Fetches one page only; the caller asks again with a higher offset while the returned page says
// there are more.
QCoro::Task<brenk::FergusCustomerListResponse> IntegrationsService::getFergusCustomers(
    std::optional<QString> search, int offset, std::optional<QString> instanceId) const {
  // The query is part of the address, so the search, offset and instance also show up wherever the
  // address is logged.
  const QString endpoint = url({"integrations", "fergus", "customers"}, listQuery(search, offset, instanceId));
  Call<brenk::FergusCustomerListResponse> call = pageCall<brenk::FergusCustomerListResponse>(
      endpoint, QStringLiteral("Fetching Fergus customers"), listStart(endpoint, search, offset),
      QStringLiteral("Fergus customers fetched successfully"), QStringLiteral("Failed to fetch Fergus customers: "),
      {}, http(), QStringLiteral("getFergusCustomers"));
  auto task = run(std::move(call));
  auto value = co_await std::move(task);
  co_return decltype(value)(std::move(value));
}

// Same paging and optional instance as the customer list, with its own address and page type.
QCoro::Task<brenk::FergusSiteListResponse> IntegrationsService::getFergusSites(std::optional<QString> search,
                                                                                int offset,
                                                                                std::optional<QString> instanceId) const {
  const QString endpoint = url({"integrations", "fergus", "sites"}, listQuery(search, offset, instanceId));
  Call<brenk::FergusSiteListResponse> call = pageCall<brenk::FergusSiteListResponse>(
      endpoint, QStringLiteral("Fetching Fergus sites"), listStart(endpoint, search, offset),
      QStringLiteral("Fergus sites fetched successfully"), QStringLiteral("Failed to fetch Fergus sites: "), {},
      http(), QStringLiteral("getFergusSites"));
  auto task = run(std::move(call));
  auto value = co_await std::move(task);
  co_return decltype(value)(std::move(value));
}

QCoro::Task<brenk::FergusJobListResponse> IntegrationsService::getFergusJobsByCustomer(
    qint64 customerId, std::optional<QString> search, int offset, std::optional<QString> instanceId) const {
  // The number is needed as text three times: in the address, in the start line and in the success
  // line.
  const QString customer = QString::number(customerId);
  const QString endpoint = url({"integrations", "fergus", "customers", brenk::PathId(customer, "customerId"), "jobs"},
                               listQuery(search, offset, instanceId));
  Properties start = listStart(endpoint, search, offset);
  // Goes in after the address, giving the order endpoint, customerId, search, limit, offset. This
  // relies on listStart putting the address first.
  start.insert(1, {QStringLiteral("customerId"), customer});
  Call<brenk::FergusJobListResponse> call = pageCall<brenk::FergusJobListResponse>(
      endpoint, QStringLiteral("Fetching Fergus jobs for customer"), start,
      QStringLiteral("Fergus jobs fetched successfully"), QStringLiteral("Failed to fetch Fergus jobs: "),
      {{QStringLiteral("customerId"), customer}}, http(), QStringLiteral("getFergusJobsByCustomer"));
  auto task = run(std::move(call));
  auto value = co_await std::move(task);
  co_return decltype(value)(std::move(value));
}

// The start line shows the name that was sent, and the success line shows the id and name from the
// reply, so the two can differ if the service stores the name in another form.
QCoro::Task<brenk::FergusCustomer> IntegrationsService::createFergusCustomer(NewFergusCustomer customer,
                                                                             std::optional<QString> instanceId) const {
  const QString endpoint = url({"integrations", "fergus", "customers"}, createQuery(instanceId));
  const auto http = this->http();
  const Json body = customerBody(customer);
  Call<brenk::FergusCustomer> call;
  call.method = QStringLiteral("POST");
  call.endpoint = endpoint;
  call.expectedStatus = 201;
  call.creation = true;
  call.startText = QStringLiteral("Creating Fergus customer");
  call.startProperties = {{QStringLiteral("endpoint"), endpoint},
                          {QStringLiteral("customerFullName"), customer.customerFullName}};
  call.successText = QStringLiteral("Fergus customer created successfully");
  call.errorText = QStringLiteral("Failed to create Fergus customer: ");
  call.send = [http, endpoint, body] { return http->post(endpoint, body, QStringLiteral("createFergusCustomer")); };
  // The new record is expected under "customer"; a reply without that key raises a TypeError and
  // not an empty customer.
  call.read = [](const brenk::HttpResponse& r) {
    return brenk::FergusCustomer::fromJson(requireKey(replyObject(r), "customer"));
  };
  call.successProperties = [](const brenk::FergusCustomer& c, const QString& duration) -> Properties {
    return {{QStringLiteral("customerId"), QString::number(c.id)},
            {QStringLiteral("customerFullName"), c.customerFullName},
            {QStringLiteral("duration"), duration}};
  };
  auto task = run(std::move(call));
  auto value = co_await std::move(task);
  co_return decltype(value)(std::move(value));
}

// Runs like the customer creation, with the body from siteBody and the new record read from the
// "site" key.
QCoro::Task<brenk::FergusSite> IntegrationsService::createFergusSite(NewFergusSite site,
                                                                     std::optional<QString> instanceId) const {
  const QString endpoint = url({"integrations", "fergus", "sites"}, createQuery(instanceId));
  const auto http = this->http();
  const Json body = siteBody(site);
  Call<brenk::FergusSite> call;
  call.method = QStringLiteral("POST");
  call.endpoint = endpoint;
  call.expectedStatus = 201;
  call.creation = true;
  call.startText = QStringLiteral("Creating Fergus site");
  call.startProperties = {{QStringLiteral("endpoint"), endpoint}, {QStringLiteral("name"), site.name}};
  call.successText = QStringLiteral("Fergus site created successfully");
  call.errorText = QStringLiteral("Failed to create Fergus site: ");
  call.send = [http, endpoint, body] { return http->post(endpoint, body, QStringLiteral("createFergusSite")); };
  call.read = [](const brenk::HttpResponse& r) {
    return brenk::FergusSite::fromJson(requireKey(replyObject(r), "site"));
  };
  call.successProperties = [](const brenk::FergusSite& s, const QString& duration) -> Properties {
    return {{QStringLiteral("siteId"), QString::number(s.id)},
            {QStringLiteral("name"), s.name},
            {QStringLiteral("duration"), duration}};
  };
  auto task = run(std::move(call));
  auto value = co_await std::move(task);
  co_return decltype(value)(std::move(value));
}

// Needs the ids of an existing customer and site. Title and description are always sent, even when
// empty, as neither is optional.
QCoro::Task<brenk::FergusJob> IntegrationsService::createFergusJob(QString title, QString description,
                                                                   qint64 customerId, qint64 siteId,
                                                                   std::optional<QString> instanceId) const {
  const QString endpoint = url({"integrations", "fergus", "jobs"}, createQuery(instanceId));
  const auto http = this->http();
  Json body = Json::object();
  body["title"] = title.toStdString();
  body["description"] = description.toStdString();
  // Both ids go into the body as JSON numbers, whereas the log properties below hold them as text.
  body["customerId"] = customerId;
  body["siteId"] = siteId;
  Call<brenk::FergusJob> call;
  call.method = QStringLiteral("POST");
  call.endpoint = endpoint;
  call.expectedStatus = 201;
  call.creation = true;
  call.startText = QStringLiteral("Creating Fergus job");
  call.startProperties = {{QStringLiteral("endpoint"), endpoint},
                          {QStringLiteral("title"), title},
                          {QStringLiteral("description"), description},
                          {QStringLiteral("customerId"), QString::number(customerId)},
                          {QStringLiteral("siteId"), QString::number(siteId)}};
  call.successText = QStringLiteral("Fergus job created successfully");
  call.errorText = QStringLiteral("Failed to create Fergus job: ");
  call.send = [http, endpoint, body] { return http->post(endpoint, body, QStringLiteral("createFergusJob")); };
  call.read = [](const brenk::HttpResponse& r) {
    return brenk::FergusJob::fromJson(requireKey(replyObject(r), "job"));
  };
  // The id and job number come from the reply, since neither is known before the job has been
  // created.
  call.successProperties = [](const brenk::FergusJob& j, const QString& duration) -> Properties {
    return {{QStringLiteral("jobId"), QString::number(j.id)},
            {QStringLiteral("jobNumber"), j.jobNumber},
            {QStringLiteral("title"), j.title},
            {QStringLiteral("duration"), duration}};
  };
  auto task = run(std::move(call));
  auto value = co_await std::move(task);
  co_return decltype(value)(std::move(value));
}

}  // namespace kestrova
