#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/address.h"
#include "brenk_common/models/enums/property_type.h"
#include "brenk_common/models/property.h"
#include "brenk_common/utils/json.h"
#include "kestrova/services/providers/properties_providers.h"

namespace kestrova {

// A property to create, as `PropertiesNotifier::addProperty` takes it.
struct NewPropertyRequest {
  QString address;
  brenk::PropertyType type = brenk::PropertyType::residential;
  NewPropertyDetails details;
};

// The property part of the assessment creation form: the chosen existing property, or the
// texts that describe a new one, its type and country, and the address last picked in the
// address search. Picking an address fills in what the lookup knows; editing the address away
// from the pick clears only what that pick filled in and the user has not changed since.
class PropertySectionModel {
 public:
  static inline const QString kDefaultRoomHeight = QStringLiteral("2.4");

  std::shared_ptr<const brenk::Property> selectedProperty;
  QString propertyName;
  QString address;
  QString size;
  QString bedrooms;
  QString bathrooms;
  QString yearBuilt;
  QString roomHeight = kDefaultRoomHeight;
  brenk::PropertyType propertyType = brenk::PropertyType::residential;
  std::optional<QString> country;
  std::optional<brenk::Address> selectedAddress;

  // Shows a property's values in the texts; none changes nothing.
  void populate(const std::shared_ptr<const brenk::Property>& property);
  // The drop-down's choice (none: "-- Create New Property --", which keeps the texts).
  void selectProperty(std::shared_ptr<const brenk::Property> property);
  // A picked address, or none when the address text no longer matches the pick.
  void addressSelected(const std::optional<brenk::Address>& address);

  // The property to create, or none when the chosen property (possibly none) is used: only with
  // the details shown, nothing chosen and a name or an address typed. The address is the picked
  // address's full text, else the typed one; the name only when given, the country when known,
  // the figures each when readable.
  std::optional<NewPropertyRequest> newPropertyRequest(bool detailsShown) const;
  // The same as the body the service receives: "name" (when given), "address", "yearBuilt",
  // "propertyType", "country", "roomHeight", "squareMeter", "bedrooms", "bathrooms".
  std::optional<brenk::Json> newPropertyFields(bool detailsShown) const;

  // The year of a construction date: the first whole 19xx or 20xx number, else the whole text
  // read as an integer, else none.
  static std::optional<int> yearOfConstructionDate(const std::optional<QString>& text);
  // The plain text of a number: "3.1", "120", "2.4".
  static QString numberText(double value);

 private:
  // What the last pick wrote, to take back exactly that when the pick is dropped.
  struct PickFills {
    std::optional<QString> country;
    std::optional<QString> yearBuilt;
    std::optional<QString> roomHeight;
  };
  PickFills fills_;
};

}  // namespace kestrova
