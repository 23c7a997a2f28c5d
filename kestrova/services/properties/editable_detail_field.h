#pragma once

#include <QString>
#include <optional>
#include <variant>

#include "brenk_common/models/address.h"
#include "brenk_common/models/enums/property_type.h"
#include "brenk_common/models/property.h"
#include "brenk_common/utils/json.h"

// The facts of a property's details tab, each edited in place and sent alone.
namespace kestrova::properties {

enum class EditableFieldType { name, address, propertyType, yearBuilt, squareMeter, roomHeight, constructionType, roofType,
                               description };
// "EditableFieldType.roomHeight"
QString toString(EditableFieldType type);

// "Name", "Square Meter", ...; none for the description.
QString fieldCaption(EditableFieldType type);
// The key sent: "name", "squareMeter", ...
QString fieldKey(EditableFieldType type);
// What the row shows while not editing ("Not specified", "85.0", "2.4 m", ...).
QString fieldShownText(const brenk::Property& property, EditableFieldType type);
// The editor's text when editing starts ("2.4" for a room height the property lacks).
QString fieldEditorText(const brenk::Property& property, EditableFieldType type);
// What a typed text keeps: digits only, at most 4, for the year; the leading "^\d*\.?\d*" part
// for the decimals; the text itself for the others.
QString filteredFieldInput(EditableFieldType type, const QString& text);

// A value handed on when a row is left.
using FieldValue = std::variant<std::monostate, QString, int, double, brenk::PropertyType>;
// The value of the editor's text (the type row hands on its choice instead): trimmed text, or a
// number parsed from the trimmed text (none when it does not parse).
FieldValue fieldValueOf(EditableFieldType type, const QString& text);
// The one-member change for `key`, or none when nothing is to be sent (a blank value of a key
// that cannot be cleared). Blank texts and unparsed numbers clear their field with null.
std::optional<brenk::Json> fieldChange(const QString& key, const FieldValue& value);

// The change a picked address makes: its address text, country, height (unless 2.4), year and,
// for a property without a name, the building's name; empty when it knows nothing.
brenk::Json addressPickChange(const brenk::Property& property, const brenk::Address& address);

// Takes the facts of the stored property the service answered into the shown record (its lists
// stay, as the tabs change them in place).
void applyStoredFacts(brenk::Property& shown, const brenk::Property& stored);

}  // namespace kestrova::properties
