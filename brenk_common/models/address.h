#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/utils/json.h"

namespace brenk {

// One result of the address search: a geocoded postal address with its parts, its map position
// and what the service knows about the building there.
struct Address {
  QString id;
  std::optional<QString> sourceId;
  std::optional<QString> houseNumber;
  std::optional<QString> unitNumber;
  std::optional<QString> houseName;
  std::optional<QString> streetName;
  std::optional<QString> suburb;
  std::optional<QString> city;
  std::optional<QString> state;
  std::optional<QString> postcode;
  std::optional<QString> country;
  std::optional<QString> fullAddress;
  std::optional<QString> displayAddress;
  std::optional<QList<double>> location;
  std::optional<QString> building;
  std::optional<qint64> buildingLevels;
  std::optional<QString> buildingMaterial;
  std::optional<QString> buildingColour;
  std::optional<double> buildingHeight;
  std::optional<qint64> buildingMinLevel;
  std::optional<QString> buildingUse;
  std::optional<QString> roofMaterial;
  std::optional<QString> roofShape;
  std::optional<QString> roofColour;
  std::optional<qint64> levels;
  std::optional<qint64> apartments;
  std::optional<QString> constructionDate;
  std::optional<double> height;
  std::optional<qint64> maxLevel;
  std::optional<QString> entrance;
  std::optional<QString> buildingArchitecture;
  std::optional<bool> buildingFireproof;
  std::optional<qint64> buildingFlats;
  std::optional<QString> dataSource;

  // "id" must be text; heights may come as text (unreadable text gives none); counts must be
  // integers and buildingFireproof a truth value.
  static Address fromJson(const Json& json);
  // "id", then every field that is set, in declaration order.
  Json toJson() const;
};

}  // namespace brenk
