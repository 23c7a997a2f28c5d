/*
 * Converts an assessment between JSON, its in-memory record and a field map, answers who
 * administers or owns it, and asks the service to copy it. Reading builds the nested records first
 * and then derives the damage value from the images' line items, falling back to the number in the
 * JSON. The read, write and map methods each carry their own list of keys, so a new field has to
 * be added to each of them. The role queries work on the user roles already loaded and make no
 * request.
 */
#include "brenk_common/models/assessment.h"
#include "brenk_common/utils/json_indexed_keys.h"
#include "brenk_common/api/service_url.h"
#include "brenk_common/models/record_links.h"
#include "brenk_common/utils/json_writer.h"

#include <QUrl>
#include <chrono>

#include "brenk_common/api/direct_request.h"
#include "brenk_common/api/path_segment.h"
#include "brenk_common/config.h"

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/event.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/report.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"

namespace brenk {

namespace {

// The cost of one line item of an image: its "cost", else unit price × quantity with discount
// and margin; none when neither is known. The item was read strictly, so its numbers are the
// answer's numbers.
std::optional<double> imageLineItemCost(const LineItem& item) {
  // A stored cost is returned as it is; discount and margin are not applied on top of it.
  if (item.storedCost) return item.storedCost;
  // No cost is different from a cost of 0: the caller skips the item.
  if (!item.unitPrice || !item.quantity) return std::nullopt;
  const double margin = item.margin.value_or(0.0);
  const double discount = item.discount.value_or(0.0);
  // Margin is a share of the selling price, so the net amount is divided by what is left of 1.
  // Both rates are fractions, not percentages.
  const double divisor = 1.0 - margin;
  // A price of 100, quantity 2, discount 0.1 and margin 0.25 give 200 × 0.9 / 0.75 = 240. A margin
  // of 1 or more would divide by zero or turn the sign, so the cost is then 0.
  return divisor > 0.0 ? *item.unitPrice * *item.quantity * (1.0 - discount) / divisor : 0.0;
}

// The total of the costed line items of the images, or none when there is nothing above 0 to
// count.
std::optional<double> imagesDamageValue(const QList<std::shared_ptr<AssessmentImage>>& images) {
  // The pointers in both lists are followed without a check, so neither list may hold a null
  // entry.
  double total = 0.0;
  for (const auto& image : images) {
    for (const auto& item : image->lineItems) {
      if (auto cost = imageLineItemCost(*item)) total += *cost;
    }
  }
  // A total of 0 is reported as none, which lets fromJson use the number from the JSON instead.
  return total > 0.0 ? std::optional<double>(total) : std::nullopt;
}

}  // namespace

// Fills a fresh record key by key. Most keys are independent of each other; the exceptions are the
// report pair and the damage value, which needs the images to be read already.
Assessment Assessment::fromJson(const Json& json) {
  const json::IndexedKeys keys(json);  // dozens of keys are asked for, most absent
  Assessment a;
  a.readBaseWithStatus(json);
  a.name = json::optionalString(json, "name");
  a.description = json::optionalString(json, "description");
  a.summary = json::optionalString(json, "summary");
  a.category = json::optionalString(json, "category");
  a.images = records::readRecords<AssessmentImage>(json, "images");
  a.files = records::readRecords<AssessmentFile>(json, "files");
  a.dateInspected = json::optionalDateTime(json, "dateInspected");
  a.weather = json::optionalString(json, "weather");
  a.event = records::readRecord<Event>(json, "event");
  a.property = records::readRecord<Property>(json, "property");
  // A single "report" object takes precedence and becomes a list of one; "reports" is then not
  // looked at. The rest of the code deals only with the list.
  if (const Json* report = json::optionalObject(json, "report")) {
    a.reports = {std::make_shared<Report>(Report::fromJson(*report))};
  } else {
    a.reports = records::readRecords<Report>(json, "reports");
  }
  a.lineItems = records::readRecords<LineItem>(json, "lineItems");
  a.labourRate = json::lenientDouble(json, "labourRate");
  a.materialRate = json::lenientDouble(json, "materialRate");
  a.marginRate = json::lenientDouble(json, "marginRate");
  // Must come after the images are read. Only line items inside images count here, not the
  // assessment's own lineItems.
  a.damageValue = imagesDamageValue(a.images);
  // The number in the JSON is only a fallback: if the images' items add up to 240, a "damageValue"
  // of 500 is ignored.
  if (!a.damageValue) a.damageValue = json::lenientDouble(json, "damageValue");
  a.currency = json::optionalString(json, "currency");
  a.currencySymbol = json::optionalString(json, "currencySymbol");
  a.country = json::optionalString(json, "country");
  a.unitSystem = json::optionalString(json, "unitSystem");
  a.usages = records::readRecords<Usage>(json, "usages");
  a.userRoles = records::readRecords<UserRole>(json, "userRoles");
  a.slug = json::optionalString(json, "slug");
  // Snapshots are assessments themselves, so the record type nests within itself.
  a.snapshots = records::readRecords<Assessment>(json, "snapshots");
  a.quoteRequests = records::readRecords<QuoteRequestSummary>(json, "quoteRequests");
  a.customFieldDefinitions = records::readRecords<CustomFieldDefinition>(json, "customFieldDefinitions");
  a.submittedAt = json::optionalDateTime(json, "submittedAt");
  a.reviewedAt = json::optionalDateTime(json, "reviewedAt");
  a.archivedAt = json::optionalDateTime(json, "archivedAt");
  a.warningMessage = json::optionalString(json, "warningMessage");
  a.batchJobId = json::optionalString(json, "batchJobId");
  a.starred = json::optionalBool(json, "starred");
  return a;
}

// Lists no keys of its own; writeJson holds the list for the JSON form.
Json Assessment::toJson() const { return treeFromWriteJson(); }

// The order of the calls is the order in which the fields are handed to the writer, and it differs
// from the order in fromJson. The slug and the damage value, which fromJson fills, are not among
// the keys put here.
void Assessment::writeJson(JsonWriter& out) const {
  out.beginObject();
  // The inherited fields go inside the same object, so this has to stay between beginObject and
  // endObject.
  writeBaseFieldsWithStatus(out);
  out.putString("name", name);
  out.putString("description", description);
  out.putString("summary", summary);
  out.putString("category", category);
  out.putDateTime("dateInspected", dateInspected);
  out.putString("weather", weather);
  out.putValue("labourRate", labourRate);
  out.putValue("materialRate", materialRate);
  out.putValue("marginRate", marginRate);
  out.putString("currency", currency);
  out.putString("currencySymbol", currencySymbol);
  out.putString("country", country);
  out.putString("unitSystem", unitSystem);
  records::putRecords(out, "images", images);
  records::putRecords(out, "files", files);
  records::putRecord(out, "event", event);
  records::putRecord(out, "property", property);
  // The list form is written even when the record was read from a single "report"; fromJson
  // accepts it again through its other branch.
  records::putRecords(out, "reports", reports);
  records::putRecords(out, "lineItems", lineItems);
  records::putRecords(out, "usages", usages);
  records::putRecords(out, "userRoles", userRoles);
  records::putRecords(out, "snapshots", snapshots);
  records::putRecords(out, "quoteRequests", quoteRequests);
  records::putRecords(out, "customFieldDefinitions", customFieldDefinitions);
  out.putDateTime("submittedAt", submittedAt);
  out.putDateTime("reviewedAt", reviewedAt);
  out.putDateTime("archivedAt", archivedAt);
  out.putString("warningMessage", warningMessage);
  out.putString("batchJobId", batchJobId);
  out.putValue("starred", starred);
  out.endObject();
}

// Extends the base class's map with this class's fields. Each insert runs unconditionally, so a
// field without a value still has its key, holding whatever variantOf makes of it.
FieldMap Assessment::toMap() const {
  FieldMap out = BaseModelWithStatus::toMap();
  out.insert(QStringLiteral("name"), records::variantOf(name));
  out.insert(QStringLiteral("description"), records::variantOf(description));
  out.insert(QStringLiteral("summary"), records::variantOf(summary));
  out.insert(QStringLiteral("category"), records::variantOf(category));
  out.insert(QStringLiteral("images"), records::variantOf(images));
  out.insert(QStringLiteral("files"), records::variantOf(files));
  out.insert(QStringLiteral("dateInspected"), records::variantOf(dateInspected));
  out.insert(QStringLiteral("weather"), records::variantOf(weather));
  out.insert(QStringLiteral("event"), records::variantOf(event));
  out.insert(QStringLiteral("property"), records::variantOf(property));
  out.insert(QStringLiteral("reports"), records::variantOf(reports));
  out.insert(QStringLiteral("lineItems"), records::variantOf(lineItems));
  out.insert(QStringLiteral("labourRate"), records::variantOf(labourRate));
  out.insert(QStringLiteral("materialRate"), records::variantOf(materialRate));
  out.insert(QStringLiteral("marginRate"), records::variantOf(marginRate));
  out.insert(QStringLiteral("currency"), records::variantOf(currency));
  out.insert(QStringLiteral("currencySymbol"), records::variantOf(currencySymbol));
  out.insert(QStringLiteral("country"), records::variantOf(country));
  out.insert(QStringLiteral("unitSystem"), records::variantOf(unitSystem));
  out.insert(QStringLiteral("usages"), records::variantOf(usages));
  out.insert(QStringLiteral("userRoles"), records::variantOf(userRoles));
  out.insert(QStringLiteral("snapshots"), records::variantOf(snapshots));
  out.insert(QStringLiteral("quoteRequests"), records::variantOf(quoteRequests));
  out.insert(QStringLiteral("customFieldDefinitions"), records::variantOf(customFieldDefinitions));
  out.insert(QStringLiteral("submittedAt"), records::variantOf(submittedAt));
  out.insert(QStringLiteral("reviewedAt"), records::variantOf(reviewedAt));
  out.insert(QStringLiteral("archivedAt"), records::variantOf(archivedAt));
  out.insert(QStringLiteral("warningMessage"), records::variantOf(warningMessage));
  out.insert(QStringLiteral("batchJobId"), records::variantOf(batchJobId));
  out.insert(QStringLiteral("starred"), records::variantOf(starred));
  return out;
}

// Users come in the order of their roles, and a user with two administering roles appears twice.
QList<std::shared_ptr<User>> Assessment::adminUsers() const {
  QList<std::shared_ptr<User>> out;
  for (const auto& role : userRoles) {
    // The role's user is added without a check, so the list can hold null pointers; callers must
    // test each entry, as isAdmin does.
    if (role && role->role && administers(*role->role)) out.push_back(role->user);
  }
  return out;
}

bool Assessment::isAdmin(const User& user) const {
  for (const auto& admin : adminUsers()) {
    // Compares ids rather than pointers, so a separately loaded copy of the same user also
    // matches.
    if (admin && admin->id == user.id) return true;
  }
  return false;
}

// Returns null when neither an owner nor an admin role leads to a user.
std::shared_ptr<User> Assessment::ownerUser() const {
  // The outer loop sets the priority: with an admin listed first and an owner second, the owner is
  // still returned. An admin counts only when the owner pass finds no user.
  for (Role wanted : {Role::owner, Role::admin}) {
    for (const auto& role : userRoles) {
      if (role && role->role == wanted) {
        if (role->user) return role->user;
        // Only the first role of each kind is considered. If it has no user, the search goes on to
        // the next kind, not to a further role of the same kind.
        break;
      }
    }
  }
  return nullptr;
}

// The texts are taken by value so that the coroutine keeps its own copies while it is suspended; a
// reference could outlive the caller's string. The task carries no result: finishing without an
// exception means the service accepted the copy.
QCoro::Task<void> Assessment::duplicateAssessment(QString accessToken, QString userId) const {
  // Each id is one percent-encoded path segment. Copying a large assessment takes the service a
  // while, so the request may run for minutes, but it still ends.
  const QUrl url(serviceUrl(directRequestBaseUrl(), {"dgraph", "duplicate-assessment", PathId(userId, "The user id"),
                                                     PathId(id, "The assessment id")}));
  // Declared outside the try block because the status and body are checked after it.
  DirectResponse response;
  try {
    response = co_await sendDirect(QByteArrayLiteral("POST"), url, accessToken, std::nullopt, std::chrono::minutes(5));
  } catch (const Error& e) {
    // Puts the failed action in front of the transport's message. Only Error is caught; other
    // exceptions pass through unchanged.
    throw Error(QStringLiteral("Failed to duplicate assessment: ") + e.message());
  }
  // Any other status counts as a failure, including other 2xx codes, and the answer's body becomes
  // the error text.
  if (response.status != 200) {
    throw Error(QStringLiteral("Failed to duplicate assessment: ") + QString::fromUtf8(response.body));
  }
  json::parse(response.body);  // a 200 answer must be JSON; its content is not needed
}

}  // namespace brenk
