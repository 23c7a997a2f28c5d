/*
 * Reads, labels and builds the values of custom fields, which are held as optional JSON: strings
 * for text, dates and single selects, and arrays of id strings for multi-selects and people. The
 * readers for these treat a value of another kind as unset. chipValueText picks the reader by
 * field type, turns ids into labels or names and shows a dash when nothing is left, while
 * listValue and trimmedTextValue go the other way and turn empty input into no value.
 */
#include "vorta/utils/custom_field_values.h"

#include <QRegularExpression>

#include "brenk_common/models/user_role.h"
#include "vorta/utils/date_labels.h"

using brenk::CustomFieldType;
using brenk::Json;

namespace vorta {

QString customFieldTypeLabel(CustomFieldType type) {
  switch (type) {
    case CustomFieldType::TEXT: return QStringLiteral("Text");
    case CustomFieldType::NUMBER: return QStringLiteral("Number");
    case CustomFieldType::DATE: return QStringLiteral("Date");
    case CustomFieldType::SINGLE_SELECT: return QStringLiteral("Single select");
    case CustomFieldType::MULTI_SELECT: return QStringLiteral("Multi-select");
    case CustomFieldType::PEOPLE: return QStringLiteral("People");
  }
  // Reached only by a value outside the enum. Without a default case, compilers can warn when a
  // new type is not handled above.
  return {};
}

QList<CustomFieldType> allCustomFieldTypes() {
  return {CustomFieldType::TEXT,          CustomFieldType::NUMBER,       CustomFieldType::DATE,
          CustomFieldType::SINGLE_SELECT, CustomFieldType::MULTI_SELECT, CustomFieldType::PEOPLE};
}

bool customFieldTypeHasOptions(CustomFieldType type) {
  return type == CustomFieldType::SINGLE_SELECT || type == CustomFieldType::MULTI_SELECT;
}

QString noValueLabel() { return QStringLiteral("\u2014"); }

// Judges by the kind of JSON: null, an empty string and an empty array count as unset, but 0 and
// false count as set.
bool customFieldHasValue(const std::optional<Json>& value) {
  if (!value || value->is_null()) return false;
  if (value->is_string()) return !value->get<std::string>().empty();
  if (value->is_array()) return !value->empty();
  return true;
}

std::optional<QString> textValueOf(const std::optional<Json>& value) {
  // The kind must be checked before get, which throws when the value is not a string.
  if (!value || !value->is_string() || value->get<std::string>().empty()) return std::nullopt;
  return QString::fromStdString(value->get<std::string>());
}

// Accepts a number stored as a string as well as a JSON number. A string is returned as it stands,
// without checking that it is numeric.
QString numberValueText(const std::optional<Json>& value) {
  if (!value || value->is_null()) return {};
  if (value->is_string()) return QString::fromStdString(value->get<std::string>());
  return QString::fromStdString(value->dump());
}

std::optional<double> parseDecimal(const QString& text) {
  // Takes "5", "5.", ".5" and "-2.75", but refuses empty text, a lone "-", "+1" and "1e3".
  static const QRegularExpression kDecimal(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
  if (!kDecimal.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  QString normal = text;
  // The pattern allows a final point, which is dropped here so that "5." is converted as "5".
  if (normal.endsWith(QLatin1Char('.'))) normal.chop(1);
  const double number = normal.toDouble(&ok);
  // Digits can fit the pattern and still make a number too large for a double.
  if (!ok) return std::nullopt;
  return number;
}

// Filters characters without checking their order: "a-1.2.3" becomes "-1.2.3", which parseDecimal
// refuses.
QString numericCharactersOnly(const QString& text) {
  QString out;
  for (const QChar c : text) {
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-')) out += c;
  }
  return out;
}

std::optional<brenk::DateTime> dateValueOf(const std::optional<Json>& value) {
  if (!value || !value->is_string()) return std::nullopt;
  return brenk::DateTime::tryParse(QString::fromStdString(value->get<std::string>()));
}

QString dateValueText(const brenk::DateTime& moment) { return moment.toUtc().toIso8601(); }

QString formatFieldDate(const brenk::DateTime& moment) { return formatMonthDayYear(moment); }

std::optional<QString> singleSelectIdOf(const std::optional<Json>& value) { return textValueOf(value); }

// Entries that are not strings are skipped and a repeated id keeps its first place, so ["a", 3,
// "b", "a"] gives a and b.
QStringList selectedIdsOf(const std::optional<Json>& value) {
  QStringList out;
  if (!value || !value->is_array()) return out;
  for (const auto& entry : *value) {
    if (!entry.is_string()) continue;
    const QString id = QString::fromStdString(entry.get<std::string>());
    if (!out.contains(id)) out << id;
  }
  return out;
}

// An id that matches no option is shown itself, whereas multiSelectLabel leaves such ids out.
QString singleSelectLabel(const QList<brenk::CustomFieldOption>& options, const QString& id) {
  for (const auto& option : options) {
    if (option.id == id) return option.label;
  }
  return id;
}

// Labels come in the order of the options, not of the ids: options A, B, C with C and A selected
// read "A, C".
QString multiSelectLabel(const QList<brenk::CustomFieldOption>& options, const QStringList& ids) {
  QStringList labels;
  for (const auto& option : options) {
    if (ids.contains(option.id)) labels << option.label;
  }
  return labels.join(QStringLiteral(", "));
}

// Returns copies, so the list stays usable after the project is gone. Roles that are null, deleted
// or without a user are passed over.
QList<brenk::User> liveProjectUsers(const brenk::Assessment& project) {
  QList<brenk::User> out;
  for (const auto& role : project.userRoles) {
    if (role && role->user && !role->deletedAt) out << *role->user;
  }
  return out;
}

// Keeps the order of users; ids that belong to none of them drop out.
QList<brenk::User> selectedUsers(const QList<brenk::User>& users, const QStringList& ids) {
  QList<brenk::User> out;
  for (const auto& user : users) {
    if (ids.contains(user.id)) out << user;
  }
  return out;
}

QString personName(const brenk::User& user) {
  return (user.firstName.value_or(QString()) + QLatin1Char(' ') + user.lastName.value_or(QString())).trimmed();
}

QString peopleNames(const QList<brenk::User>& users) {
  QStringList names;
  for (const auto& user : users) {
    const QString name = personName(user);
    // Users without a name are left out, so no empty places appear between the commas.
    if (!name.isEmpty()) names << name;
  }
  return names.join(QStringLiteral(", "));
}

QString chipValueText(const brenk::CustomFieldDefinition& definition, const std::optional<Json>& value,
                      const QList<brenk::User>& projectUsers) {
  QString text;
  switch (definition.fieldType) {
    case CustomFieldType::TEXT:
      text = textValueOf(value).value_or(QString());
      break;
    case CustomFieldType::NUMBER:
      text = numberValueText(value);
      break;
    case CustomFieldType::DATE:
      if (const auto date = dateValueOf(value)) text = formatFieldDate(*date);
      break;
    case CustomFieldType::SINGLE_SELECT:
      if (const auto id = singleSelectIdOf(value)) text = singleSelectLabel(definition.optionsList(), *id);
      break;
    case CustomFieldType::MULTI_SELECT:
      text = multiSelectLabel(definition.optionsList(), selectedIdsOf(value));
      break;
    case CustomFieldType::PEOPLE: {
      const QList<brenk::User> matching = selectedUsers(projectUsers, selectedIdsOf(value));
      text = peopleNames(matching);
      // Covers people who were found but have no names: two of them read "2 user(s)". If nobody
      // matches, the text stays empty and the dash is shown.
      if (text.isEmpty() && !matching.isEmpty()) text = QString::number(matching.size()) + QStringLiteral(" user(s)");
      break;
    }
  }
  return text.isEmpty() ? noValueLabel() : text;
}

// An emptied selection becomes no value, which customFieldHasValue reports as unset just like an
// empty array.
std::optional<Json> listValue(const QStringList& ids) {
  if (ids.isEmpty()) return std::nullopt;
  Json out = Json::array();
  for (const auto& id : ids) out.push_back(id.toStdString());
  return out;
}

// Blank input counts as clearing the field, while inner spaces stay: " a b " is stored as "a b".
std::optional<Json> trimmedTextValue(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return Json(trimmed.toStdString());
}

}  // namespace vorta
