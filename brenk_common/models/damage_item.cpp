/*
 * Reads damage items from JSON, writes them as JSON or as a field map, and gives each a display
 * colour. Reading is lenient about the numbers of the box, the fix area and the confidence score,
 * and leaves absent optional fields unset, which toMap shows as invalid QVariants. The colour is
 * not part of the data: stringHash turns the id into a number, and color() maps that onto the
 * palette and stores the result.
 */
#include "brenk_common/models/damage_item.h"

#include "brenk_common/conspicuous_colors.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/json_readers.h"
#include "brenk_common/models/record_links.h"
#include "brenk_common/models/line_item.h"

namespace brenk {

namespace {

// An unset value becomes an invalid QVariant, so toMap can keep its key; a set but empty text
// stays valid, and the two remain distinct.
QVariant optDamageItem(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }
QVariant optDamageItem(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

// Only an array is read; numbers stay, numeric texts are parsed, anything else is 0.
std::optional<QList<double>> readBox(const Json& json) {
  auto it = json.find("boundingBox");
  if (it == json.end() || !it->is_array()) return std::nullopt;
  // The count is not checked, and an empty array gives an empty list rather than none. [10,
  // "20.5", null, "x"] gives 10, 20.5, 0, 0.
  QList<double> out;
  for (const Json& e : *it) {
    if (e.is_number()) {
      out.push_back(e.get<double>());
    } else if (e.is_string()) {
      out.push_back(json::parseDecimal(json::toQString(e.get<std::string>())).value_or(0.0));
    } else {
      // A 0 is pushed rather than the element skipped, because the position carries the meaning:
      // dropping a bad second value would move right into the place of top.
      out.push_back(0.0);
    }
  }
  return out;
}

// A number, or a text spelling one; anything else gives none.
std::optional<double> readFixArea(const Json& json) {
  const Json* v = json::find(json, "fixArea");
  if (!v) return std::nullopt;
  if (v->is_number()) return v->get<double>();
  // Text that does not parse gives none, not the 0 of readBox, so an unknown area is not taken for
  // an area of zero.
  if (v->is_string()) return json::parseDecimal(json::toQString(v->get<std::string>()));
  return std::nullopt;
}

}  // namespace

// The arithmetic relies on quint32 wrapping modulo 2^32. "a" (97) leaves the loop as 0x18270 and
// the final mixing as 0xCA2E9442; the mask cuts this to 0x0A2E9442, which is 170824770. Changing a
// shift or the mask would give existing ids other colours.
quint32 stringHash(const QString& text) {
  quint32 hash = 0;
  for (const QChar ch : text) {
    hash += ch.unicode();
    hash += hash << 10;
    hash ^= hash >> 6;
  }
  hash += hash << 3;
  hash ^= hash >> 11;
  hash += hash << 15;
  hash &= 0x3FFFFFFFu;
  // An empty text never enters the loop and leaves 0, so it gives 1.
  return hash == 0 ? 1 : hash;
}

DamageItem DamageItem::fromJson(const Json& json) {
  // Has to come first, since the two readers below look up keys before readBaseWithStatus runs.
  json::requireObject(json, "damage item");
  DamageItem d;
  d.fixArea = readFixArea(json);
  d.boundingBox = readBox(json);
  d.readBaseWithStatus(json);
  d.isChecked = json::optionalBool(json, "isChecked").value_or(true);
  // The converter is called only when a text is there, so a missing kind stays unset; cause and
  // payout type work the same way.
  if (auto v = json::optionalString(json, "damageType")) d.damageType = damageTypeFromString(v);
  if (auto v = json::optionalString(json, "damageCause")) d.damageCause = damageCauseFromString(v);
  if (auto v = json::optionalString(json, "policyPayoutType")) d.policyPayoutType = policyPayoutTypeFromString(v);
  d.damageZone = json::optionalString(json, "damageZone");
  d.materials = json::optionalString(json, "materials");
  d.name = json::optionalString(json, "name");
  d.severity = json::optionalString(json, "severity");
  d.fixMethod = json::optionalString(json, "fixMethod");
  d.description = json::optionalString(json, "description");
  d.explanation = json::optionalString(json, "explanation");
  // Asking for the key first keeps two cases apart: an absent list stays unset, an empty one is
  // set and empty.
  if (json::find(json, "codeCompliances")) {
    d.codeCompliances = json::readList<CodeCompliance>(json, "codeCompliances", CodeCompliance::fromJson);
  }
  if (json::find(json, "lineItems")) d.lineItems = records::readRecords<LineItem>(json, "lineItems");
  d.confidenceScore = json::numberOrLenientText(json, "confidenceScore");
  // Without an image object the pointer stays null, which toJson and toMap both test for.
  if (const Json* img = json::optionalObject(json, "assessmentImage")) {
    d.assessmentImage = std::make_shared<AssessmentImage>(AssessmentImage::fromJson(*img));
  }
  return d;
}

Json DamageItem::toJson() const {
  Json out = BaseModelWithStatus::toJson();
  out["isChecked"] = isChecked;
  if (damageType) out["damageType"] = toWire(*damageType).toStdString();
  if (damageCause) out["damageCause"] = toWire(*damageCause).toStdString();
  json::putString(out, "damageZone", damageZone);
  json::putString(out, "materials", materials);
  if (policyPayoutType) out["policyPayoutType"] = toWire(*policyPayoutType).toStdString();
  if (codeCompliances) records::putRecords(out, "codeCompliances", *codeCompliances);
  // An empty box is left out just like an unset one.
  if (boundingBox && !boundingBox->isEmpty()) out["boundingBox"] = json::fromDoubleList(*boundingBox);
  if (lineItems) records::putRecords(out, "lineItem", *lineItems);
  json::putString(out, "name", name);
  json::putString(out, "severity", severity);
  json::putString(out, "fixMethod", fixMethod);
  json::putValue(out, "fixArea", fixArea);
  json::putString(out, "description", description);
  json::putString(out, "explanation", explanation);
  json::putValue(out, "confidenceScore", confidenceScore);
  if (assessmentImage) out["assessmentImage"] = assessmentImage->toJson();
  return out;
}

FieldMap DamageItem::toMap() const {
  FieldMap out = BaseModelWithStatus::toMap();
  out.insert(QStringLiteral("isChecked"), isChecked);
  out.insert(QStringLiteral("damageType"), damageType ? QVariant::fromValue(*damageType) : QVariant());
  out.insert(QStringLiteral("damageCause"), damageCause ? QVariant::fromValue(*damageCause) : QVariant());
  out.insert(QStringLiteral("damageZone"), optDamageItem(damageZone));
  out.insert(QStringLiteral("policyPayoutType"),
             policyPayoutType ? QVariant::fromValue(*policyPayoutType) : QVariant());
  out.insert(QStringLiteral("codeCompliances"), codeCompliances ? QVariant::fromValue(*codeCompliances) : QVariant());
  // An unset and an empty box both leave this list empty and so both become an invalid QVariant,
  // in line with toJson.
  QVariantList box;
  if (boundingBox) {
    for (double v : *boundingBox) box.push_back(v);
  }
  out.insert(QStringLiteral("boundingBox"), box.isEmpty() ? QVariant() : QVariant(box));
  out.insert(QStringLiteral("lineItems"), lineItems ? QVariant::fromValue(*lineItems) : QVariant());
  out.insert(QStringLiteral("materials"), optDamageItem(materials));
  out.insert(QStringLiteral("name"), optDamageItem(name));
  out.insert(QStringLiteral("severity"), optDamageItem(severity));
  out.insert(QStringLiteral("fixMethod"), optDamageItem(fixMethod));
  out.insert(QStringLiteral("fixArea"), optDamageItem(fixArea));
  out.insert(QStringLiteral("description"), optDamageItem(description));
  out.insert(QStringLiteral("explanation"), optDamageItem(explanation));
  out.insert(QStringLiteral("confidenceScore"), optDamageItem(confidenceScore));
  // Only the pointer is copied, so the map shares the image with the item.
  out.insert(QStringLiteral("assessmentImage"), assessmentImage ? QVariant::fromValue(assessmentImage) : QVariant());
  return out;
}

// Items with equal ids get equal colours as long as the palette stays the same. Setting another id
// after the first call does not change the colour.
QColor DamageItem::color() const {
  if (!color_) {
    const auto n = static_cast<quint32>(conspicuousColors().size());
    // The unsigned remainder is always below n: with 7 colours, the id "a" gives 170824770 % 7 =
    // 4. The palette must not be empty, as a remainder by 0 is undefined.
    color_ = getColor(static_cast<int>(stringHash(id) % n));
  }
  return *color_;
}

}  // namespace brenk
