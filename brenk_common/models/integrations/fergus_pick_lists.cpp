/*
 * Turns the JSON of Fergus customers, sites and jobs, and of the pages that list them, into values
 * and back, and gives them a printed form and a hash. A page's fromJson goes through readPage,
 * which hands the entry type's own fromJson to the list reader; writePage and describePage walk
 * the same list the other way. The private helpers at the top settle how numbers, unset fields and
 * text are treated, so the entry types only list their keys. Nothing here keeps state between
 * calls, and a required key that is missing raises instead of yielding a half-filled entry.
 */
#include "brenk_common/models/integrations/fergus_pick_lists.h"

#include <QHash>
#include <QStringList>
#include <cmath>

namespace brenk {

namespace {

// A JSON number truncated toward zero; another kind raises TypeError.
std::optional<qint64> optionalWhole(const Json& json, std::string_view key) {
  // Integers are taken directly, because a detour through double would lose digits above 2^53.
  // Only other numbers reach trunc: 12.9 gives 12 and -12.9 gives -12.
  const Json* value = json::find(json, key);
  if (!value) return std::nullopt;
  if (value->is_number_integer()) return value->get<qint64>();
  return static_cast<qint64>(std::trunc(json::requireDouble(json, key)));
}

// Lets optionalWhole do the conversion, so required and optional numbers round alike. The second
// read is made only for the exception it throws; the final return just satisfies the signature.
qint64 requiredWhole(const Json& json, std::string_view key) {
  if (auto value = optionalWhole(json, key)) return *value;
  json::requireDouble(json, key);  // raises for an absent or null value
  return 0;
}

// Text needs its own overload because it must become a UTF-8 std::string before Json can hold it.
// As a non-template it wins over the template below for optional<QString>; the template serves the
// whole numbers and the flag.
Json orNull(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(); }
template <typename T>
Json orNull(const std::optional<T>& v) {
  return v ? Json(*v) : Json();
}

// These overloads must stay above the optional template: qint64 and bool belong to no namespace,
// so its call to text(*v) finds only what is declared before it.
QString text(const QString& v) { return v; }
QString text(qint64 v) { return QString::number(v); }
QString text(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString text(const DateTime& v) { return v.toIso8601(); }
template <typename T>
QString text(const std::optional<T>& v) {
  // An unset field prints as the bare word null, which looks the same as a field holding the text
  // "null".
  return v ? text(*v) : QStringLiteral("null");
}

// "Type(name: value, ...)"
QString describe(const char* type, std::initializer_list<std::pair<const char*, QString>> fields) {
  // Fields print in the order given, with values neither quoted nor escaped, so the result is for
  // people to read and cannot be parsed back reliably.
  QStringList parts;
  for (const auto& [name, value] : fields) parts << QLatin1String(name) + QStringLiteral(": ") + value;
  return QLatin1String(type) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Serves the three page kinds, which differ only in entry type and list key. The entry type is
// derived from the page's items pointer, so a new page kind needs only a struct built on
// FergusPage and its own key.
template <typename Page>
Page readPage(const Json& json, std::string_view key) {
  json::requireObject(json, "Fergus page");
  Page page;
  using Entry = typename decltype(page.items)::element_type::value_type;
  // Each read allocates a new list. As pages compare this pointer, two reads of the same JSON give
  // unequal pages, while a copy of a page shares the list and stays equal to it.
  page.items = std::make_shared<const QList<Entry>>(json::readList<Entry>(json, key, &Entry::fromJson));
  page.total = requiredWhole(json, "total");
  page.hasMore = json::requireBool(json, "hasMore");
  return page;
}

// Dereferences items without a check, so a page must always hold a list; a default-made page does,
// since its items start as an empty list. The total is written as stored and may exceed the number
// of entries on the page.
template <typename Page>
Json writePage(const Page& page, const char* key) {
  // Starting from an explicit array makes an empty page write [] and not null.
  Json list = Json::array();
  for (const auto& entry : *page.items) list.push_back(entry.toJson());
  Json out = Json::object();
  out[key] = std::move(list);
  out["total"] = page.total;
  out["hasMore"] = page.hasMore;
  return out;
}

// The list is labelled "items" for every page kind, whatever its JSON key is.
template <typename Page>
QString describePage(const Page& page, const char* type) {
  QStringList entries;
  for (const auto& entry : *page.items) entries << entry.toString();
  return describe(type, {{"items", QLatin1Char('[') + entries.join(QStringLiteral(", ")) + QLatin1Char(']')},
                         {"total", text(page.total)},
                         {"hasMore", text(page.hasMore)}});
}

}  // namespace

// The values fill the struct by position, so their order must follow the declaration. Email and
// phone have the same type, and swapping them would still compile.
FergusCustomer FergusCustomer::fromJson(const Json& json) {
  json::requireObject(json, "FergusCustomer");
  return FergusCustomer{requiredWhole(json, "id"), json::requireString(json, "customerFullName"),
                        json::optionalString(json, "email"), json::optionalString(json, "phone")};
}

Json FergusCustomer::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["customerFullName"] = customerFullName.toStdString();
  out["email"] = orNull(email);
  out["phone"] = orNull(phone);
  return out;
}

QString FergusCustomer::toString() const {
  return describe("FergusCustomer", {{"id", text(id)},
                                     {"customerFullName", customerFullName},
                                     {"email", text(email)},
                                     {"phone", text(phone)}});
}

// Only the id and the name are required. Both dates stay plain text, so an unusual date format
// cannot make a site unreadable and toJson returns it unchanged.
FergusSite FergusSite::fromJson(const Json& json) {
  json::requireObject(json, "FergusSite");
  FergusSite s;
  s.id = requiredWhole(json, "id");
  s.name = json::requireString(json, "name");
  s.address = json::optionalString(json, "address");
  s.contactName = json::optionalString(json, "contactName");
  s.customerId = optionalWhole(json, "customerId");
  s.companyId = optionalWhole(json, "companyId");
  s.createdAt = json::optionalString(json, "createdAt");
  s.isArchived = json::optionalBool(json, "isArchived");
  s.deletedAt = json::optionalString(json, "deletedAt");
  return s;
}

Json FergusSite::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["name"] = name.toStdString();
  out["address"] = orNull(address);
  out["contactName"] = orNull(contactName);
  out["customerId"] = orNull(customerId);
  out["companyId"] = orNull(companyId);
  out["createdAt"] = orNull(createdAt);
  out["isArchived"] = orNull(isArchived);
  out["deletedAt"] = orNull(deletedAt);
  return out;
}

QString FergusSite::toString() const {
  return describe("FergusSite", {{"id", text(id)},
                                 {"name", name},
                                 {"address", text(address)},
                                 {"contactName", text(contactName)},
                                 {"customerId", text(customerId)},
                                 {"companyId", text(companyId)},
                                 {"createdAt", text(createdAt)},
                                 {"isArchived", text(isArchived)},
                                 {"deletedAt", text(deletedAt)}});
}

// Stricter than a site: the customer id and both timestamps must be present, and the timestamps
// must parse. Only the description and the site id may be unset.
FergusJob FergusJob::fromJson(const Json& json) {
  json::requireObject(json, "FergusJob");
  FergusJob j;
  j.id = requiredWhole(json, "id");
  j.jobNumber = json::requireString(json, "jobNo");
  j.title = json::requireString(json, "title");
  j.description = json::optionalString(json, "description");
  j.jobType = json::requireString(json, "jobType");
  j.status = json::requireString(json, "status");
  j.customerId = requiredWhole(json, "customerId");
  j.siteId = optionalWhole(json, "siteId");
  j.createdAt = DateTime::parse(json::requireString(json, "createdAt"));
  j.updatedAt = DateTime::parse(json::requireString(json, "updatedAt"));
  return j;
}

// Keys must match those in fromJson, notably "jobNo" for jobNumber. The timestamps are formatted
// anew from the parsed values, not echoed as received.
Json FergusJob::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["jobNo"] = jobNumber.toStdString();
  out["title"] = title.toStdString();
  out["description"] = orNull(description);
  out["jobType"] = jobType.toStdString();
  out["status"] = status.toStdString();
  out["customerId"] = customerId;
  out["siteId"] = orNull(siteId);
  out["createdAt"] = createdAt.toIso8601().toStdString();
  out["updatedAt"] = updatedAt.toIso8601().toStdString();
  return out;
}

QString FergusJob::toString() const {
  return describe("FergusJob", {{"id", text(id)},
                                {"jobNumber", jobNumber},
                                {"title", title},
                                {"description", text(description)},
                                {"jobType", jobType},
                                {"status", status},
                                {"customerId", text(customerId)},
                                {"siteId", text(siteId)},
                                {"createdAt", text(createdAt)},
                                {"updatedAt", text(updatedAt)}});
}

// The separators are added even around empty parts: number 1042 with an empty title and status
// Active gives "1042 -  (Active)".
QString FergusJob::displayName() const {
  return jobNumber + QStringLiteral(" - ") + title + QStringLiteral(" (") + status + QLatin1Char(')');
}

// The page type is named explicitly because the arguments cannot reveal it. The key must be the
// same one toJson passes to writePage, or a written page could not be read back.
FergusCustomerListResponse FergusCustomerListResponse::fromJson(const Json& json) {
  return readPage<FergusCustomerListResponse>(json, "customers");
}
Json FergusCustomerListResponse::toJson() const { return writePage(*this, "customers"); }
QString FergusCustomerListResponse::toString() const { return describePage(*this, "FergusCustomerListResponse"); }

FergusSiteListResponse FergusSiteListResponse::fromJson(const Json& json) {
  return readPage<FergusSiteListResponse>(json, "sites");
}
Json FergusSiteListResponse::toJson() const { return writePage(*this, "sites"); }
QString FergusSiteListResponse::toString() const { return describePage(*this, "FergusSiteListResponse"); }

FergusJobListResponse FergusJobListResponse::fromJson(const Json& json) {
  return readPage<FergusJobListResponse>(json, "jobs");
}
Json FergusJobListResponse::toJson() const { return writePage(*this, "jobs"); }
QString FergusJobListResponse::toString() const { return describePage(*this, "FergusJobListResponse"); }

// The :: prefix is needed: the qHash functions of this namespace hide the global ones, and a plain
// integer brings no namespace of its own to search. Unset and empty text hash alike, which only
// causes a collision that operator== settles.
size_t qHash(const FergusCustomer& v, size_t seed) {
  return seed ^ ::qHash(v.id) ^ ::qHash(v.customerFullName) ^ ::qHash(v.email.value_or(QString())) ^
         ::qHash(v.phone.value_or(QString()));
}

// Unset ids count as -1, and the archived flag maps to 0, 1 or -1 for unset. A field added to the
// struct may be left out here without breaking lookups, but must not be hashed if operator==
// ignores it.
size_t qHash(const FergusSite& v, size_t seed) {
  return seed ^ ::qHash(v.id) ^ ::qHash(v.name) ^ ::qHash(v.address.value_or(QString())) ^
         ::qHash(v.contactName.value_or(QString())) ^ ::qHash(v.customerId.value_or(-1)) ^
         ::qHash(v.companyId.value_or(-1)) ^ ::qHash(v.createdAt.value_or(QString())) ^
         ::qHash(v.isArchived ? int(*v.isArchived) : -1) ^ ::qHash(v.deletedAt.value_or(QString()));
}

// Timestamps enter as microsecond counts, so equal DateTime values must have equal counts for
// equal jobs to hash alike.
size_t qHash(const FergusJob& v, size_t seed) {
  return seed ^ ::qHash(v.id) ^ ::qHash(v.jobNumber) ^ ::qHash(v.title) ^ ::qHash(v.description.value_or(QString())) ^
         ::qHash(v.jobType) ^ ::qHash(v.status) ^ ::qHash(v.customerId) ^ ::qHash(v.siteId.value_or(-1)) ^
         ::qHash(v.createdAt.microsecondsSinceEpoch()) ^ ::qHash(v.updatedAt.microsecondsSinceEpoch());
}

}  // namespace brenk
