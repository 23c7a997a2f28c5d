#include "brenk_common/models/address.h"

#include "brenk_common/models/record_links.h"

namespace brenk {

namespace {

std::optional<QList<double>> readLocation(const Json& json) {
  const Json* list = json::optionalArray(json, "location");
  if (!list) return std::nullopt;
  QList<double> out;
  for (const Json& element : *list) {
    if (!element.is_number()) {
      throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'num' (key \"location\")")
                          .arg(json::kindName(element)));
    }
    out.push_back(element.get<double>());
  }
  return out;
}

}  // namespace

Address Address::fromJson(const Json& json) {
  json::requireObject(json, "Address");
  Address a;
  a.id = json::requireString(json, "id");
  a.sourceId = json::optionalString(json, "sourceId");
  a.houseNumber = json::optionalString(json, "houseNumber");
  a.unitNumber = json::optionalString(json, "unitNumber");
  a.houseName = json::optionalString(json, "houseName");
  a.streetName = json::optionalString(json, "streetName");
  a.suburb = json::optionalString(json, "suburb");
  a.city = json::optionalString(json, "city");
  a.state = json::optionalString(json, "state");
  a.postcode = json::optionalString(json, "postcode");
  a.country = json::optionalString(json, "country");
  a.fullAddress = json::optionalString(json, "fullAddress");
  a.displayAddress = json::optionalString(json, "displayAddress");
  a.location = readLocation(json);
  a.building = json::optionalString(json, "building");
  a.buildingLevels = json::optionalInt(json, "buildingLevels");
  a.buildingMaterial = json::optionalString(json, "buildingMaterial");
  a.buildingColour = json::optionalString(json, "buildingColour");
  a.buildingHeight = records::realOrText(json, "buildingHeight");
  a.buildingMinLevel = json::optionalInt(json, "buildingMinLevel");
  a.buildingUse = json::optionalString(json, "buildingUse");
  a.roofMaterial = json::optionalString(json, "roofMaterial");
  a.roofShape = json::optionalString(json, "roofShape");
  a.roofColour = json::optionalString(json, "roofColour");
  a.levels = json::optionalInt(json, "levels");
  a.apartments = json::optionalInt(json, "apartments");
  a.constructionDate = json::optionalString(json, "constructionDate");
  a.height = records::realOrText(json, "height");
  a.maxLevel = json::optionalInt(json, "maxLevel");
  a.entrance = json::optionalString(json, "entrance");
  a.buildingArchitecture = json::optionalString(json, "buildingArchitecture");
  a.buildingFireproof = json::optionalBool(json, "buildingFireproof");
  a.buildingFlats = json::optionalInt(json, "buildingFlats");
  a.dataSource = json::optionalString(json, "dataSource");
  return a;
}

Json Address::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  json::putString(out, "sourceId", sourceId);
  json::putString(out, "houseNumber", houseNumber);
  json::putString(out, "unitNumber", unitNumber);
  json::putString(out, "houseName", houseName);
  json::putString(out, "streetName", streetName);
  json::putString(out, "suburb", suburb);
  json::putString(out, "city", city);
  json::putString(out, "state", state);
  json::putString(out, "postcode", postcode);
  json::putString(out, "country", country);
  json::putString(out, "fullAddress", fullAddress);
  json::putString(out, "displayAddress", displayAddress);
  if (location) {
    Json list = Json::array();
    for (double d : *location) list.push_back(d);
    out["location"] = std::move(list);
  }
  json::putString(out, "building", building);
  json::putValue(out, "buildingLevels", buildingLevels);
  json::putString(out, "buildingMaterial", buildingMaterial);
  json::putString(out, "buildingColour", buildingColour);
  json::putValue(out, "buildingHeight", buildingHeight);
  json::putValue(out, "buildingMinLevel", buildingMinLevel);
  json::putString(out, "buildingUse", buildingUse);
  json::putString(out, "roofMaterial", roofMaterial);
  json::putString(out, "roofShape", roofShape);
  json::putString(out, "roofColour", roofColour);
  json::putValue(out, "levels", levels);
  json::putValue(out, "apartments", apartments);
  json::putString(out, "constructionDate", constructionDate);
  json::putValue(out, "height", height);
  json::putValue(out, "maxLevel", maxLevel);
  json::putString(out, "entrance", entrance);
  json::putString(out, "buildingArchitecture", buildingArchitecture);
  json::putValue(out, "buildingFireproof", buildingFireproof);
  json::putValue(out, "buildingFlats", buildingFlats);
  json::putString(out, "dataSource", dataSource);
  return out;
}

}  // namespace brenk
