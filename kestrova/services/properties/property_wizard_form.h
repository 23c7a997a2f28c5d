#pragma once

#include <QString>
#include <optional>

#include "brenk_common/models/address.h"
#include "brenk_common/models/enums/property_type.h"
#include "kestrova/services/shared/property_section_model.h"

namespace kestrova::properties {

// The add-property wizard's values and rules: the eleven texts, the chosen type, what a chosen
// address suggested, the step checks and the create request.
struct PropertyWizardForm {
  static constexpr int kStepCount = 3;

  QString name;
  QString address;
  QString size;
  QString bedrooms;
  QString bathrooms;
  QString yearBuilt;
  QString roomHeight = PropertySectionModel::kDefaultRoomHeight;
  QString description;
  QString insurer;
  QString policyNumber;
  QString insuredValue;
  brenk::PropertyType type = brenk::PropertyType::residential;

  // Taken from the chosen address suggestion.
  std::optional<QString> country;
  std::optional<double> suggestedRoomHeight;
  std::optional<int> suggestedYear;

  // A suggestion was chosen (fills the year, a room height other than 2.4 and, when the name is
  // empty, the building's name), or none: the address was edited away from it (clears the year
  // and puts the room height back to "2.4").
  void addressChosen(const std::optional<brenk::Address>& address);

  // The refusal of `step` as its toast text, or none when the step may be left. `currentYear`
  // is the local year (years up to five ahead pass).
  std::optional<QString> checkStep(int step, int currentYear) const;

  // What the create operation is given.
  NewPropertyRequest request() const;
  // The description to store after creation: the typed text when not empty.
  std::optional<QString> descriptionToStore() const;
};

}  // namespace kestrova::properties
