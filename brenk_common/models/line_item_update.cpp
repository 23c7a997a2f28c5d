// Bringing a held line item up to date in place from the JSON of the record the service
// returned, so every screen holding the same object sees the change.
#include "brenk_common/models/assessment.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/damage_item.h"
#include "brenk_common/models/json_readers.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/message.h"
#include "brenk_common/models/user.h"

namespace brenk {

namespace {

// Throws in every case, so code after a failed kind check can rely on the value having the
// expected kind.
[[noreturn]] void wrongKindLineItemUpdate(const char* key, const Json& value, const char* expected) {
  throw TypeError(QStringLiteral("type '%1' is not a subtype of type '%2' (key \"%3\")")
                      .arg(json::kindName(value), QLatin1String(expected), QLatin1String(key)));
}

// A number, or a text parsed as a decimal number; null clears.
void number(const Json& map, const char* key, std::optional<double>& field) {
  // An absent key leaves the field as it is, so a partial record changes only what it names. The
  // helpers below follow the same rule.
  if (map.contains(key)) field = json::numberOrDecimalText(map, key);
}
void textLineItemUpdate(const Json& map, const char* key, std::optional<QString>& field) {
  if (map.contains(key)) field = json::optionalString(map, key);
}
void boolean(const Json& map, const char* key, std::optional<bool>& field) {
  if (map.contains(key)) field = json::optionalBool(map, key);
}
void integer(const Json& map, const char* key, std::optional<qint64>& field) {
  if (map.contains(key)) field = json::optionalInt(map, key);
}

// An object whose "id" is not null replaces the held record; a reading failure unsets it;
// an object without id keeps the held record.
template <typename T>
void replaceWithId(const Json& map, const char* key, std::shared_ptr<T>& field, bool nullKeeps) {
  // Absent, null and id-less values are sorted out before anything is read, so the held pointer
  // changes only for an object that names a record.
  if (!map.contains(key)) return;
  const Json& v = map[key];
  if (v.is_null()) {
    // The caller picks what null means: with nullKeeps the held record stays, without it null is
    // an error.
    if (!nullKeeps) wrongKindLineItemUpdate(key, v, "Map<String, dynamic>");
    return;
  }
  if (!v.is_object()) wrongKindLineItemUpdate(key, v, "Map<String, dynamic>?");
  auto id = v.find("id");
  if (id == v.end() || id->is_null()) return;
  try {
    // Makes a new object instead of changing the held one, so whoever shares the earlier pointer
    // still sees the earlier record.
    field = std::make_shared<T>(T::fromJson(v));
  } catch (const Error&) {
    field.reset();
  }
}

template <typename T, typename Read>
void replaceList(const Json& map, const char* key, QList<T>& field, Read read) {
  if (!map.contains(key)) return;
  // The new list is complete before it is assigned, so if reading throws, the held list stays as
  // it was. Entries are replaced as a whole, not merged one by one.
  field = json::readList<T>(map, key, read);
}

}  // namespace

// Writes straight into this object, base fields first and then key by key. An error from a later
// key therefore reaches the caller after earlier keys have been applied.
void LineItem::updateFromJson(const Json& map) {
  BaseModelWithStatus::updateFromJson(map);
  if (map.contains("isChecked")) isChecked = json::requireBool(map, "isChecked");
  // A null here becomes false rather than leaving the earlier choice in place.
  if (map.contains("isSelected")) isSelected = json::optionalBool(map, "isSelected").value_or(false);
  textLineItemUpdate(map, "name", name);
  if (map.contains("codeCompliances")) {
    const Json& v = map["codeCompliances"];
    // Cleared before the kind check, so null or anything but an array leaves the list unset. A
    // list that fails to read also ends unset, without stopping the rest of the update.
    codeCompliances.reset();
    if (v.is_array()) {
      try {
        codeCompliances = json::readList<CodeCompliance>(map, "codeCompliances", CodeCompliance::fromJson);
      } catch (const Error&) {
        codeCompliances.reset();
      }
    }
  }
  if (map.contains("assessmentImage")) {
    const Json& v = map["assessmentImage"];
    if (!v.is_object()) wrongKindLineItemUpdate("assessmentImage", v, "Map<String, dynamic>");
    // The location comes from the image object even when that object has no id. So {"location":
    // "Roof"} sets the location to "Roof", while replaceWithId further down keeps the held image.
    location = json::optionalString(v, "location");
  }
  number(map, "quantity", quantity);
  textLineItemUpdate(map, "unit", unit);
  textLineItemUpdate(map, "lineItemType", lineItemType);
  number(map, "unitPrice", unitPrice);
  number(map, "margin", margin);
  number(map, "discount", discount);
  number(map, "cost", storedCost);
  number(map, "costBeforeMargin", costBeforeMargin);
  textLineItemUpdate(map, "explanation", explanation);
  textLineItemUpdate(map, "inclusions", inclusions);
  textLineItemUpdate(map, "exclusions", exclusions);
  textLineItemUpdate(map, "costExplanation", costExplanation);
  textLineItemUpdate(map, "description", description);
  number(map, "confidenceScore", confidenceScore);
  if (map.contains("damageItem")) {
    const Json& v = map["damageItem"];
    if (!v.is_object()) wrongKindLineItemUpdate("damageItem", v, "Map<String, dynamic>");
    // Stricter than replaceWithId: no id is needed, null has already been refused, and a reading
    // error goes on to the caller instead of unsetting the item.
    damageItem = std::make_shared<DamageItem>(DamageItem::fromJson(v));
  }
  replaceWithId(map, "assessmentImage", assessmentImage, false);
  // With true as the last argument, a null from the service does not detach the file; the PDF page
  // and the parent line item below behave the same way.
  replaceWithId(map, "assessmentFile", assessmentFile, true);
  textLineItemUpdate(map, "pdfPageId", pdfPageId);
  replaceWithId(map, "pdfPage", pdfPage, true);
  boolean(map, "extractedFromPdfPage", extractedFromPdfPage);
  integer(map, "pdfPageNumber", pdfPageNumber);
  if (map.contains("pdfBoundingBox")) pdfBoundingBox = json::optionalNumberList(map, "pdfBoundingBox");
  number(map, "pdfExtractionConfidence", pdfExtractionConfidence);
  replaceWithId(map, "parentLineItem", parentLineItem, true);
  // Each child is built anew from its JSON, so pointers taken from the list earlier no longer
  // refer to its entries.
  replaceList(map, "childLineItems", childLineItems,
              [](const Json& e) { return std::make_shared<LineItem>(LineItem::fromJson(e)); });
  replaceList(map, "dependencyLineItems", dependencyLineItems,
              [](const Json& e) { return std::make_shared<LineItem>(LineItem::fromJson(e)); });
  textLineItemUpdate(map, "tags", tags);
  textLineItemUpdate(map, "priority", priority);
  textLineItemUpdate(map, "customFieldValues", customFieldValues);
  integer(map, "orderKey", orderKey);
  if (map.contains("timeStart")) timeStart = parseDateTime(json::optionalString(map, "timeStart"));
  if (map.contains("timeEnd")) timeEnd = parseDateTime(json::optionalString(map, "timeEnd"));
  textLineItemUpdate(map, "warningMessage", warningMessage);
  number(map, "timeSpent", timeSpent);
  number(map, "timeEstimated", timeEstimated);
  boolean(map, "isTimerRunning", isTimerRunning);
  if (map.contains("assignedUser")) {
    // The service's list is the current assignment: it replaces the held one, so removing an
    // assignee takes effect. A single user object stands for a list of one.
    const Json& v = map["assignedUser"];
    // A user counts only as an object whose id is not null. In a list, entries that fail this are
    // skipped: [{"id": "a"}, {}, null] gives one user.
    auto withId = [](const Json& e) {
      if (!e.is_object()) return false;
      auto id = e.find("id");
      return id != e.end() && !id->is_null();
    };
    if (v.is_null()) {
      assignedUser.clear();
    } else if (v.is_array()) {
      // Collected on the side and moved in at the end, so a user that fails to read leaves the
      // held assignment whole. A list without a usable entry still empties it.
      QList<std::shared_ptr<User>> users;
      for (const Json& e : v) {
        if (withId(e)) users.push_back(std::make_shared<User>(User::fromJson(e)));
      }
      assignedUser = std::move(users);
    } else if (withId(v)) {
      // A lone object without an id, or a value of another kind, reaches no branch and keeps the
      // held users, unlike null, which clears them.
      assignedUser = {std::make_shared<User>(User::fromJson(v))};
    }
  }
  replaceList(map, "messages", messages, [](const Json& e) { return std::make_shared<Message>(Message::fromJson(e)); });
  replaceList(map, "attachments", attachments,
              [](const Json& e) { return std::make_shared<AssessmentFile>(AssessmentFile::fromJson(e)); });
  replaceList(map, "approvedBy", approvedBy, EditLog::fromJson);
  replaceList(map, "modifiedBy", modifiedBy, EditLog::fromJson);
  // Citations and measurement references are held by value and read directly by their own
  // fromJson, so they need no shared pointer wrapper.
  replaceList(map, "citations", citations, LineItemCitation::fromJson);
  replaceList(map, "measurementRefs", measurementRefs, MeasurementRef::fromJson);
}

}  // namespace brenk
