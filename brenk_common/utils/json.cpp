#include "brenk_common/utils/json.h"

#include "brenk_common/utils/json_nesting.h"

namespace brenk::json {

namespace {

[[noreturn]] void wrongKindJson(std::string_view key, const Json& value, const char* expected) {
  throw TypeError(QStringLiteral("type '%1' is not a subtype of type '%2' (key \"%3\")")
                      .arg(kindName(value), QString::fromLatin1(expected),
                           QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))));
}

[[noreturn]] void missing(std::string_view key, const char* expected) {
  throw TypeError(QStringLiteral("type 'Null' is not a subtype of type '%1' (key \"%2\")")
                      .arg(QString::fromLatin1(expected),
                           QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))));
}

}  // namespace

QString kindName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return QStringLiteral("Null");
    case Json::value_t::boolean: return QStringLiteral("bool");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return QStringLiteral("int");
    case Json::value_t::number_float: return QStringLiteral("double");
    case Json::value_t::string: return QStringLiteral("String");
    case Json::value_t::array: return QStringLiteral("List");
    case Json::value_t::object: return QStringLiteral("Map");
    default: return QStringLiteral("unknown");
  }
}

Json parse(std::string_view text) {
  if (nestsDeeperThan(text, kMaxNesting)) {
    throw FormatError(QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxNesting));
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    throw FormatError(QString::fromUtf8(e.what()));
  } catch (const Json::out_of_range& e) {
    // A number beyond the double range, such as 1e99999.
    throw FormatError(QString::fromUtf8(e.what()));
  }
}

Json parse(const QByteArray& text) {
  return parse(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

QByteArray dump(const Json& value) {
  const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

const Json* find(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

const Json& requireObject(const Json& value, std::string_view context) {
  if (!value.is_object()) wrongKindJson(context, value, "Map<String, dynamic>");
  return value;
}

std::optional<QString> optionalString(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongKindJson(key, *v, "String?");
  return toQString(v->get_ref<const std::string&>());
}

std::optional<bool> optionalBool(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) wrongKindJson(key, *v, "bool?");
  return v->get<bool>();
}

std::optional<qint64> optionalInt(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v) return std::nullopt;
  if (!v->is_number_integer()) wrongKindJson(key, *v, "int?");
  return v->get<qint64>();
}

std::optional<double> optionalDouble(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) wrongKindJson(key, *v, "num?");
  return v->get<double>();
}

std::optional<DateTime> optionalDateTime(const Json& object, std::string_view key) {
  auto text = optionalString(object, key);
  if (!text || text->isEmpty()) return std::nullopt;
  return DateTime::parse(*text);
}

const Json* optionalObject(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v) return nullptr;
  if (!v->is_object()) wrongKindJson(key, *v, "Map<String, dynamic>?");
  return v;
}

const Json* optionalArray(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v) return nullptr;
  if (!v->is_array()) wrongKindJson(key, *v, "List<dynamic>?");
  return v;
}

QStringList optionalStringList(const Json& object, std::string_view key) {
  QStringList out;
  const Json* arr = optionalArray(object, key);
  if (!arr) return out;
  for (const Json& e : *arr) {
    if (!e.is_string()) wrongKindJson(key, e, "String");
    out.push_back(toQString(e.get_ref<const std::string&>()));
  }
  return out;
}

QString requireString(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v) missing(key, "String");
  if (!v->is_string()) wrongKindJson(key, *v, "String");
  return toQString(v->get_ref<const std::string&>());
}

qint64 requireInt(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v) missing(key, "int");
  if (!v->is_number_integer()) wrongKindJson(key, *v, "int");
  return v->get<qint64>();
}

double requireDouble(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v) missing(key, "num");
  if (!v->is_number()) wrongKindJson(key, *v, "num");
  return v->get<double>();
}

bool requireBool(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v) missing(key, "bool");
  if (!v->is_boolean()) wrongKindJson(key, *v, "bool");
  return v->get<bool>();
}

std::optional<double> lenientDouble(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v) return std::nullopt;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) {
    bool ok = false;
    const double d = toQString(v->get_ref<const std::string&>()).trimmed().toDouble(&ok);
    if (ok) return d;
  }
  return std::nullopt;
}

std::optional<qint64> lenientInt(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v) return std::nullopt;
  if (v->is_number_integer()) return v->get<qint64>();
  if (v->is_number_float()) return static_cast<qint64>(v->get<double>());
  if (v->is_string()) {
    bool ok = false;
    const QString text = toQString(v->get_ref<const std::string&>()).trimmed();
    const qint64 i = text.toLongLong(&ok);
    if (ok) return i;
  }
  return std::nullopt;
}

std::optional<Json> lenientObject(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v) return std::nullopt;
  if (v->is_object()) return *v;
  if (v->is_string()) {
    try {
      Json parsed = parse(v->get_ref<const std::string&>());
      if (parsed.is_object()) return parsed;
    } catch (const FormatError&) {
    }
  }
  return std::nullopt;
}

Json fromStringList(const QStringList& list) {
  Json out = Json::array();
  for (const QString& s : list) out.push_back(s.toStdString());
  return out;
}

}  // namespace brenk::json
