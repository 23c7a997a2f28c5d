/*
 * Reads numbers that may arrive as JSON numbers or as text; unreadable text gives none, while a
 * wrong JSON kind raises.
 */
#include "brenk_common/models/record_links.h"

namespace brenk::records {

std::optional<double> realOrText(const Json& object, std::string_view key) {
  const Json* value = json::find(object, key);
  if (!value) return std::nullopt;
  if (value->is_string()) {
    bool ok = false;
    // " 12.5 " gives 12.5; "12,5" and blank text give none.
    const double d = json::toQString(value->get<std::string>()).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
  }
  return json::optionalDouble(object, key);
}

std::optional<qint64> integerOrText(const Json& object, std::string_view key) {
  const Json* value = json::find(object, key);
  if (!value) return std::nullopt;
  if (value->is_string()) {
    bool ok = false;
    // Base 10 is fixed, so "010" is 10 and "0x1F" is none, as are "12.0" and values beyond 64
    // bits.
    const qint64 i = json::toQString(value->get<std::string>()).trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(i) : std::nullopt;
  }
  return json::optionalInt(object, key);
}

}  // namespace brenk::records
