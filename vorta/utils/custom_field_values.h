#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/custom_field_definition.h"
#include "brenk_common/models/user.h"
#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace vorta {

// How an issue's custom field values are read, written and shown. Values live in the issue's
// "customFieldValues" text under the field's id; no field is ever stored empty: a blank text, a
// blank number, a cleared choice or an empty selection removes the field's key instead.

// "Text", "Number", "Date", "Single select", "Multi-select", "People".
QString customFieldTypeLabel(brenk::CustomFieldType type);
// The types in the order the pickers list them.
QList<brenk::CustomFieldType> allCustomFieldTypes();
// Select types carry options.
bool customFieldTypeHasOptions(brenk::CustomFieldType type);

// "—": what a field without a (matching) value shows.
QString noValueLabel();

// Whether a value counts as set: no value and an empty text or list do not; any other value does.
bool customFieldHasValue(const std::optional<brenk::Json>& value);

// TEXT: the entry when it is a non-empty text.
std::optional<QString> textValueOf(const std::optional<brenk::Json>& value);
// NUMBER: the stored value's plain text form (a decimal 7.0 shows "7.0", an integer 7 "7", a
// text as itself); empty for none.
QString numberValueText(const std::optional<brenk::Json>& value);
// A typed number: digits with at most one point and an optional leading minus ("5", "-.5", "5.").
// None for anything else, such as "-", "." or "1.2.3".
std::optional<double> parseDecimal(const QString& text);
// The typed text with every character other than the digits, "." and "-" dropped.
QString numericCharactersOnly(const QString& text);

// DATE: a text read as an ISO-8601 date or date and time; none when unreadable or not a text.
std::optional<brenk::DateTime> dateValueOf(const std::optional<brenk::Json>& value);
// The stored form of a date: the instant in UTC with milliseconds and "Z".
QString dateValueText(const brenk::DateTime& moment);
// "Mar 7, 2025": the instant's local calendar day.
QString formatFieldDate(const brenk::DateTime& moment);

// SINGLE_SELECT: the entry when it is a non-empty text.
std::optional<QString> singleSelectIdOf(const std::optional<brenk::Json>& value);
// MULTI_SELECT and PEOPLE: the text entries of a list, in stored order, each once.
QStringList selectedIdsOf(const std::optional<brenk::Json>& value);
// The label of the first option with the id, else the id itself.
QString singleSelectLabel(const QList<brenk::CustomFieldOption>& options, const QString& id);
// The labels of the options whose id is selected, in the options' order, joined by ", " (empty
// when none matches).
QString multiSelectLabel(const QList<brenk::CustomFieldOption>& options, const QStringList& ids);

// The project's members: the users of its roles that have a user and are not deleted, in order.
QList<brenk::User> liveProjectUsers(const brenk::Assessment& project);
// PEOPLE: the users whose id is selected, in the users' order.
QList<brenk::User> selectedUsers(const QList<brenk::User>& users, const QStringList& ids);
// First and last name joined by a space, trimmed.
QString personName(const brenk::User& user);
// The non-empty names of the users joined by ", " (empty when none has one).
QString peopleNames(const QList<brenk::User>& users);

// What an issue card's chip shows for a field's value ("—" when it has none, or none that
// matches); `projectUsers` are the project's members for PEOPLE.
QString chipValueText(const brenk::CustomFieldDefinition& definition, const std::optional<brenk::Json>& value,
                      const QList<brenk::User>& projectUsers);

// The value to store for a list answer (MULTI_SELECT, PEOPLE): none for an empty list.
std::optional<brenk::Json> listValue(const QStringList& ids);
// The value to store for a text answer: the trimmed text, none when blank.
std::optional<brenk::Json> trimmedTextValue(const QString& text);

}  // namespace vorta
