/*
 * Adds number, date and id rules on top of the strict JSON readers. The single-number readers look
 * the key up, give none when find() yields nothing, then choose by JSON kind; unusable kinds end
 * in wrongKind(), which throws. Number texts go through parseDecimal(), and its none is an error
 * for one reader and a plain none for another.
 */
#include "brenk_common/models/json_readers.h"

#include "brenk_common/models/record_base.h"
#include "brenk_common/utils/clock.h"

#include <cmath>

namespace brenk::json {

namespace {

// The key is converted with its explicit size because a string_view need not end in a zero byte.
[[noreturn]] void wrongKind(std::string_view key, const Json& value, const char* expected) {
  throw TypeError(QStringLiteral("type '%1' is not a subtype of type '%2' (key \"%3\")")
                      .arg(kindName(value), QString::fromLatin1(expected),
                           QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))));
}

}  // namespace

std::optional<qint64> optionalTruncatedInt(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v) return std::nullopt;
  // Taken directly, since a detour through double would round integers beyond 2^53.
  if (v->is_number_integer()) return v->get<qint64>();
  if (v->is_number_float()) return static_cast<qint64>(std::trunc(v->get<double>()));
  wrongKind(key, *v, "num?");
}

std::optional<double> parseDecimal(const QString& text) {
  bool ok = false;
  const double d = text.trimmed().toDouble(&ok);
  if (!ok) return std::nullopt;
  return d;
}

std::optional<double> numberOrDecimalText(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v) return std::nullopt;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) {
    const QString text = toQString(v->get_ref<const std::string&>());
    // An empty text therefore raises as well.
    if (auto d = parseDecimal(text)) return d;
    throw FormatError(QStringLiteral("Invalid double: %1").arg(text));
  }
  wrongKind(key, *v, "num?");
}

std::optional<double> numberOrLenientText(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v) return std::nullopt;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) return parseDecimal(toQString(v->get_ref<const std::string&>()));
  wrongKind(key, *v, "num?");
}

const Json* objectWithId(const Json& object, std::string_view key) {
  const Json* v = optionalObject(object, key);
  if (!v) return nullptr;
  // Only presence is tested; an empty id text passes.
  auto it = v->find("id");
  if (it == v->end() || it->is_null()) return nullptr;
  return v;
}

std::optional<QList<double>> optionalNumberList(const Json& object, std::string_view key) {
  const Json* arr = optionalArray(object, key);
  if (!arr) return std::nullopt;
  QList<double> out;
  out.reserve(static_cast<qsizetype>(arr->size()));
  for (const Json& e : *arr) {
    // One bad element, even a null, rejects the whole list.
    if (!e.is_number()) wrongKind(key, e, "num");
    out.push_back(e.get<double>());
  }
  return out;
}

Json fromDoubleList(const QList<double>& list) {
  Json arr = Json::array();
  for (double d : list) arr.push_back(d);
  return arr;
}

QString uidOrId(const Json& json, std::string_view what) {
  requireObject(json, what);
  if (auto uid = optionalString(json, "uid")) return *uid;
  return optionalString(json, "id").value_or(QString());
}

std::optional<DateTime> optionalDateText(const Json& object, std::string_view key) {
  return SkeletonModel::parseDateTime(optionalString(object, key));
}

DateTime dateTextOrNow(const Json& object, std::string_view key) {
  const auto date = optionalDateText(object, key);
  // The clock stands in only for a missing date; a malformed one has already raised above.
  return date ? *date : Clock::global().now();
}

}  // namespace brenk::json
