/*
 * Holds the rules of the add-property form over its raw texts: taking over what a chosen address
 * suggests, checking a step before it is left, and building the create request. Numbers stay as
 * typed until checkStep() and request() parse them with the same two parsers. request() refuses
 * nothing and turns an unreadable number into an absent one, so the steps have to be checked
 * before it is called.
 */
#include "kestrova/services/properties/property_wizard_form.h"

#include "kestrova/services/properties/property_view_rules.h"

namespace kestrova::properties {

namespace {

std::optional<QString> givenText(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

void PropertyWizardForm::addressChosen(const std::optional<brenk::Address>& chosen) {
  if (!chosen) {
    country.reset();
    // Cleared along with the texts, because request() falls back to these suggestions when the
    // year or height field is empty.
    suggestedRoomHeight.reset();
    suggestedYear.reset();
    yearBuilt.clear();
    roomHeight = PropertySectionModel::kDefaultRoomHeight;
    return;
  }
  country = chosen->country;
  suggestedRoomHeight = chosen->buildingHeight ? chosen->buildingHeight : chosen->height;
  suggestedYear = PropertySectionModel::yearOfConstructionDate(chosen->constructionDate);
  if (suggestedYear) yearBuilt = QString::number(*suggestedYear);
  if (suggestedRoomHeight && *suggestedRoomHeight != 2.4) {
    roomHeight = PropertySectionModel::numberText(*suggestedRoomHeight);
  }
  // Fills an empty name only, so a name already typed survives a change of address.
  if (name.isEmpty() && chosen->building && !chosen->building->isEmpty()) name = *chosen->building;
}

std::optional<QString> PropertyWizardForm::checkStep(int step, int currentYear) const {
  if (step == 0) {
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("Address is required");
    // Measured without the outer blanks: "Main St 1" has 9 characters and is refused however it is
    // padded.
    if (trimmed.size() < 10) return QStringLiteral("Please enter a complete address");
    return std::nullopt;
  }
  if (step == 1) {
    if (!yearBuilt.isEmpty()) {
      const std::optional<int> year = wholeNumberOf(yearBuilt);
      if (!year) return QStringLiteral("Please enter a valid year");
      // Both ends pass: with a currentYear of 2025, the years 1800 to 2030 are accepted.
      if (*year < 1800 || *year > currentYear + 5) return QStringLiteral("Please enter a realistic year");
    }
    if (!roomHeight.isEmpty()) {
      const std::optional<double> height = decimalNumberOf(roomHeight);
      if (!height) return QStringLiteral("Please enter a valid room height");
      if (*height <= 0 || *height > 10) return QStringLiteral("Room height should be between 0 and 10 meters");
    }
  }
  return std::nullopt;
}

NewPropertyRequest PropertyWizardForm::request() const {
  NewPropertyRequest out;
  out.address = address;
  out.type = type;
  NewPropertyDetails& d = out.details;
  d.name = givenText(name);
  d.insurer = givenText(insurer);
  d.policyNumber = givenText(policyNumber);
  // The suggestion stands in for an empty field only; a typed year that cannot be read gives none.
  d.yearBuilt = yearBuilt.isEmpty() ? suggestedYear : wholeNumberOf(yearBuilt);
  d.country = country;
  if (!roomHeight.isEmpty()) {
    d.roomHeight = decimalNumberOf(roomHeight);
  } else {
    d.roomHeight = suggestedRoomHeight.value_or(2.4);
  }
  // An empty text parses to none, so these optional numbers need no test for emptiness.
  d.squareMeter = decimalNumberOf(size);
  d.bedrooms = wholeNumberOf(bedrooms);
  d.bathrooms = wholeNumberOf(bathrooms);
  return out;
}

std::optional<QString> PropertyWizardForm::descriptionToStore() const { return givenText(description); }

}  // namespace kestrova::properties
