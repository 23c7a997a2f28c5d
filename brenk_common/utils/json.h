#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/date_time.h"

namespace brenk {

// Wire JSON keeps key order and tells 2 from 2.0.
using Json = nlohmann::ordered_json;

namespace json {

inline QString toQString(const std::string& s) { return QString::fromStdString(s); }
inline std::string toStd(const QString& s) { return s.toStdString(); }

// Name of a value's JSON kind as used in type-error texts: "null", "bool", "int",
// "double", "String", "List", "Map".
QString kindName(const Json& value);

// Parses JSON text; malformed text raises FormatError.
Json parse(std::string_view text);
Json parse(const QByteArray& text);
// Parses text that may have been cut off on its way, in one pass: none when it stops in the
// middle of a value (as endsEarly tells, json_ends_early.h); otherwise what parse gives for it,
// its value or its FormatError.
std::optional<Json> parseUnlessEndsEarly(std::string_view text);
// Compact text form.
QByteArray dump(const Json& value);

// The value under `key`, or nullptr when the key is absent or null.
const Json* find(const Json& object, std::string_view key);
// Raises TypeError unless `value` is an object (the context names it in the text).
const Json& requireObject(const Json& value, std::string_view context = "value");

// Strict readers: an absent or null key gives none; a value of another kind raises TypeError.
std::optional<QString> optionalString(const Json& object, std::string_view key);
std::optional<bool> optionalBool(const Json& object, std::string_view key);
// Accepts only JSON integers: 12.0 is a double and raises TypeError.
std::optional<qint64> optionalInt(const Json& object, std::string_view key);
// Accepts any JSON number.
std::optional<double> optionalDouble(const Json& object, std::string_view key);
std::optional<DateTime> optionalDateTime(const Json& object, std::string_view key);
// The nested object or array, or nullptr when absent or null.
const Json* optionalObject(const Json& object, std::string_view key);
const Json* optionalArray(const Json& object, std::string_view key);
// Every element must be a text.
QStringList optionalStringList(const Json& object, std::string_view key);

// Required forms: absent, null or another kind raises TypeError.
QString requireString(const Json& object, std::string_view key);
qint64 requireInt(const Json& object, std::string_view key);
double requireDouble(const Json& object, std::string_view key);
bool requireBool(const Json& object, std::string_view key);

// Lenient readers for keys the service sends in more than one form.
// A number, or a text that parses as a number; any other text gives none.
std::optional<double> lenientDouble(const Json& object, std::string_view key);
std::optional<qint64> lenientInt(const Json& object, std::string_view key);
// An object, or a text holding a JSON object; unreadable text gives none.
std::optional<Json> lenientObject(const Json& object, std::string_view key);

// A list of records: absent or null gives an empty list; otherwise every element must be an
// object and is read with `read` (which may raise).
template <typename T, typename Reader>
QList<T> readList(const Json& object, std::string_view key, Reader read) {
  QList<T> out;
  const Json* arr = optionalArray(object, key);
  if (!arr) return out;
  out.reserve(static_cast<qsizetype>(arr->size()));
  for (const Json& element : *arr) {
    requireObject(element, key);
    out.push_back(read(element));
  }
  return out;
}

// Writers used by records' toJson: write only when there is a value / the list is not empty.
inline void putString(Json& out, const char* key, const std::optional<QString>& v) {
  if (v) out[key] = v->toStdString();
}
inline void putDateTime(Json& out, const char* key, const std::optional<DateTime>& v) {
  if (v) out[key] = v->toUtc().toIso8601().toStdString();
}
template <typename T>
inline void putValue(Json& out, const char* key, const std::optional<T>& v) {
  if (v) out[key] = *v;
}
Json fromStringList(const QStringList& list);

}  // namespace json
}  // namespace brenk
