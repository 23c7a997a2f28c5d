#pragma once

#include <QList>
#include <QVariant>
#include <memory>
#include <optional>

#include "brenk_common/utils/json.h"
#include "brenk_common/utils/json_writer.h"

// Helpers for records that hold other records: nested records are shared (std::shared_ptr),
// read with the nested class's fromJson and written with its toJson.
namespace brenk::records {

// Absent or null gives none; a value that is not an object raises TypeError.
template <typename T>
std::shared_ptr<T> readRecord(const Json& object, std::string_view key) {
  const Json* value = json::find(object, key);
  if (!value) return nullptr;
  json::requireObject(*value, key);
  return std::make_shared<T>(T::fromJson(*value));
}

// Absent or null gives an empty list; a value that is not a list, or an element that is not an
// object or does not parse, raises.
template <typename T>
QList<std::shared_ptr<T>> readRecords(const Json& object, std::string_view key) {
  return json::readList<std::shared_ptr<T>>(object, key,
                                            [](const Json& e) { return std::make_shared<T>(T::fromJson(e)); });
}

template <typename T>
void putRecord(Json& out, const char* key, const std::shared_ptr<T>& record) {
  if (record) out[key] = record->toJson();
}

// Written only when not empty (unless `always`, then an empty list is written as []).
template <typename T>
void putRecords(Json& out, const char* key, const QList<std::shared_ptr<T>>& list, bool always = false) {
  if (list.isEmpty() && !always) return;
  Json array = Json::array();
  for (const auto& record : list) array.push_back(record ? record->toJson() : Json());
  out[key] = std::move(array);
}
// The same for records held by value.
template <typename T>
void putRecords(Json& out, const char* key, const QList<T>& list, bool always = false) {
  if (list.isEmpty() && !always) return;
  Json array = Json::array();
  for (const auto& record : list) array.push_back(record.toJson());
  out[key] = std::move(array);
}

// The same into a JsonWriter: records that write themselves (writeJson) stream their fields, the
// others write their toJson() tree.
template <typename T>
void writeRecord(JsonWriter& out, const T& record) {
  if constexpr (requires { record.writeJson(out); }) {
    record.writeJson(out);
  } else {
    out.value(record.toJson());
  }
}
template <typename T>
void putRecord(JsonWriter& out, std::string_view key, const std::shared_ptr<T>& record) {
  if (!record) return;
  out.key(key);
  writeRecord(out, *record);
}
template <typename T>
void putRecords(JsonWriter& out, std::string_view key, const QList<std::shared_ptr<T>>& list, bool always = false) {
  if (list.isEmpty() && !always) return;
  out.key(key);
  out.beginArray();
  for (const auto& record : list) {
    if (record) {
      writeRecord(out, *record);
    } else {
      out.null();
    }
  }
  out.endArray();
}
template <typename T>
void putRecords(JsonWriter& out, std::string_view key, const QList<T>& list, bool always = false) {
  if (list.isEmpty() && !always) return;
  out.key(key);
  out.beginArray();
  for (const auto& record : list) writeRecord(out, record);
  out.endArray();
}

// A field's value for toMap: none (an unset optional or a null pointer) gives an invalid QVariant;
// everything else is held unconverted (records by pointer, enumeration values, DateTime values, lists).
template <typename T>
QVariant variantOf(const T& value) {
  return QVariant::fromValue(value);
}
template <typename T>
QVariant variantOf(const std::optional<T>& value) {
  return value ? QVariant::fromValue(*value) : QVariant();
}
template <typename T>
QVariant variantOf(const std::shared_ptr<T>& value) {
  return value ? QVariant::fromValue(value) : QVariant();
}

}  // namespace brenk::records

namespace brenk::records {

// Numbers the service sends either as JSON numbers or as text.
// A text is read as a real number (none when it is not one); a JSON number is taken as a real;
// null or absent gives none; any other kind raises TypeError.
std::optional<double> realOrText(const Json& object, std::string_view key);
// A text is read as a decimal integer (none when it is not one); otherwise the value must be a
// JSON integer (12.0 raises TypeError); null or absent gives none.
std::optional<qint64> integerOrText(const Json& object, std::string_view key);

}  // namespace brenk::records
