/*
 * Reads and writes the default rates, tax name and currency of a country. toJson holds the one
 * list of written fields and toMap is derived from its result, so a field added to toJson reaches
 * the map by itself.
 */
#include "brenk_common/models/default_configs.h"

#include "brenk_common/models/record_links.h"

namespace brenk {

DefaultConfigs DefaultConfigs::fromJson(const Json& json) {
  DefaultConfigs c;
  c.readBase(json);
  // The country is mandatory, while absent rates and texts stay unset, so a missing rate is not
  // mistaken for 0.
  c.country = json::requireString(json, "country");
  c.labourRate = json::optionalDouble(json, "labourRate");
  c.marginRate = json::optionalDouble(json, "marginRate");
  c.materialRate = json::optionalDouble(json, "materialRate");
  c.taxRate = json::optionalDouble(json, "taxRate");
  c.taxName = json::optionalString(json, "taxName");
  c.currency = json::optionalString(json, "currency");
  c.currencySymbol = json::optionalString(json, "currencySymbol");
  return c;
}

Json DefaultConfigs::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  out["country"] = country.toStdString();
  json::putValue(out, "labourRate", labourRate);
  json::putValue(out, "marginRate", marginRate);
  json::putValue(out, "materialRate", materialRate);
  json::putValue(out, "taxRate", taxRate);
  json::putString(out, "taxName", taxName);
  json::putString(out, "currency", currency);
  json::putString(out, "currencySymbol", currencySymbol);
  writeTimestamps(out);
  return out;
}

// The same entries as the written form: dates as their UTC text.
FieldMap DefaultConfigs::toMap() const {
  FieldMap out;
  // Held in a variable because items() only refers to the object it walks.
  const Json written = toJson();
  for (const auto& [key, value] : written.items()) {
    // Whatever is not a text is read as a double, so toJson may write only texts and numbers here;
    // a boolean or a list would raise.
    out.insert(QString::fromStdString(key), value.is_string() ? QVariant(json::toQString(value.get<std::string>()))
                                                              : QVariant(value.get<double>()));
  }
  return out;
}

}  // namespace brenk
