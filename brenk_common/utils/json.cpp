#include "brenk_common/utils/json.h"

#include <algorithm>
#include <iterator>

#include "brenk_common/utils/json_indexed_keys.h"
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

namespace {
thread_local const IndexedKeys* innermostIndexedKeys = nullptr;
}  // namespace

IndexedKeys::IndexedKeys(const Json& object) : object_(&object), outer_(innermostIndexedKeys) {
  innermostIndexedKeys = this;
  if (!object.is_object()) return;
  const auto& members = object.get_ref<const Json::object_t&>();
  if (members.size() > kSlots / 2) return;
  std::fill(std::begin(slots_), std::end(slots_), 0);
  for (size_t i = 0; i < members.size(); ++i) {
    unsigned slot = slotOf((members.begin() + static_cast<std::ptrdiff_t>(i))->first);
    while (slots_[slot] != 0) slot = (slot + 1) & (kSlots - 1);
    slots_[slot] = static_cast<unsigned short>(i + 1);
  }
  indexed_ = true;
}

IndexedKeys::~IndexedKeys() { innermostIndexedKeys = outer_; }

unsigned IndexedKeys::slotOf(std::string_view key) {
  // Record keys differ in length and in their first, middle and last letters: enough to spread
  // a few dozen of them, and cheaper than hashing every character.
  if (key.empty()) return 0;
  const auto at = [&key](size_t i) { return static_cast<unsigned char>(key[i]); };
  const unsigned h = static_cast<unsigned>(key.size()) * 41u + at(0) * 7u + at(key.size() / 2) * 3u + at(key.size() - 1);
  return h & (kSlots - 1);
}

const IndexedKeys* IndexedKeys::of(const Json& object) {
  for (const IndexedKeys* keys = innermostIndexedKeys; keys; keys = keys->outer_) {
    if (keys->object_ == &object) return keys->indexed_ ? keys : nullptr;
  }
  return nullptr;
}

const Json* IndexedKeys::member(std::string_view key) const {
  const auto& members = object_->get_ref<const Json::object_t&>();
  for (unsigned slot = slotOf(key); slots_[slot] != 0; slot = (slot + 1) & (kSlots - 1)) {
    const auto& entry = *(members.begin() + (slots_[slot] - 1));
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

const Json* find(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  if (const IndexedKeys* keys = IndexedKeys::of(object)) {
    const Json* value = keys->member(key);
    return value && !value->is_null() ? value : nullptr;
  }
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
