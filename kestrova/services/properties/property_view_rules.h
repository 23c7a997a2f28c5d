#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/models/enums/property_type.h"
#include "brenk_common/models/property.h"
#include "brenk_common/utils/json.h"
#include "kestrova/services/providers/paginated_properties_provider.h"
#include "kestrova/services/providers/properties_providers.h"

// What the properties page shows and decides, without widgets: row and card texts, tab labels
// and count, the paging texts, the filter choices, the delete question and the edit changes.
namespace kestrova::properties {

// Table rows and cards name a property differently when it lacks a name or an owner.
enum class PropertyTextPlace { row, card };

// The name, else the address, else "Unnamed" (rows) or "Unnamed Property" (cards).
QString propertyTitle(const brenk::Property& property, PropertyTextPlace place);
// The address under the title: only when the property has both a name and an address.
std::optional<QString> propertyAddressLine(const brenk::Property& property);
// "Residential", "Commercial", "Industrial".
QString propertyTypeLabel(brenk::PropertyType type);
// The owner, else "-" (rows) or "N/A" (cards).
QString propertyOwnerText(const brenk::Property& property, PropertyTextPlace place);
// The insurer, else "-" (rows) or none (cards leave the item out).
std::optional<QString> propertyInsurerText(const brenk::Property& property, PropertyTextPlace place);

// The tabs: 0 "All Properties", 1 "Residential", 2 "Commercial", 3 "Recently Added", 4 "Team".
inline constexpr int kTeamTab = 4;
QString propertiesTabLabel(int index, bool compact);
// 5 while the team list is non-empty, else 4.
int wantedTabCount(const PropertyList& teamProperties);
// The tab selected after the tab count changes: the same one when it still exists, else 0.
int tabAfterCountChange(int selected, int newCount);

// The properties of one type, in list order.
PropertyList propertiesOfType(const PropertyList& properties, brenk::PropertyType type);

// The wide paging text: "Showing 21-40 of 41+ properties" ("Showing <n> properties" while the
// total is below 1).
QString pageSummaryText(const PaginatedPropertiesResult& page);
// The compact range: "21-40".
QString pageRangeText(const PaginatedPropertiesResult& page);
bool canGoToPreviousPage(const PaginatedPropertiesResult& page);
bool canGoToNextPage(const PaginatedPropertiesResult& page);

// A choice of the type and status drop-downs: the stored value and its label.
struct FilterChoice {
  QString value;
  QString label;
};
// "all" reads "All Properties" in the row and "All Types" in the dialog.
QList<FilterChoice> typeFilterChoices(bool inDialog);
QList<FilterChoice> statusFilterChoices();

// The property as the delete question names it: its name, else its address.
QString deletePropertyName(const brenk::Property& property);
// Are you sure you want to delete "<name>"? This action cannot be undone.
QString deletePropertyQuestion(const brenk::Property& property);

// The texts of the edit dialog's six fields.
struct PropertyEditTexts {
  QString name;
  QString address;
  QString propertyOwner;
  QString insurer;
  QString policyNumber;
  QString yearBuilt;

  static PropertyEditTexts of(const brenk::Property& property);
};

// The edit dialog's change map: the texts that differ from the stored values (an absent value
// counting as empty), in the keys' order, and "yearBuilt" when its text is a whole number other
// than the stored year. Empty: nothing changed.
struct PropertyEditChanges {
  brenk::Json changes = brenk::Json::object();
  // Set when the Year Built text is neither empty nor a whole number: nothing may be sent.
  std::optional<QString> error;
};
PropertyEditChanges propertyEditChanges(const brenk::Property& property, const PropertyEditTexts& texts);

// A whole number written in decimal digits (an optional sign), or none.
std::optional<int> wholeNumberOf(const QString& text);
// A finite decimal number, or none.
std::optional<double> decimalNumberOf(const QString& text);

}  // namespace kestrova::properties
