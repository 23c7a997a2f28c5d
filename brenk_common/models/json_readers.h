#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/utils/json.h"

// Reading rules that several records share, on top of the strict readers of utils/json.h.
namespace brenk::json {

// Any JSON number, truncated toward zero (2.9 gives 2, -2.5 gives -2); other kinds raise TypeError.
std::optional<qint64> optionalTruncatedInt(const Json& object, std::string_view key);

// A number, or a text holding a decimal number (parsed; a text that is no number raises
// FormatError); other kinds raise TypeError.
std::optional<double> numberOrDecimalText(const Json& object, std::string_view key);

// A number, or a text spelling a number; a text that spells none gives none; any other kind
// raises TypeError.
std::optional<double> numberOrLenientText(const Json& object, std::string_view key);

// Parses a decimal number the way the service writes one ("12", "-0.5", "1e3"); leading and
// trailing blanks are allowed.
std::optional<double> parseDecimal(const QString& text);

// The object under `key` when it is an object whose "id" is not null ("id" rule); absent, null,
// or an object without id gives nullptr; another kind raises TypeError.
const Json* objectWithId(const Json& object, std::string_view key);

// A list of numbers (integers or reals) as doubles; absent or null gives none.
std::optional<QList<double>> optionalNumberList(const Json& object, std::string_view key);

// Writes a double list as a JSON array.
Json fromDoubleList(const QList<double>& list);

// The identifier of the quote family of records: "uid", else "id", else the empty text (each must
// be text when present). Raises TypeError when `json` is not an object.
QString uidOrId(const Json& json, std::string_view what);

// A date under `key`: absent, null or empty text gives none; other text must be ISO-8601
// (FormatError); another kind raises TypeError.
std::optional<DateTime> optionalDateText(const Json& object, std::string_view key);
// The same, with the current time (Clock::global()) in place of none.
DateTime dateTextOrNow(const Json& object, std::string_view key);

// A date-time written as held: UTC values end in "Z", local ones carry no zone.
inline void putDateTimeAsHeld(Json& out, const char* key, const std::optional<DateTime>& v) {
  if (v) out[key] = v->toIso8601().toStdString();
}

}  // namespace brenk::json
