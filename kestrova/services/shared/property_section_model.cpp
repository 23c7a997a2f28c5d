/*
 * Keeps the form texts that describe a property and converts them to figures when a new one is
 * requested. The texts come from typing, from populate with an existing property, or from
 * addressSelected with a picked address. fills_ records what the last pick wrote, and populate
 * empties it, so dropping a pick can tell its own values from others. newPropertyRequest reads
 * this state without changing it, and newPropertyFields turns its result into the request body.
 */
#include "kestrova/services/shared/property_section_model.h"

#include <QRegularExpression>
#include <cmath>

namespace kestrova {

namespace {

std::optional<double> decimalOf(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Empty text, fractions such as "3.5" and values beyond the range of int all give none.
std::optional<int> integerOf(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as "0.3".
QString PropertySectionModel::numberText(double value) { return QString::number(value, 'g', 15); }

void PropertySectionModel::populate(const std::shared_ptr<const brenk::Property>& property) {
  if (!property) return;
  propertyName = property->name.value_or(QString());
  // Missing values empty their texts, so nothing of a previously shown property lingers; only the
  // room height falls back to a default.
  address = property->address.value_or(QString());
  size = property->squareMeter ? numberText(*property->squareMeter) : QString();
  bedrooms = property->bedrooms ? QString::number(*property->bedrooms) : QString();
  bathrooms = property->bathrooms ? QString::number(*property->bathrooms) : QString();
  yearBuilt = property->yearBuilt ? QString::number(*property->yearBuilt) : QString();
  roomHeight = property->roomHeight ? numberText(*property->roomHeight) : kDefaultRoomHeight;
  propertyType = property->propertyType;
  country = property->country;
  // The texts are the property's now; nothing of them came from a pick.
  fills_ = {};
}

void PropertySectionModel::selectProperty(std::shared_ptr<const brenk::Property> property) {
  selectedProperty = std::move(property);
  populate(selectedProperty);
}

void PropertySectionModel::addressSelected(const std::optional<brenk::Address>& picked) {
  selectedAddress = picked;
  if (!picked) {
    // Only what the dropped pick wrote, and only while it still stands.
    if (fills_.country && country == fills_.country) country.reset();
    // If the pick wrote "1998" and the user then typed "2001", the two differ and "2001" stays.
    if (fills_.yearBuilt && yearBuilt == *fills_.yearBuilt) yearBuilt.clear();
    if (fills_.roomHeight && roomHeight == *fills_.roomHeight) roomHeight = kDefaultRoomHeight;
    fills_ = {};
    return;
  }
  fills_ = {};
  country = picked->country;
  if (picked->country) fills_.country = picked->country;
  const std::optional<double> height = picked->buildingHeight ? picked->buildingHeight : picked->height;
  // A height of 3.1 puts "3.1" in both the field and fills_; one of exactly 2.4, the default,
  // writes and records nothing.
  if (height && *height != 2.4) {
    roomHeight = numberText(*height);
    fills_.roomHeight = roomHeight;
  }
  if (const std::optional<int> year = yearOfConstructionDate(picked->constructionDate)) {
    yearBuilt = QString::number(*year);
    fills_.yearBuilt = yearBuilt;
  }
  // Fills only an empty name and is not recorded in fills_, so the name stays when the pick is
  // dropped.
  if (propertyName.isEmpty() && picked->building && !picked->building->isEmpty()) propertyName = *picked->building;
}

std::optional<NewPropertyRequest> PropertySectionModel::newPropertyRequest(bool detailsShown) const {
  if (!detailsShown || selectedProperty) return std::nullopt;
  if (propertyName.isEmpty() && address.isEmpty()) return std::nullopt;
  NewPropertyRequest request;
  request.address = selectedAddress && selectedAddress->fullAddress ? *selectedAddress->fullAddress : address;
  request.type = propertyType;
  NewPropertyDetails& details = request.details;
  details.country = country;
  if (!propertyName.isEmpty()) details.name = propertyName;
  // An unreadable figure becomes none and does not hold back the request.
  details.roomHeight = decimalOf(roomHeight);
  details.yearBuilt = integerOf(yearBuilt);
  details.squareMeter = decimalOf(size);
  details.bedrooms = integerOf(bedrooms);
  details.bathrooms = integerOf(bathrooms);
  return request;
}

std::optional<brenk::Json> PropertySectionModel::newPropertyFields(bool detailsShown) const {
  const std::optional<NewPropertyRequest> request = newPropertyRequest(detailsShown);
  if (!request) return std::nullopt;
  return newPropertyBody(request->address, request->type, request->details);
}

std::optional<int> PropertySectionModel::yearOfConstructionDate(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  // The word boundaries demand a number standing alone: "12/05/1987" gives 1987. "1890" does not
  // match but is still read as an integer below, while "c. 1890" gives none.
  static const QRegularExpression year(QStringLiteral("\\b(19|20)\\d{2}\\b"));
  const QRegularExpressionMatch match = year.match(*text);
  if (match.hasMatch()) return match.captured(0).toInt();
  return integerOf(*text);
}

}  // namespace kestrova
