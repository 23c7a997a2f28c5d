/*
 * Rules for editing a property's facts one at a time. A row shows fieldShownText, starts its
 * editor with fieldEditorText and passes typing through filteredFieldInput; when it is left,
 * fieldValueOf turns the text into a typed value and fieldChange turns that into a JSON object
 * with one member. Picking an address instead builds a change with several members through
 * addressPickChange. applyStoredFacts then copies the facts of a stored property into the record
 * on screen.
 */
#include "kestrova/services/properties/editable_detail_field.h"

#include <QRegularExpression>

#include "kestrova/services/properties/property_view_rules.h"
#include "kestrova/services/shared/property_section_model.h"

namespace kestrova::properties {

namespace {

using T = EditableFieldType;

QString oneDecimal(double value) { return QString::number(value, 'f', 1); }

QString orNotSpecified(const std::optional<QString>& text) { return text ? *text : QStringLiteral("Not specified"); }

}  // namespace

QString toString(EditableFieldType type) {
  // Indexed by the enum's number, so the names must stay in the order of the enumerators, with one
  // for each.
  static const char* const names[] = {"name",     "address",          "propertyType", "yearBuilt",  "squareMeter",
                                      "roomHeight", "constructionType", "roofType",     "description"};
  return QStringLiteral("EditableFieldType.") + QString::fromLatin1(names[int(type)]);
}

QString fieldCaption(EditableFieldType type) {
  switch (type) {
    case T::name: return QStringLiteral("Name");
    case T::address: return QStringLiteral("Address");
    case T::propertyType: return QStringLiteral("Property Type");
    case T::yearBuilt: return QStringLiteral("Year Built");
    case T::squareMeter: return QStringLiteral("Square Meter");
    case T::roomHeight: return QStringLiteral("Room Height");
    case T::constructionType: return QStringLiteral("Construction Type");
    case T::roofType: return QStringLiteral("Roof Type");
    // Empty because the description has no caption.
    case T::description: return QString();
  }
  return QString();
}

// Cuts the prefix off the enum's text, so "EditableFieldType.roomHeight" gives "roomHeight". These
// names end up as JSON keys, so changing one in toString also changes what is sent.
QString fieldKey(EditableFieldType type) { return toString(type).mid(QStringLiteral("EditableFieldType.").size()); }

// Text fields are tested for being set, not for being blank, so an empty stored name shows as an
// empty text and not as "Not specified".
QString fieldShownText(const brenk::Property& p, EditableFieldType type) {
  switch (type) {
    case T::name: return orNotSpecified(p.name);
    case T::address: return orNotSpecified(p.address);
    case T::propertyType: return propertyTypeLabel(p.propertyType);
    case T::yearBuilt: return p.yearBuilt ? QString::number(*p.yearBuilt) : QStringLiteral("Not specified");
    case T::squareMeter: return p.squareMeter ? oneDecimal(*p.squareMeter) : QStringLiteral("Not specified");
    // A property without a height shows "2.4 m", the same default the editor starts with.
    case T::roomHeight: return oneDecimal(p.roomHeight.value_or(2.4)) + QStringLiteral(" m");
    case T::constructionType: return orNotSpecified(p.constructionType);
    case T::roofType: return orNotSpecified(p.roofType);
    case T::description:
      return p.description ? *p.description : QStringLiteral("No description available for this property.");
  }
  return QString();
}

// Gives the bare value, without the placeholder texts or the unit, so that none of them can be
// taken for input. An absent value other than the room height starts empty.
QString fieldEditorText(const brenk::Property& p, EditableFieldType type) {
  switch (type) {
    case T::name: return p.name.value_or(QString());
    case T::address: return p.address.value_or(QString());
    // The type is chosen, not typed, so there is no text to start from.
    case T::propertyType: return QString();
    case T::yearBuilt: return p.yearBuilt ? QString::number(*p.yearBuilt) : QString();
    case T::squareMeter: return p.squareMeter ? oneDecimal(*p.squareMeter) : QString();
    case T::roomHeight: return oneDecimal(p.roomHeight.value_or(2.4));
    case T::constructionType: return p.constructionType.value_or(QString());
    case T::roofType: return p.roofType.value_or(QString());
    case T::description: return p.description.value_or(QString());
  }
  return QString();
}

QString filteredFieldInput(EditableFieldType type, const QString& text) {
  if (type == T::yearBuilt) {
    QString digits;
    for (const QChar c : text) {
      // isDigit also accepts digits of other scripts, so the code limit keeps plain 0 to 9 only.
      // "19a85x2" gives "1985": the letters are skipped and the fifth digit is dropped.
      if (c.isDigit() && c.unicode() < 128 && digits.size() < 4) digits += c;
    }
    return digits;
  }
  if (type == T::squareMeter || type == T::roomHeight) {
    // Each part of the pattern is optional, so it matches any text, at worst with an empty result.
    // "85.5.2" keeps "85.5", "1,5" keeps "1" and "abc" keeps nothing.
    static const QRegularExpression leading(QStringLiteral("^\\d*\\.?\\d*"));
    return leading.match(text).captured(0);
  }
  return text;
}

FieldValue fieldValueOf(EditableFieldType type, const QString& text) {
  const QString trimmed = text.trimmed();
  switch (type) {
    case T::yearBuilt: {
      const std::optional<int> year = wholeNumberOf(trimmed);
      // An empty or unreadable year becomes the empty alternative, which fieldChange sends as
      // null.
      if (!year || trimmed.isEmpty()) return std::monostate{};
      return *year;
    }
    case T::squareMeter:
    case T::roomHeight: {
      // The input filter lets a lone "." through while a number is being typed, but it holds no
      // number yet.
      if (trimmed.isEmpty() || trimmed == QStringLiteral(".")) return std::monostate{};
      const std::optional<double> value = decimalNumberOf(trimmed);
      if (!value) return std::monostate{};
      return *value;
    }
    // Blank text stays a string here; fieldChange is what treats it as a cleared field.
    default: return trimmed;
  }
}

std::optional<brenk::Json> fieldChange(const QString& key, const FieldValue& value) {
  brenk::Json change = brenk::Json::object();
  const std::string k = key.toStdString();
  const bool blankText = std::holds_alternative<QString>(value) && std::get<QString>(value).trimmed().isEmpty();
  // No value and blank text are handled alike. For "squareMeter" an empty value gives
  // {"squareMeter": null}, while 85.5 goes on to the branches below and gives {"squareMeter":
  // 85.5}.
  if (std::holds_alternative<std::monostate>(value) || blankText) {
    static const QStringList clearable{QStringLiteral("name"),     QStringLiteral("address"),
                                       QStringLiteral("constructionType"), QStringLiteral("roofType"),
                                       QStringLiteral("description"), QStringLiteral("yearBuilt"),
                                       QStringLiteral("squareMeter"), QStringLiteral("roomHeight")};
    // "propertyType" is not in the list, so a blank type sends nothing rather than null.
    if (!clearable.contains(key)) return std::nullopt;
    change[k] = nullptr;
    return change;
  }
  // The empty alternative has been dealt with above, so these four branches cover what the variant
  // can still hold. Each keeps its JSON kind: a year stays a whole number and an area a real one.
  if (const auto* type = std::get_if<brenk::PropertyType>(&value)) {
    change[k] = brenk::toWire(*type).toStdString();
  } else if (const auto* text = std::get_if<QString>(&value)) {
    change[k] = text->toStdString();
  } else if (const auto* whole = std::get_if<int>(&value)) {
    change[k] = *whole;
  } else if (const auto* real = std::get_if<double>(&value)) {
    change[k] = *real;
  }
  return change;
}

brenk::Json addressPickChange(const brenk::Property& property, const brenk::Address& address) {
  brenk::Json change = brenk::Json::object();
  // displayAddress is used only when fullAddress is unset. With no text at all the address key is
  // left out, so the property's address is not overwritten with a blank.
  const QString text = address.fullAddress ? *address.fullAddress : address.displayAddress.value_or(QString());
  if (!text.isEmpty()) change["address"] = text.toStdString();
  if (address.country) change["country"] = address.country->toStdString();
  // The building's own height comes before the general one. Exactly 2.4 is left out, being the
  // default that is shown for a property without a height.
  const std::optional<double> height = address.buildingHeight ? address.buildingHeight : address.height;
  if (height && *height != 2.4) change["roomHeight"] = *height;
  if (const std::optional<int> year = PropertySectionModel::yearOfConstructionDate(address.constructionDate)) {
    change["yearBuilt"] = *year;
  }
  // A name the property already has is kept; only an unset or empty one is filled from the
  // building.
  if ((!property.name || property.name->isEmpty()) && address.building) change["name"] = address.building->toStdString();
  return change;
}

void applyStoredFacts(brenk::Property& shown, const brenk::Property& stored) {
  // The optional facts are copied even when empty, so a field that was cleared in the stored
  // property also disappears from the shown one.
  shown.name = stored.name;
  shown.address = stored.address;
  shown.propertyType = stored.propertyType;
  shown.yearBuilt = stored.yearBuilt;
  shown.squareMeter = stored.squareMeter;
  shown.roomHeight = stored.roomHeight;
  shown.constructionType = stored.constructionType;
  shown.roofType = stored.roofType;
  shown.description = stored.description;
  shown.country = stored.country;
  shown.propertyOwner = stored.propertyOwner;
  shown.insurer = stored.insurer;
  shown.policyNumber = stored.policyNumber;
  shown.bedrooms = stored.bedrooms;
  shown.bathrooms = stored.bathrooms;
  // The shown time is kept when the stored property brings none.
  if (stored.updatedAt) shown.updatedAt = stored.updatedAt;
}

}  // namespace kestrova::properties
