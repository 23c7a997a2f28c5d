/*
 * Reads a line item from JSON, writes it back, lists its fields as variants, and derives its cost
 * and custom field texts. toJson() builds on writeJson(), so the JSON layout is set in one place.
 * The reader keeps "cost" in storedCost, while both outputs give the result of cost() under that
 * key. fromJson(), writeJson() and toMap() each name the fields by hand, so a new field has to be
 * added to all three.
 */
#include "brenk_common/models/line_item.h"
#include "brenk_common/utils/json_indexed_keys.h"

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/damage_item.h"
#include "brenk_common/models/json_readers.h"
#include "brenk_common/models/record_links.h"
#include "brenk_common/utils/json_writer.h"
#include "brenk_common/models/message.h"
#include "brenk_common/models/user.h"

namespace brenk {

namespace {

// An unset optional becomes an invalid QVariant, so its key stays in the map without a value.
template <typename T>
QVariant optLineItem(const std::optional<T>& v) {
  return v ? QVariant::fromValue(*v) : QVariant();
}
// The variant holds the shared pointer, not a copy: a change made to the record through the map is
// seen by the item too.
template <typename T>
QVariant ptrLineItem(const std::shared_ptr<T>& v) {
  return v ? QVariant::fromValue(v) : QVariant();
}

// Gives a null pointer when the object is absent, null or lacks an id, so a stub without identity
// never becomes a linked record.
template <typename T>
std::shared_ptr<T> readWithId(const Json& json, const char* key) {
  if (const Json* obj = json::objectWithId(json, key)) return std::make_shared<T>(T::fromJson(*obj));
  return nullptr;
}

}  // namespace

LineItem LineItem::fromJson(const Json& json) {
  // No later line names this object; its lifetime is what counts, so keep it in scope for all the
  // reads below.
  const json::IndexedKeys keys(json);  // dozens of keys are asked for, most absent
  LineItem li;
  li.readBaseWithStatus(json, false);
  // The fallbacks here and on the next line repeat the member defaults: an item is checked but not
  // selected unless the JSON says otherwise.
  li.isChecked = json::optionalBool(json, "isChecked").value_or(true);
  li.isSelected = json::optionalBool(json, "isSelected").value_or(false);
  li.name = json::optionalString(json, "name");
  li.lineItemType = json::optionalString(json, "lineItemType");
  li.unitPrice = json::optionalDouble(json, "unitPrice");
  li.quantity = json::optionalDouble(json, "quantity");
  li.unit = json::optionalString(json, "unit");
  li.margin = json::optionalDouble(json, "margin");
  li.discount = json::optionalDouble(json, "discount");
  // Keeps a missing list apart from an empty one: without the key the member stays none and
  // writeJson() skips it, while [] gives a list that is set but empty.
  if (json::find(json, "codeCompliances")) {
    li.codeCompliances = json::readList<CodeCompliance>(json, "codeCompliances", CodeCompliance::fromJson);
  }
  // Does not go through readWithId(), so a damage item without an id is kept.
  if (const Json* d = json::optionalObject(json, "damageItem")) {
    li.damageItem = std::make_shared<DamageItem>(DamageItem::fromJson(*d));
  }
  li.description = json::optionalString(json, "description");
  li.explanation = json::optionalString(json, "explanation");
  li.inclusions = json::optionalString(json, "inclusions");
  li.exclusions = json::optionalString(json, "exclusions");
  li.costExplanation = json::optionalString(json, "costExplanation");
  // Taken from the raw object, so the location is known even when the image has no id and
  // assessmentImage stays null.
  if (const Json* image = json::optionalObject(json, "assessmentImage")) {
    li.location = json::optionalString(*image, "location");
  }
  li.confidenceScore = json::numberOrDecimalText(json, "confidenceScore");
  li.materialName = json::optionalString(json, "materialName");
  li.brand = json::optionalString(json, "brand");
  li.sourceUrl = json::optionalString(json, "sourceUrl");
  li.storedCost = json::optionalDouble(json, "cost");
  li.costBeforeMargin = json::optionalDouble(json, "costBeforeMargin");
  li.assessmentImage = readWithId<AssessmentImage>(json, "assessmentImage");
  li.assessmentFile = readWithId<AssessmentFile>(json, "assessmentFile");
  li.pdfPageId = json::optionalString(json, "pdfPageId");
  // An explicit "pdfPageId" wins over the nested id. With "p1" there and a pdfPage whose id is
  // "p2", pdfPageId stays "p1" while pdfPage still points to the record of "p2".
  if (const Json* page = json::optionalObject(json, "pdfPage"); page && !li.pdfPageId) {
    li.pdfPageId = json::optionalString(*page, "id");
  }
  li.pdfPage = readWithId<PDFPage>(json, "pdfPage");
  li.extractedFromPdfPage = json::optionalBool(json, "extractedFromPdfPage");
  li.pdfPageNumber = json::optionalInt(json, "pdfPageNumber");
  li.pdfBoundingBox = json::optionalNumberList(json, "pdfBoundingBox");
  li.pdfExtractionConfidence = json::numberOrDecimalText(json, "pdfExtractionConfidence");
  // Parent, children and dependencies are line items themselves, so reading recurses as deep as
  // the JSON is nested. A child gets no link back to this item; its parentLineItem comes from its
  // own JSON.
  li.parentLineItem = readWithId<LineItem>(json, "parentLineItem");
  li.childLineItems = records::readRecords<LineItem>(json, "childLineItems");
  li.dependencyLineItems = records::readRecords<LineItem>(json, "dependencyLineItems");
  li.tags = json::optionalString(json, "tags");
  li.priority = json::optionalString(json, "priority");
  li.customFieldValues = json::optionalString(json, "customFieldValues");
  li.orderKey = json::optionalInt(json, "orderKey");
  li.timeStart = json::optionalDateTime(json, "timeStart");
  li.timeEnd = json::optionalDateTime(json, "timeEnd");
  li.warningMessage = json::optionalString(json, "warningMessage");
  li.timeSpent = json::optionalDouble(json, "timeSpent");
  li.timeEstimated = json::optionalDouble(json, "timeEstimated");
  li.isTimerRunning = json::optionalBool(json, "isTimerRunning");
  if (const Json* users = json::optionalArray(json, "assignedUser")) {
    for (const Json& u : *users) {
      // Unusable entries are passed over instead of raising: [null, {"id": "a"}, {"name": "b"}]
      // gives one assignee. An id that occurs twice is added twice.
      if (!u.is_object()) continue;
      auto id = u.find("id");
      if (id == u.end() || id->is_null()) continue;
      li.assignedUser.push_back(std::make_shared<User>(User::fromJson(u)));
    }
  }
  li.createdBy = readWithId<User>(json, "createdBy");
  li.relatedAssessment = readWithId<Assessment>(json, "relatedAssessment");
  li.messages = records::readRecords<Message>(json, "messages");
  li.attachments = records::readRecords<AssessmentFile>(json, "attachments");
  li.approvedBy = json::readList<EditLog>(json, "approvedBy", EditLog::fromJson);
  li.modifiedBy = json::readList<EditLog>(json, "modifiedBy", EditLog::fromJson);
  li.citations = json::readList<LineItemCitation>(json, "citations", LineItemCitation::fromJson);
  li.measurementRefs = json::readList<MeasurementRef>(json, "measurementRefs", MeasurementRef::fromJson);
  return li;
}

Json LineItem::toJson() const { return treeFromWriteJson(); }

void LineItem::writeJson(JsonWriter& out) const {
  out.beginObject();
  // The base fields belong to the same JSON object, so they go between beginObject() and
  // endObject().
  writeBaseFieldsWithStatus(out);
  out.field("isChecked", isChecked);
  out.field("isSelected", isSelected);
  out.putString("name", name);
  out.putString("lineItemType", lineItemType);
  out.putValue("unitPrice", unitPrice);
  out.putValue("quantity", quantity);
  out.putString("unit", unit);
  out.putValue("margin", margin);
  out.putValue("discount", discount);
  // Writes the derived figure. When this JSON is read again it lands in storedCost: a childless
  // item of 100 × 2 comes back with a stored 200, which cost() then prefers over unitPrice and
  // quantity.
  out.putValue("cost", cost());
  out.putValue("costBeforeMargin", costBeforeMargin);
  if (codeCompliances) records::putRecords(out, "codeCompliances", *codeCompliances);
  out.putString("explanation", explanation);
  out.putString("inclusions", inclusions);
  out.putString("exclusions", exclusions);
  out.putString("costExplanation", costExplanation);
  out.putString("description", description);
  out.putValue("confidenceScore", confidenceScore);
  out.putString("materialName", materialName);
  out.putString("brand", brand);
  out.putString("sourceUrl", sourceUrl);
  records::putRecord(out, "damageItem", damageItem);
  records::putRecord(out, "assessmentImage", assessmentImage);
  records::putRecord(out, "assessmentFile", assessmentFile);
  out.putString("pdfPageId", pdfPageId);
  records::putRecord(out, "pdfPage", pdfPage);
  out.putValue("extractedFromPdfPage", extractedFromPdfPage);
  out.putValue("pdfPageNumber", pdfPageNumber);
  if (pdfBoundingBox) out.field("pdfBoundingBox", json::fromDoubleList(*pdfBoundingBox));
  out.putValue("pdfExtractionConfidence", pdfExtractionConfidence);
  records::putRecord(out, "parentLineItem", parentLineItem);
  records::putRecords(out, "childLineItems", childLineItems);
  records::putRecords(out, "dependencyLineItems", dependencyLineItems);
  out.putString("tags", tags);
  out.putString("priority", priority);
  out.putString("customFieldValues", customFieldValues);
  out.valueOrNull("orderKey", orderKey);
  out.putDateTimeAsHeld("timeStart", timeStart);
  out.putDateTimeAsHeld("timeEnd", timeEnd);
  out.putString("warningMessage", warningMessage);
  out.putValue("timeSpent", timeSpent);
  out.putValue("timeEstimated", timeEstimated);
  out.putValue("isTimerRunning", isTimerRunning);
  records::putRecords(out, "assignedUser", assignedUser);
  records::putRecords(out, "messages", messages);
  records::putRecords(out, "attachments", attachments);
  records::putRecords(out, "approvedBy", approvedBy);
  records::putRecords(out, "modifiedBy", modifiedBy);
  records::putRecords(out, "citations", citations);
  records::putRecords(out, "measurementRefs", measurementRefs);
  out.endObject();
}

FieldMap LineItem::toMap() const {
  FieldMap out = BaseModelWithStatus::toMap();
  // The numbers are boxed one by one so that map readers get a plain variant list. An unset box
  // ends up as an invalid variant, an empty one as an empty list.
  QVariantList box;
  if (pdfBoundingBox) {
    for (double v : *pdfBoundingBox) box.push_back(v);
  }
  const std::pair<const char*, QVariant> fields[] = {
      {"isChecked", isChecked},
      {"isSelected", isSelected},
      {"name", optLineItem(name)},
      {"lineItemType", optLineItem(lineItemType)},
      {"unitPrice", optLineItem(unitPrice)},
      {"quantity", optLineItem(quantity)},
      {"unit", optLineItem(unit)},
      {"margin", optLineItem(margin)},
      {"discount", optLineItem(discount)},
      {"cost", optLineItem(cost())},
      {"costBeforeMargin", optLineItem(costBeforeMargin)},
      {"codeCompliances", optLineItem(codeCompliances)},
      {"explanation", optLineItem(explanation)},
      {"inclusions", optLineItem(inclusions)},
      {"exclusions", optLineItem(exclusions)},
      {"costExplanation", optLineItem(costExplanation)},
      {"description", optLineItem(description)},
      {"materialName", optLineItem(materialName)},
      {"brand", optLineItem(brand)},
      {"sourceUrl", optLineItem(sourceUrl)},
      {"confidenceScore", optLineItem(confidenceScore)},
      {"assessmentImage", ptrLineItem(assessmentImage)},
      {"assessmentFile", ptrLineItem(assessmentFile)},
      {"damageItem", ptrLineItem(damageItem)},
      {"pdfPageId", optLineItem(pdfPageId)},
      {"pdfPage", ptrLineItem(pdfPage)},
      {"extractedFromPdfPage", optLineItem(extractedFromPdfPage)},
      {"pdfPageNumber", optLineItem(pdfPageNumber)},
      {"pdfBoundingBox", pdfBoundingBox ? QVariant(box) : QVariant()},
      {"pdfExtractionConfidence", optLineItem(pdfExtractionConfidence)},
      {"parentLineItem", ptrLineItem(parentLineItem)},
      {"childLineItems", QVariant::fromValue(childLineItems)},
      {"dependencyLineItems", QVariant::fromValue(dependencyLineItems)},
      {"tags", optLineItem(tags)},
      {"priority", optLineItem(priority)},
      {"customFieldValues", optLineItem(customFieldValues)},
      {"orderKey", optLineItem(orderKey)},
      {"timeStart", optLineItem(timeStart)},
      {"timeEnd", optLineItem(timeEnd)},
      {"warningMessage", optLineItem(warningMessage)},
      {"timeSpent", optLineItem(timeSpent)},
      {"timeEstimated", optLineItem(timeEstimated)},
      {"isTimerRunning", optLineItem(isTimerRunning)},
      {"assignedUser", QVariant::fromValue(assignedUser)},
      {"messages", QVariant::fromValue(messages)},
      {"attachments", QVariant::fromValue(attachments)},
      {"approvedBy", QVariant::fromValue(approvedBy)},
      {"modifiedBy", QVariant::fromValue(modifiedBy)},
      {"citations", QVariant::fromValue(citations)},
      {"measurementRefs", QVariant::fromValue(measurementRefs)},
  };
  for (const auto& [key, value] : fields) out.insert(QString::fromLatin1(key), value);
  return out;
}

// Tries three sources in order: the children, the stored figure, then the price formula. Children
// come first so that a group follows its content even when an older total is stored.
std::optional<double> LineItem::cost() const {
  if (!childLineItems.isEmpty()) {
    double sum = 0;
    // Tells a true sum of 0 from children that have no cost at all; only the latter falls through
    // to the stored cost.
    bool any = false;
    for (const auto& child : childLineItems) {
      // Recursive, so nested groups add up from their leaves. Children without a cost are skipped:
      // 100, none and 50 give 150. This item's own quantity, margin and discount are not applied
      // to the sum.
      if (auto c = child->cost()) {
        sum += *c;
        any = true;
      }
    }
    if (any) return sum;
  }
  if (storedCost) return storedCost;
  // Tests presence, not value: a quantity of 0 gives a cost of 0, while a missing one gives none.
  if (unitPrice && quantity) {
    const double m = margin.value_or(0.0);
    const double d = discount.value_or(0.0);
    // The margin is a share of the selling price, hence the division. 100 × 2 with discount 0.1
    // and margin 0.2 gives 200 × 0.9 / 0.8 = 225. This test keeps a margin of 1 from dividing by
    // zero and a larger one from turning the price negative.
    if (1 - m <= 0) return 0.0;
    return *unitPrice * *quantity * (1 - d) / (1 - m);
  }
  return std::nullopt;
}

Json LineItem::customFieldValuesMap() const {
  if (!customFieldValues || customFieldValues->isEmpty()) return Json::object();
  try {
    const Json decoded = json::parse(customFieldValues->toUtf8());
    if (!decoded.is_object()) return Json::object();
    // Only "fields" matters here; "v" is not checked. A missing "fields", or one that is no
    // object, counts as empty.
    auto fields = decoded.find("fields");
    if (fields != decoded.end() && fields->is_object()) return *fields;
  } catch (const FormatError&) {
  }
  return Json::object();
}

namespace {
// Wraps the fields in the stored form for both editing methods, so they cannot drift apart.
// Top-level keys other than "v" and "fields" in the old text are not carried over.
QString customFieldText(Json fields) {
  Json out = Json::object();
  out["v"] = 1;
  out["fields"] = std::move(fields);
  return QString::fromUtf8(json::dump(out));
}
}  // namespace

// Works on a copy, so the caller must assign the result to customFieldValues for it to take
// effect. Fields {"a": 1} with "b" set to 2 become {"a": 1, "b": 2}; an id already held gets the
// new value. Old text that cannot be read counts as empty, and the result then holds the new field
// alone.
QString LineItem::setCustomFieldValue(const QString& fieldId, const Json& value) const {
  Json fields = customFieldValuesMap();
  fields[fieldId.toStdString()] = value;
  return customFieldText(std::move(fields));
}

QString LineItem::removeCustomFieldValue(const QString& fieldId) const {
  Json fields = customFieldValuesMap();
  // Erasing an unknown id changes nothing. Removing the last field leaves an empty "fields"
  // object, not an empty text.
  fields.erase(fieldId.toStdString());
  return customFieldText(std::move(fields));
}

std::shared_ptr<User> LineItem::lastModifiedByUser() const {
  // last() must not be called on an empty list. The log's order is relied on: no dates are
  // compared, so new entries belong at the end.
  if (modifiedBy.isEmpty()) return nullptr;
  return modifiedBy.last().user;
}

}  // namespace brenk
