/*
 * Turns property records and paging state into the texts, choices and small decisions of the
 * properties page, as free functions that keep no state. Display goes from an optional field to a
 * fallback that can depend on where the text stands. Editing goes the other way, from the dialog's
 * texts through a number parser to a JSON object holding only what differs. The parsers give none
 * for bad input instead of a default, so a caller can tell it from a zero.
 */
#include "kestrova/services/properties/property_view_rules.h"

#include <cmath>

namespace kestrova::properties {

namespace {

// Presence alone counts: a name that is present but empty is still given, and the address does not
// replace it as the title.
bool isGiven(const std::optional<QString>& text) { return text.has_value(); }

}  // namespace

QString propertyTitle(const brenk::Property& property, PropertyTextPlace place) {
  if (isGiven(property.name)) return *property.name;
  if (isGiven(property.address)) return *property.address;
  return place == PropertyTextPlace::row ? QStringLiteral("Unnamed") : QStringLiteral("Unnamed Property");
}

std::optional<QString> propertyAddressLine(const brenk::Property& property) {
  if (isGiven(property.name) && isGiven(property.address)) return property.address;
  return std::nullopt;
}

QString propertyTypeLabel(brenk::PropertyType type) {
  switch (type) {
    case brenk::PropertyType::residential: return QStringLiteral("Residential");
    case brenk::PropertyType::commercial: return QStringLiteral("Commercial");
    case brenk::PropertyType::industrial: return QStringLiteral("Industrial");
  }
  // Reached only by a value outside the three enumerators. The switch has no default case, so
  // compilers can warn when an enumerator is added and not handled.
  return QStringLiteral("Residential");
}

QString propertyOwnerText(const brenk::Property& property, PropertyTextPlace place) {
  if (isGiven(property.propertyOwner)) return *property.propertyOwner;
  return place == PropertyTextPlace::row ? QStringLiteral("-") : QStringLiteral("N/A");
}

std::optional<QString> propertyInsurerText(const brenk::Property& property, PropertyTextPlace place) {
  if (isGiven(property.insurer)) return property.insurer;
  if (place == PropertyTextPlace::row) return QStringLiteral("-");
  return std::nullopt;
}

QString propertiesTabLabel(int index, bool compact) {
  static const char* const wide[] = {"All Properties", "Residential", "Commercial", "Recently Added", "Team"};
  static const char* const narrow[] = {"All", "Home", "Business", "New", "Team"};
  // kTeamTab is the last index of both tables, so it has to change together with them; an index
  // outside gives an empty label.
  if (index < 0 || index > kTeamTab) return QString();
  return QString::fromLatin1(compact ? narrow[index] : wide[index]);
}

// The optional Team tab is the last one, so its coming or going leaves the indexes of the other
// four alone.
int wantedTabCount(const PropertyList& teamProperties) { return teamProperties.isEmpty() ? 4 : 5; }

// If Team (4) is selected and the count falls to 4, 4 < 4 fails and tab 0 is taken; tab 3 would
// stay.
int tabAfterCountChange(int selected, int newCount) { return selected >= 0 && selected < newCount ? selected : 0; }

// The result shares its property objects with the input list, since only pointers are copied; null
// entries are left out.
PropertyList propertiesOfType(const PropertyList& properties, brenk::PropertyType type) {
  PropertyList out;
  for (const auto& property : properties) {
    if (property && property->propertyType == type) out.append(property);
  }
  return out;
}

QString pageSummaryText(const PaginatedPropertiesResult& page) {
  const qint64 n = page.properties.size();
  if (page.pagination.totalItems < 1) return QStringLiteral("Showing %1 properties").arg(n);
  // Each arg() fills the lowest marker left, so the range must go in before the total. The range
  // text holds no "%" that the second call could take for a marker.
  return QStringLiteral("Showing %1 of %2+ properties").arg(pageRangeText(page)).arg(page.pagination.totalItems);
}

QString pageRangeText(const PaginatedPropertiesResult& page) {
  // Pages are 20 long here whatever the state's page size says.
  const qint64 start = qint64(page.pagination.currentPage) * 20;
  // Pages count from 0 and the shown range from 1: page 2 with 7 properties has start 40 and reads
  // "41-47". The end follows the properties really on the page, so a short last page is not
  // rounded up to 20.
  return QStringLiteral("%1-%2").arg(start + 1).arg(start + page.properties.size());
}

bool canGoToPreviousPage(const PaginatedPropertiesResult& page) {
  // Page 0 is the first, so only later pages have one before them; while a page is loading, both
  // directions are refused.
  return page.pagination.currentPage >= 1 && !page.isLoading;
}

bool canGoToNextPage(const PaginatedPropertiesResult& page) { return page.pagination.hasMore && !page.isLoading; }

QList<FilterChoice> typeFilterChoices(bool inDialog) {
  return {{QStringLiteral("all"), inDialog ? QStringLiteral("All Types") : QStringLiteral("All Properties")},
          {QStringLiteral("residential"), QStringLiteral("Residential")},
          {QStringLiteral("commercial"), QStringLiteral("Commercial")},
          {QStringLiteral("industrial"), QStringLiteral("Industrial")}};
}

QList<FilterChoice> statusFilterChoices() {
  return {{QStringLiteral("all"), QStringLiteral("All Statuses")},
          {QStringLiteral("active"), QStringLiteral("Active")},
          {QStringLiteral("pending"), QStringLiteral("Pending Assessment")},
          {QStringLiteral("completed"), QStringLiteral("Assessment Completed")}};
}

QString deletePropertyName(const brenk::Property& property) {
  if (property.name) return *property.name;
  return property.address.value_or(QString());
}

QString deletePropertyQuestion(const brenk::Property& property) {
  return QStringLiteral("Are you sure you want to delete \"") + deletePropertyName(property) +
         QStringLiteral("\"? This action cannot be undone.");
}

// Absent values become empty texts, the same convention propertyEditChanges compares by, so a
// dialog nobody touched yields no changes.
PropertyEditTexts PropertyEditTexts::of(const brenk::Property& property) {
  PropertyEditTexts texts;
  texts.name = property.name.value_or(QString());
  texts.address = property.address.value_or(QString());
  texts.propertyOwner = property.propertyOwner.value_or(QString());
  texts.insurer = property.insurer.value_or(QString());
  texts.policyNumber = property.policyNumber.value_or(QString());
  texts.yearBuilt = property.yearBuilt ? QString::number(*property.yearBuilt) : QString();
  return texts;
}

PropertyEditChanges propertyEditChanges(const brenk::Property& property, const PropertyEditTexts& texts) {
  PropertyEditChanges out;
  const auto put = [&](const char* key, const QString& text, const std::optional<QString>& stored) {
    // An absent value and an empty text compare equal: a missing insurer left blank records
    // nothing, while emptying a stored one records "". toStdString() gives UTF-8, the encoding
    // JSON text is kept in.
    if (text != stored.value_or(QString())) out.changes[key] = text.toStdString();
  };
  put("name", texts.name, property.name);
  put("address", texts.address, property.address);
  put("propertyOwner", texts.propertyOwner, property.propertyOwner);
  put("insurer", texts.insurer, property.insurer);
  put("policyNumber", texts.policyNumber, property.policyNumber);
  // An empty year text counts as no change, even when a year is stored.
  if (!texts.yearBuilt.isEmpty()) {
    const std::optional<int> year = wholeNumberOf(texts.yearBuilt);
    if (!year) {
      out.error = QStringLiteral("Please enter a valid year");
      // Drops the texts already collected above, so an error never comes with a partial set of
      // changes.
      out.changes = brenk::Json::object();
      return out;
    }
    // Numbers are compared, not texts: " 1990" over a stored 1990 records nothing, while 1990
    // typed where no year was stored differs from none and is recorded.
    if (year != property.yearBuilt) out.changes["yearBuilt"] = *year;
  }
  return out;
}

std::optional<int> wholeNumberOf(const QString& text) {
  bool ok = false;
  // Surrounding blanks are ignored, so " 1990 " gives 1990; an empty text, "12.5" or a number
  // beyond the range of int leaves ok false.
  const int value = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

std::optional<double> decimalNumberOf(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace kestrova::properties
