/*
 * Turns events into the texts, filters and groups that the claims pages display, using functions
 * that keep no state and leave their arguments unchanged. Filtering goes from filterEvents()
 * through statusMatches(), whose accepted values have to agree with those offered by
 * statusOptions(). Extracted details are a JSON map: extractedDetailGroups() picks and orders the
 * entries, formatDetailKey() labels them and detailValueText() renders them. The rest are
 * fallbacks for absent fields and small calculations for paging and the photo grid.
 */
#include "kestrova/screens/claims/claim_view_rules.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <set>

#include "brenk_common/models/property.h"
#include "brenk_common/models/s3_object.h"

namespace kestrova::claims {

using brenk::Event;
using brenk::Json;
using brenk::ProcessingStatus;

namespace {

QString lowerOrEmpty(const std::optional<QString>& text) { return text ? text->toLower() : QString(); }

}  // namespace

QString displayAddress(const Event& event) {
  if (event.property && event.property->address) return *event.property->address;
  const Json details = event.extractedDetailsMap();
  const auto it = details.find("address");
  // Only a JSON string is accepted, since get<std::string>() throws on other types; a number or an
  // object under "address" falls through to the fixed text.
  if (it != details.end() && it->is_string()) return QString::fromStdString(it->get<std::string>());
  return QStringLiteral("No address");
}

QString displayClaimNumber(const Event& event) { return event.claimNumber ? *event.claimNumber : event.id; }

QString displayDate(const Event& event) {
  const auto& date = event.dateOfClaim ? event.dateOfClaim : event.createdAt;
  if (!date) return QStringLiteral("Not set");
  // The C locale keeps the month names English whatever the system language, as in "Mar 5, 2024".
  return QLocale::c().toString(date->toQDateTime().date(), QStringLiteral("MMM d, yyyy"));
}

QString displayStatus(const Event& event) {
  return event.status ? brenk::toWire(*event.status) : QStringLiteral("Unknown");
}

QList<StatusOption> statusOptions() {
  return {{QStringLiteral("All Status"), QStringLiteral("all")},
          {QStringLiteral("Open"), QStringLiteral("open")},
          {QStringLiteral("Closed"), QStringLiteral("closed")},
          {QStringLiteral("Pending"), QStringLiteral("pending")},
          {QStringLiteral("In Progress"), QStringLiteral("in_progress")}};
}

bool statusMatches(const Event& event, const QString& value) {
  // An empty value counts as "all". This test comes before the one for a missing status, so events
  // without a status still appear in the unfiltered list.
  if (value.isEmpty() || value == QLatin1String("all")) return true;
  if (!event.status) return false;
  using S = ProcessingStatus;
  const S s = *event.status;
  // Open is simply the complement of this set, so a status added to the enum counts as open until
  // it is listed here. The options overlap: a draft passes both "open" and "pending".
  const bool closed = s == S::succeeded || s == S::approved || s == S::published || s == S::rejected ||
                      s == S::cancelled || s == S::expired || s == S::archived;
  if (value == QLatin1String("closed")) return closed;
  if (value == QLatin1String("open")) return !closed;
  if (value == QLatin1String("pending")) {
    return s == S::notStarted || s == S::draft || s == S::queued || s == S::submitted || s == S::underReview;
  }
  // Other values are compared with the lower-cased wire form: IN_PROGRESS becomes "in_progress",
  // which is the value of the last option.
  return brenk::toWire(s).toLower() == value;
}

QList<std::shared_ptr<Event>> filterEvents(const QList<std::shared_ptr<Event>>& events, const QString& search,
                                           const QString& status) {
  // Lower-casing both sides makes the search ignore case. The text is not trimmed, so spaces typed
  // around a word have to match too.
  const QString needle = search.toLower();
  QList<std::shared_ptr<Event>> out;
  for (const auto& event : events) {
    // Null entries are dropped here, so callers can dereference each event in the result.
    if (!event || !statusMatches(*event, status)) continue;
    if (!needle.isEmpty()) {
      const QString address = event->property ? lowerOrEmpty(event->property->address) : QString();
      if (!address.contains(needle) && !lowerOrEmpty(event->claimNumber).contains(needle) &&
          !lowerOrEmpty(event->name).contains(needle)) {
        continue;
      }
    }
    out.append(event);
  }
  return out;
}

// Pages count from zero: page 2 with 7 events shown gives 2 * 20 + 1 = 41 and 2 * 20 + 7 = 47.
// With nothing shown, last is one less than first. The 20 has to agree with the size of the loaded
// pages.
PageRange pageRange(int page, int shown) { return {page * 20 + 1, page * 20 + shown}; }

QString pageSummary(int page, int shown, int total) {
  const PageRange range = pageRange(page, shown);
  return QStringLiteral("Showing %1-%2 of %3+ claims").arg(range.first).arg(range.last).arg(total);
}

QString statusBadgeText(ProcessingStatus status) {
  QStringList words = brenk::toWire(status).split(QLatin1Char('_'), Qt::SkipEmptyParts);
  // The rest of each word is lower-cased because the wire form is in capitals: IN_PROGRESS splits
  // into IN and PROGRESS and reads "In Progress".
  for (QString& word : words) word = word.left(1).toUpper() + word.mid(1).toLower();
  return words.join(QLatin1Char(' '));
}

QString eventTypeLabel(brenk::EventType type) {
  using T = brenk::EventType;
  switch (type) {
    case T::property: return QStringLiteral("Property Damage");
    case T::vehicle: return QStringLiteral("Vehicle Damage");
    case T::personal: return QStringLiteral("Personal Property");
    case T::commercial: return QStringLiteral("Commercial Insurance");
    case T::travel: return QStringLiteral("Travel Insurance");
    case T::health: return QStringLiteral("Health Insurance");
    case T::life: return QStringLiteral("Life Insurance");
    case T::other: break;
  }
  return QStringLiteral("Other");
}

// Puts a space before each capital from A to Z, so "dateOfLoss" becomes "date Of Loss" and then
// "Date Of Loss". A leading capital yields a leading space, which the final trim removes. Runs of
// capitals are split letter by letter: "ID" reads "I D".
QString formatDetailKey(const QString& key) {
  QString out;
  for (const QChar c : key) {
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) out += QLatin1Char(' ');
    out += c;
  }
  if (!out.isEmpty()) out[0] = out[0].toUpper();
  return out.trimmed();
}

QString detailValueText(const Json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
  // dump() writes signed and unsigned integers in full, with no C++ type to choose that might cut
  // off a large one.
  if (value.is_number_integer()) return QString::fromStdString(value.dump());
  if (value.is_number_float()) {
    QString text = QString::number(value.get<double>(), 'g', QLocale::FloatingPointShortest);
    // The shortest form of 12.0 is "12", which gets ".0" so that it still reads as a decimal; 0.25
    // stays as it is. Exponent forms, infinities and NaN are left alone, since the suffix would
    // garble them.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("inf")) &&
        !text.contains(QLatin1String("nan"))) {
      text += QStringLiteral(".0");
    }
    return text;
  }
  if (value.is_array()) {
    QStringList items;
    // Nested values go through the same function, so [1, {"a": true}] reads "[1, {a: true}]".
    // Strings inside lists and objects carry no quotes.
    for (const Json& item : value) items << detailValueText(item);
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
  }
  if (value.is_object()) {
    QStringList items;
    for (auto it = value.begin(); it != value.end(); ++it) {
      items << QString::fromStdString(it.key()) + QStringLiteral(": ") + detailValueText(it.value());
    }
    return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
  }
  return QStringLiteral("null");
}

QList<DetailGroup> extractedDetailGroups(const Json& details) {
  if (!details.is_object() || details.empty()) return {};
  // Only null and the empty string count as missing; 0, false and empty lists still get a row.
  const auto shown = [](const Json& v) { return !v.is_null() && !(v.is_string() && v.get<std::string>().empty()); };
  const std::pair<const char*, std::initializer_list<const char*>> groups[] = {
      {"INCIDENT", {"incidentDescription", "dateOfLoss", "dateOfClaim", "weather", "claimType"}},
      {"PROPERTY",
       {"address", "propertyOwnerName", "constructionType", "roofType", "yearBuilt", "squareMeter", "roomHeight",
        "country", "propertyDescription"}},
      {"POLICY", {"policyNumber", "policyType", "insurer"}},
  };
  QList<DetailGroup> out;
  std::set<std::string> grouped;
  for (const auto& [title, keys] : groups) {
    DetailGroup group{QLatin1String(title), {}};
    for (const char* key : keys) {
      // Each key of the table is recorded, so the loop over the remaining entries passes it by and
      // no detail appears twice.
      grouped.insert(key);
      const auto it = details.find(key);
      if (it != details.end() && shown(*it)) {
        group.rows.append({formatDetailKey(QLatin1String(key)), detailValueText(*it)});
      }
    }
    if (!group.rows.isEmpty()) out.append(group);
  }
  DetailGroup other{QStringLiteral("OTHER"), {}};
  for (auto it = details.begin(); it != details.end(); ++it) {
    if (grouped.count(it.key()) || !shown(it.value())) continue;
    other.rows.append({formatDetailKey(QString::fromStdString(it.key())), detailValueText(it.value())});
  }
  if (!other.rows.isEmpty()) out.append(other);
  return out;
}

PhotoGrid photoGrid(double width, bool narrow) {
  PhotoGrid grid;
  if (narrow) {
    grid.columns = 3;
    grid.gap = 8;
  } else {
    // One column for each full 180 of width, held between 3 and 6: a width of 800 gives 4 columns,
    // and 400 gives 3 instead of 2.
    grid.columns = std::clamp(static_cast<int>(width / 180), 3, 6);
    grid.gap = 12;
  }
  // The gaps, one fewer than the columns, come off first: a width of 800 with 4 columns leaves
  // (800 - 3 * 12) / 4 = 191 for a tile.
  grid.tileWidth = (width - (grid.columns - 1) * grid.gap) / grid.columns;
  return grid;
}

QList<std::shared_ptr<brenk::ClaimPhoto>> shownPhotos(const Event& event) {
  QList<std::shared_ptr<brenk::ClaimPhoto>> out;
  for (const auto& photo : event.images) {
    // Callers can use s3Object of the returned photos without testing it again.
    if (photo && photo->s3Object) out.append(photo);
  }
  return out;
}

}  // namespace kestrova::claims
