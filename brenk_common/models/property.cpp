/*
 * Converts a property with its nested records to and from JSON and to a field map, and manages the
 * people who hold roles on it. The role operations share one path: they check what they can
 * locally, get the session's access token, send one request per change, raise through fail() on a
 * status outside 2xx, and touch the records in memory last. isAdmin and adminUsers look at the
 * userRoles list in memory alone, so their answers are as fresh as the last load or change.
 */
#include "brenk_common/models/property.h"

#include "brenk_common/api/service_url.h"
#include "brenk_common/api/direct_request.h"
#include "brenk_common/models/assessment.h"
#include "brenk_common/models/event.h"
#include "brenk_common/models/policy.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/models/record_links.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"

namespace brenk {

namespace {

constexpr double kDefaultRoomHeight = 2.4;

// 200 and 204 pass; 302 and 404 do not.
bool succeeded(const DirectResponse& response) { return response.status >= 200 && response.status < 300; }

// The action completes the phrase "Failed to ...". All three values go into one arg() call, which
// fills the places in a single pass, so a "%1" inside the reply body stays as it is. Callers rely
// on this not returning: the code after the call runs on success alone.
[[noreturn]] void fail(const char* action, const DirectResponse& response) {
  throw Error(QStringLiteral("Failed to %1: HTTP %2: %3")
                  .arg(QLatin1String(action), QString::number(response.status), QString::fromUtf8(response.body)));
}

// Compares ids, not pointers, since the same person may be held by several User objects. A role
// without a user belongs to nobody.
bool belongsTo(const std::shared_ptr<UserRole>& role, const QString& userId) {
  return role && role->user && role->user->id == userId;
}

// Keeps an unknown count apart from zero: "3" gives 3 and "0" gives 0, while a text that is no
// number gives none.
std::optional<int> count(const Json& json, std::string_view key) {
  const auto value = records::integerOrText(json, key);
  return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

// The default height applies to texts alone: "2.7" gives 2.7 and "high" gives 2.4, while an absent
// height stays absent.
std::optional<double> roomHeightOf(const Json& json) {
  const Json* value = json::find(json, "roomHeight");
  if (value && value->is_string()) return records::realOrText(json, "roomHeight").value_or(kDefaultRoomHeight);
  return json::optionalDouble(json, "roomHeight");
}

}  // namespace

Property Property::fromJson(const Json& json) {
  Property p;
  p.readBase(json);
  p.name = json::optionalString(json, "name");
  p.address = json::optionalString(json, "address");
  p.insurer = json::optionalString(json, "insurer");
  p.roomHeight = roomHeightOf(json);
  p.yearBuilt = count(json, "yearBuilt");
  p.propertyType = propertyTypeFromString(json::optionalString(json, "propertyType"));
  p.country = json::optionalString(json, "country");
  p.policyNumber = json::optionalString(json, "policyNumber");
  p.policyType = json::optionalString(json, "policyType");
  p.propertyOwner = json::optionalString(json, "propertyOwner");
  p.description = json::optionalString(json, "description");
  p.squareMeter = records::realOrText(json, "squareMeter");
  p.bedrooms = count(json, "bedrooms");
  p.bathrooms = count(json, "bathrooms");
  p.constructionType = json::optionalString(json, "constructionType");
  p.roofType = json::optionalString(json, "roofType");
  p.policy = records::readRecord<Policy>(json, "policy");
  p.images = records::readRecords<S3Object>(json, "images");
  p.documents = records::readRecords<S3Object>(json, "documents");
  p.assessments = records::readRecords<Assessment>(json, "assessments");
  p.events = records::readRecords<Event>(json, "events");
  p.userRoles = records::readRecords<UserRole>(json, "userRoles");
  return p;
}

Json Property::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  json::putString(out, "name", name);
  json::putString(out, "address", address);
  json::putString(out, "insurer", insurer);
  json::putString(out, "propertyOwner", propertyOwner);
  json::putString(out, "description", description);
  json::putValue(out, "squareMeter", squareMeter);
  json::putValue(out, "bedrooms", bedrooms);
  json::putValue(out, "bathrooms", bathrooms);
  json::putString(out, "constructionType", constructionType);
  json::putString(out, "roofType", roofType);
  records::putRecord(out, "policy", policy);
  out["propertyType"] = toWire(propertyType).toStdString();
  // Written as an explicit null when unset. Null is not a text, so roomHeightOf does not turn it
  // into the default when the JSON is read back.
  out["roomHeight"] = roomHeight ? Json(*roomHeight) : Json();
  json::putString(out, "country", country);
  json::putValue(out, "yearBuilt", yearBuilt);
  json::putString(out, "policyNumber", policyNumber);
  json::putString(out, "policyType", policyType);
  records::putRecords(out, "images", images);
  records::putRecords(out, "assessments", assessments);
  records::putRecords(out, "documents", documents);
  records::putRecords(out, "events", events);
  records::putRecords(out, "userRoles", userRoles);
  writeTimestamps(out);
  return out;
}

FieldMap Property::toMap() const {
  // Nested records go in as their shared pointers, so the map refers to the same objects as the
  // property and sees later changes to them.
  return FieldMap{
      {QStringLiteral("id"), id},
      {QStringLiteral("name"), records::variantOf(name)},
      {QStringLiteral("address"), records::variantOf(address)},
      {QStringLiteral("insurer"), records::variantOf(insurer)},
      {QStringLiteral("propertyOwner"), records::variantOf(propertyOwner)},
      {QStringLiteral("description"), records::variantOf(description)},
      {QStringLiteral("squareMeter"), records::variantOf(squareMeter)},
      {QStringLiteral("bedrooms"), records::variantOf(bedrooms)},
      {QStringLiteral("bathrooms"), records::variantOf(bathrooms)},
      {QStringLiteral("constructionType"), records::variantOf(constructionType)},
      {QStringLiteral("roofType"), records::variantOf(roofType)},
      {QStringLiteral("policy"), records::variantOf(policy)},
      {QStringLiteral("propertyType"), QVariant::fromValue(propertyType)},
      {QStringLiteral("yearBuilt"), records::variantOf(yearBuilt)},
      {QStringLiteral("roomHeight"), records::variantOf(roomHeight)},
      {QStringLiteral("country"), records::variantOf(country)},
      {QStringLiteral("images"), records::variantOf(images)},
      {QStringLiteral("assessments"), records::variantOf(assessments)},
      {QStringLiteral("documents"), records::variantOf(documents)},
      {QStringLiteral("policyNumber"), records::variantOf(policyNumber)},
      {QStringLiteral("policyType"), records::variantOf(policyType)},
      {QStringLiteral("events"), records::variantOf(events)},
      {QStringLiteral("userRoles"), records::variantOf(userRoles)},
      {QStringLiteral("createdAt"), records::variantOf(createdAt)},
      {QStringLiteral("updatedAt"), records::variantOf(updatedAt)},
      {QStringLiteral("deletedAt"), records::variantOf(deletedAt)},
  };
}

// Gives the shared users themselves, not copies. Nothing is merged: a person with both an OWNER
// and an ADMIN record appears twice, and a matching record without a user adds a null that callers
// must check for.
QList<std::shared_ptr<User>> Property::adminUsers() const {
  QList<std::shared_ptr<User>> out;
  for (const auto& r : userRoles) {
    // A record whose role is not set is passed over, as the role is dereferenced right after.
    if (r && r->role && administers(*r->role)) out.push_back(r->user);
  }
  return out;
}

// The user is read again after the first wait, so the caller must keep that object alive until the
// task has finished, as well as the property.
QCoro::Task<void> Property::addUser(const User& user, Role role) {
  for (const auto& r : userRoles) {
    // Any role counts, even a different one: asking for ADMIN for someone who is already listed
    // sends nothing and changes nothing. updatePropertyUserRole is the way to change an existing
    // role.
    if (belongsTo(r, user.id)) co_return;
  }
  const QString token = co_await sessionAccessToken();
  const QUrl url(serviceUrl(directRequestBaseUrl(), {"properties", PathId(id, "The property id"), "user-roles"}));
  Json body = Json::object();
  body["userId"] = user.id.toStdString();
  body["role"] = toWire(role).toStdString();
  const DirectResponse response = co_await sendDirect("POST", url, token, body);
  if (!succeeded(response)) fail("add property user", response);
  // A reply without a body still means the role was stored; the list then shows it after the
  // next load.
  if (response.body.trimmed().isEmpty()) co_return;
  const Json reply = json::parse(response.body);
  // Called for its check: a reply that is JSON but no object raises before the list is touched.
  json::requireObject(reply, "property user role");
  // The new entry is built from the reply, not from the arguments, because it needs the id of the
  // role record; later changes and removals put that id in their URL.
  userRoles.push_back(std::make_shared<UserRole>(UserRole::fromJson(reply)));
}

// The record is held by a shared pointer of the coroutine's own, so it stays alive during the
// waits even if it leaves the list.
QCoro::Task<void> Property::updatePropertyUserRole(std::shared_ptr<UserRole> userRole, Role role) {
  if (!userRole) throw ArgumentError(QStringLiteral("No role record to change"));
  const QString token = co_await sessionAccessToken();
  const QUrl url(
      serviceUrl(directRequestBaseUrl(), {"property-user-roles", PathId(userRole->id, "The role record id"), "role"}));
  Json body = Json::object();
  body["role"] = toWire(role).toStdString();
  const DirectResponse response = co_await sendDirect("PATCH", url, token, body);
  if (!succeeded(response)) fail("update property user role", response);
  // Reached after a 2xx status alone, so a failed request leaves the old role. The list shares
  // this record, so the change shows there without a search.
  userRole->role = role;
}

QCoro::Task<void> Property::deleteUser(const User& user) {
  // Copied before the first wait, so the caller's user object is not needed afterwards.
  const QString userId = user.id;
  // The matching records are gathered before any request. The loop below waits for the service
  // between steps, and userRoles could change meanwhile, which would break an iteration over it;
  // the shared pointers also keep the records alive.
  QList<std::shared_ptr<UserRole>> doomed;
  for (const auto& r : userRoles) {
    if (belongsTo(r, userId)) doomed.push_back(r);
  }
  // With nothing to remove, not even the token is asked for.
  if (doomed.isEmpty()) co_return;
  const QString token = co_await sessionAccessToken();
  for (const auto& r : doomed) {
    const QUrl url(serviceUrl(directRequestBaseUrl(), {"property-user-roles", PathId(r->id, "The role record id")}));
    const DirectResponse response = co_await sendDirect("DELETE", url, token);
    // Raising here skips the removal below. With three records and a failure on the second, the
    // third request is not sent and all three stay in the list.
    if (!succeeded(response)) fail("remove property user", response);
  }
  // Runs once, after every request has succeeded, and matches by user id in the list as it is now,
  // not by positions found before the waits.
  userRoles.removeIf([&](const std::shared_ptr<UserRole>& r) { return belongsTo(r, userId); });
}

bool Property::isAdmin(const User& user) const {
  for (const auto& admin : adminUsers()) {
    // The null test is needed because adminUsers keeps an entry for an administering role without
    // a user.
    if (admin && admin->id == user.id) return true;
  }
  return false;
}

}  // namespace brenk
