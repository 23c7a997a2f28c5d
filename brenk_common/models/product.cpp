/*
 * Converts a rate book entry to and from JSON and applies partial updates to it. Two tables pair
 * the wire key of a text field with a pointer to its member, and the read, write, map and update
 * methods loop over them. The price and the stock sit between the two groups and are handled by
 * hand, strictly in a full read and leniently in an update.
 */
#include "brenk_common/models/product.h"
#include "brenk_common/models/record_links.h"

#include <cmath>

namespace brenk {

namespace {

// The text fields in their wire order, with their members.
using TextField = std::optional<QString> Product::*;
struct TextKey {
  const char* key;
  TextField field;
};
// The array size must equal the number of rows: a larger size would compile and leave a row with a
// null key and a null member pointer for the loops to use.
const std::array<TextKey, 6> kLeadingTexts{{
    {"sourceId", &Product::sourceId},
    {"sourceSite", &Product::sourceSite},
    {"country", &Product::country},
    {"name", &Product::name},
    {"brand", &Product::brand},
    {"category", &Product::category},
}};
const std::array<TextKey, 9> kTrailingTexts{{
    {"listType", &Product::listType},
    {"url", &Product::url},
    {"description", &Product::description},
    {"specifications", &Product::specifications},
    {"citation", &Product::citation},
    {"reason", &Product::reason},
    {"imageUrl", &Product::imageUrl},
    {"unit", &Product::unit},
    {"company_id", &Product::companyId},
}};

// A number, or a text spelling one (none otherwise); null gives none; other kinds raise.
const Json* numberOrText(const Json& map, const char* key) {
  const Json* v = json::find(map, key);
  if (v && !v->is_number() && !v->is_string()) {
    throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'num?' (key \"%2\")")
                        .arg(json::kindName(*v), QLatin1String(key)));
  }
  return v;
}

}  // namespace

Product Product::fromJson(const Json& json) {
  Product p;
  p.readBase(json);
  for (const auto& t : kLeadingTexts) p.*t.field = json::optionalString(json, t.key);
  p.price = json::optionalDouble(json, "price");
  p.stock = json::optionalInt(json, "stock");
  for (const auto& t : kTrailingTexts) p.*t.field = json::optionalString(json, t.key);
  return p;
}

Json Product::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  for (const auto& t : kLeadingTexts) json::putString(out, t.key, this->*t.field);
  json::putValue(out, "price", price);
  json::putValue(out, "stock", stock);
  for (const auto& t : kTrailingTexts) json::putString(out, t.key, this->*t.field);
  writeTimestamps(out);
  return out;
}

FieldMap Product::toMap() const {
  FieldMap out{{QStringLiteral("id"), id}};
  for (const auto& t : kLeadingTexts) out.insert(QLatin1String(t.key), records::variantOf(this->*t.field));
  out.insert(QStringLiteral("price"), records::variantOf(price));
  out.insert(QStringLiteral("stock"), records::variantOf(stock));
  // The map takes its names from the wire keys, so the company appears here as "company_id" and
  // not as "companyId".
  for (const auto& t : kTrailingTexts) out.insert(QLatin1String(t.key), records::variantOf(this->*t.field));
  out.insert(QStringLiteral("createdAt"), records::variantOf(createdAt));
  out.insert(QStringLiteral("updatedAt"), records::variantOf(updatedAt));
  out.insert(QStringLiteral("deletedAt"), records::variantOf(deletedAt));
  return out;
}

void Product::updateFromJson(const Json& map) {
  BaseModel::updateFromJson(map);
  for (const auto& t : kLeadingTexts) {
    // An absent key leaves the field as it was; a present one replaces it.
    if (map.contains(t.key)) this->*t.field = json::optionalString(map, t.key);
  }
  for (const auto& t : kTrailingTexts) {
    if (map.contains(t.key)) this->*t.field = json::optionalString(map, t.key);
  }
  if (map.contains("price")) {
    // Called for its check alone: a boolean, list or object raises before the price is touched.
    numberOrText(map, "price");
    price = json::lenientDouble(map, "price");
  }
  if (map.contains("stock")) {
    const Json* v = numberOrText(map, "stock");
    // A JSON number with a fraction part is cut toward zero: 7.9 gives 7 and -7.9 gives -7. Whole
    // numbers, texts and null take the lenient path below.
    if (v && v->is_number_float()) {
      stock = static_cast<qint64>(std::trunc(v->get<double>()));
    } else {
      stock = json::lenientInt(map, "stock");
    }
  }
}

}  // namespace brenk
