/*
 * Reads, writes and patches custom field definitions and decodes the choices of a select field.
 * The choices pass through reading, writing and updating as one unparsed text; optionsList alone
 * decodes it, handing each object to CustomFieldOption::fromJson. A fault inside that text
 * therefore shows up as an empty list, not as a failed read.
 */
#include "brenk_common/models/custom_field_definition.h"
#include "brenk_common/models/record_links.h"

namespace brenk {

// ---- CustomFieldOption

CustomFieldOption CustomFieldOption::fromJson(const Json& json) {
  json::requireObject(json, "option");
  // Filled by position, so this depends on the member order id, label, color; swapping the two
  // texts in the struct would still compile and mix them up.
  return CustomFieldOption{json::requireString(json, "id"), json::requireString(json, "label"),
                           json::optionalString(json, "color")};
}

Json CustomFieldOption::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  out["label"] = label.toStdString();
  json::putString(out, "color", color);
  return out;
}

// ---- CustomFieldDefinition

CustomFieldDefinition CustomFieldDefinition::fromJson(const Json& json) {
  CustomFieldDefinition d;
  d.readBase(json, /*idRequired=*/false);
  d.name = json::optionalString(json, "name").value_or(QString());
  // Without a type the field keeps the member's default, TEXT.
  if (auto type = json::optionalString(json, "fieldType")) d.fieldType = customFieldTypeFromString(type);
  d.options = json::optionalString(json, "options");
  d.orderKey = json::optionalInt(json, "orderKey");
  return d;
}

Json CustomFieldDefinition::toJson() const {
  Json out = BaseModel::toJson();
  out["name"] = name.toStdString();
  out["fieldType"] = toWire(fieldType).toStdString();
  json::putString(out, "options", options);
  json::putValue(out, "orderKey", orderKey);
  return out;
}

FieldMap CustomFieldDefinition::toMap() const {
  FieldMap out = BaseModel::toMap();
  out.insert(QStringLiteral("name"), name);
  out.insert(QStringLiteral("fieldType"), records::variantOf(fieldType));
  out.insert(QStringLiteral("options"), records::variantOf(options));
  out.insert(QStringLiteral("orderKey"), records::variantOf(orderKey));
  return out;
}

void CustomFieldDefinition::updateFromJson(const Json& map) {
  BaseModel::updateFromJson(map);
  if (auto text = json::optionalString(map, "name")) name = *text;
  if (auto type = json::optionalString(map, "fieldType")) fieldType = customFieldTypeFromString(type);
  // Testing contains() tells an absent key from a null one: {} keeps the options, {"options":
  // null} removes them.
  if (map.contains("options")) options = json::optionalString(map, "options");
  if (map.contains("orderKey")) orderKey = json::optionalInt(map, "orderKey");
}

QList<CustomFieldOption> CustomFieldDefinition::optionsList() const {
  QList<CustomFieldOption> out;
  if (!options || options->isEmpty()) return out;
  try {
    const Json decoded = json::parse(options->toUtf8());
    if (!decoded.is_array()) return {};
    for (const Json& element : decoded) {
      if (!element.is_object()) continue;
      // An object without a text "id" or "label" raises here and costs the whole list, while an
      // element that is no object is merely skipped.
      out.push_back(CustomFieldOption::fromJson(element));
    }
  } catch (const Error&) {
    // `out` may already hold earlier choices, so a new empty list is returned in its place.
    return {};
  }
  return out;
}

}  // namespace brenk
