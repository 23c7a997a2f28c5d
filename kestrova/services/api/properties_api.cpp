/*
 * Sends one HTTP request per call under "properties" and turns the reply into models. A method
 * first builds its address, wrapping the ids it puts in the path in PathId, then awaits the
 * request and hands the response to the `reply` helpers. Calls that only change something, such as
 * remove, await the request and drop the reply. No state is kept between calls, so they need no
 * order among themselves. Arguments are taken by value, which keeps them alive in the coroutine
 * while the request is pending.
 */
#include "kestrova/services/api/properties_api.h"

using namespace brenk;

namespace kestrova {

namespace {
// Both role lists read their reply here, so they agree on its shape: an object first, then its
// "userRoles" entries, each through UserRole::fromJson.
QList<UserRole> rolesPropertiesApi(const HttpResponse& response) {
  return reply::listAt<UserRole>(reply::object(response, "property roles"), "userRoles", &UserRole::fromJson);
}
}  // namespace

QCoro::Task<QList<UserRole>> PropertiesApi::listCurrentUserPropertyRoles(std::optional<qint64> first,
                                                                         std::optional<qint64> offset) const {
  // The tests ask whether a value was given, not whether it is non-zero: first = 20 with offset =
  // 0 sends both "20" and "0", while an unset offset leaves its key out.
  ApiQuery query;
  if (first) query.add(QStringLiteral("first"), QString::number(*first));
  if (offset) query.add(QStringLiteral("offset"), QString::number(*offset));
  const QString address = url({"properties"}, query);
  // The base class must be named here: this class's own get(propertyId) hides the inherited get,
  // so a plain call would not find the overload taking an operation name.
  const HttpResponse response = co_await ApiClient::get(address, QStringLiteral("listCurrentUserProperties"));
  co_return rolesPropertiesApi(response);
}

QCoro::Task<QList<UserRole>> PropertiesApi::listTeamPropertyRoles() const {
  // The page is fixed, and no second one is requested: of 130 team roles, those from position 100
  // on are not in the result.
  const QString address = url({"properties", "team"}, ApiQuery()
                                                          .add(QStringLiteral("first"), QStringLiteral("100"))
                                                          .add(QStringLiteral("offset"), QStringLiteral("0")));
  const HttpResponse response = co_await ApiClient::get(address, QStringLiteral("listTeamProperties"));
  co_return rolesPropertiesApi(response);
}

QCoro::Task<Property> PropertiesApi::get(QString propertyId) const {
  const QString address = url({"properties", PathId(propertyId, "property id")});
  const HttpResponse response = co_await ApiClient::get(address, QStringLiteral("getProperty"));
  co_return reply::record(response, &Property::fromJson, "property");
}

// Yields the role record from the reply, not the property itself, unlike update, which reads a
// Property from its reply.
QCoro::Task<UserRole> PropertiesApi::create(Json fields) const {
  const QString address = url({"properties"});
  const HttpResponse response = co_await post(address, std::move(fields), QStringLiteral("createProperty"));
  co_return reply::record(response, &UserRole::fromJson, "created property role");
}

QCoro::Task<double> PropertiesApi::getCost(QString propertyId) const {
  const QString address = url({"properties", PathId(propertyId, "property id"), "cost"});
  const HttpResponse response = co_await ApiClient::get(address, QStringLiteral("getPropertyCost"));
  // Because 0.0 stands in for a missing cost, callers can't tell "no cost" from a cost of zero.
  co_return reply::number(reply::object(response, "property cost"), "cost", 0.0);
}

QCoro::Task<Property> PropertiesApi::update(QString propertyId, Json fields) const {
  const QString address = url({"properties", PathId(propertyId, "property id")});
  const HttpResponse response = co_await patch(address, std::move(fields), QStringLiteral("updateProperty"));
  co_return reply::record(response, &Property::fromJson, "updated property");
}

QCoro::Task<> PropertiesApi::addDocument(QString propertyId, QString documentId) const {
  const QString address = url({"properties", PathId(propertyId, "property id"), "documents"});
  // This id travels in the body and so doesn't pass through PathId, hence its own check before
  // anything is sent. The exception reaches the caller when the task is awaited.
  if (documentId.isEmpty()) throw ArgumentError(QStringLiteral("document id must not be empty"));
  // The inner double braces make an object: id "d7" gives {"document": {"id": "d7"}}.
  const Json body = {{"document", {{"id", documentId.toStdString()}}}};
  co_await post(address, body, QStringLiteral("addPropertyDocument"));
}

QCoro::Task<> PropertiesApi::remove(QString propertyId) const {
  const QString address = url({"properties", PathId(propertyId, "property id")});
  co_await del(address, QStringLiteral("deleteProperty"));
}

QCoro::Task<QList<Event>> PropertiesApi::listEvents(QString propertyId) const {
  const QString address = url({"properties", PathId(propertyId, "property id"), "events"});
  // Without the qualifier, this one-argument call would pick PropertiesApi::get and treat the
  // address as a property id.
  const HttpResponse response = co_await ApiClient::get(address);
  // The local may share the namespace's name, since a name before :: is looked up without regard
  // to variables.
  const Json reply = reply::object(response, "property events");
  co_return reply::listAt<Event>(reply, "events", &Event::fromJson);
}

QCoro::Task<> PropertiesApi::deleteDocument(QString propertyId, QString documentId) const {
  const QString address =
      url({"properties", PathId(propertyId, "property id"), "documents", PathId(documentId, "document id")});
  co_await del(address, QStringLiteral("deletePropertyDocument"));
}

QCoro::Task<> PropertiesApi::deleteImage(QString propertyId, QString imageId) const {
  const QString address = url({"properties", PathId(propertyId, "property id"), "images", PathId(imageId, "image id")});
  co_await del(address, QStringLiteral("deletePropertyImage"));
}

QCoro::Task<QList<std::shared_ptr<UserRole>>> PropertiesApi::listUserRoles(QString propertyId) const {
  const QString address = url({"properties", PathId(propertyId, "property id"), "user-roles"});
  const HttpResponse response = co_await ApiClient::get(address, QStringLiteral("listPropertyUserRoles"));
  const Json body = reply::object(response, "property user roles");
  // UserRole::fromJson returns a value, so the lambda moves each parsed role into its own shared
  // object.
  co_return reply::listAt<std::shared_ptr<UserRole>>(
      body, "userRoles", [](const Json& entry) { return std::make_shared<UserRole>(UserRole::fromJson(entry)); });
}

QCoro::Task<> PropertiesApi::createContact(QString propertyId, QString email, QString name, QString telephone,
                                           Role role) const {
  const QString address = url({"properties", PathId(propertyId, "property id"), "contacts"});
  // E-mail, name and role are put in the body even when a text is empty; telephone is the one key
  // that may be missing.
  Json body = Json::object();
  body["email"] = email.toStdString();
  body["name"] = name.toStdString();
  if (!telephone.isEmpty()) body["telephone"] = telephone.toStdString();
  body["role"] = toWire(role).toStdString();
  co_await post(address, std::move(body), QStringLiteral("createPropertyContact"));
}

}  // namespace kestrova
