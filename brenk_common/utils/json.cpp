/*
 * Turns JSON text into values, values into text, and keyed members into typed results. Text goes
 * first to readWellFormed; when that gives nothing, the nesting check and the library's parser
 * settle between a value and a FormatError. The typed readers look their key up through
 * findPresent, which treats an absent key and a null alike, and check the kind before converting.
 * An IndexedKeys registers itself on its thread, and lookups ask for one covering their object
 * before they scan it.
 */
#include "brenk_common/utils/json.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <string>

#include "brenk_common/utils/json_ends_early.h"
#include "brenk_common/utils/json_fast_read.h"
#include "brenk_common/utils/json_indexed_keys.h"
#include "brenk_common/utils/json_nesting.h"

namespace brenk::json {

namespace {

// The three texts go in through one arg call, which fills the markers in a single pass, so a key
// that itself holds "%1" stays as it is. The key is passed with its size because a string_view
// need not end in a zero.
[[noreturn]] void wrongKindJson(std::string_view key, const Json& value, const char* expected) {
  throw TypeError(QStringLiteral("type '%1' is not a subtype of type '%2' (key \"%3\")")
                      .arg(kindName(value), QString::fromLatin1(expected),
                           QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))));
}

// An explicit null arrives here as well as an absent key, since findPresent gives nullptr for
// both; hence the fixed kind 'Null'.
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
    // The library stores a parsed 5 as unsigned and -5 as signed; both must read as one kind.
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
  // Without the move the whole tree would be copied out of the optional.
  if (std::optional<Json> value = readWellFormed(text)) return std::move(*value);
  // Tested before the library's parser runs, so text over the limit is refused without that parser
  // building its value.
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

namespace {

// Builds the value as the library's own parse does, but notes its failure instead of raising it:
// where the text stopped being JSON, and the library's message for that.
class ValueBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  // The false keeps the base builder from raising. It writes straight into value, which must
  // outlive the builder.
  explicit ValueBuilder(Json& value) : json_sax_dom_parser(value, false) {}
  // Hides the builder's own: the parser calls this one with the failure's own kind.
  template <class Failure>
  bool parse_error(std::size_t position, const std::string&, const Failure& failure) {
    // A number beyond the double range is reported here too, so this one hook covers both
    // exceptions that parse catches.
    failedAt = position;
    message = failure.what();
    return false;
  }
  std::optional<std::size_t> failedAt;
  std::string message;
};

}  // namespace

// Gives none for text cut off in the middle, a value for whole text, and raises FormatError for
// the rest. The position of the failure decides: "[1, 2" fails past its 5 characters and gives
// none, while "[1 2]" fails at the 2, character 4 of 5, and raises.
std::optional<Json> parseUnlessEndsEarly(std::string_view text) {
  if (std::optional<Json> value = readWellFormed(text)) return value;
  // Past the nesting limit nothing is built: whether such text stopped early is endsEarly's own
  // call, and whole text fails as parse fails it.
  if (nestsDeeperThan(text, kMaxNesting)) {
    if (endsEarly(text)) return std::nullopt;
    // Meets the same nesting check inside parse, which raises the FormatError for depth.
    return parse(text);
  }
  Json value;
  ValueBuilder builder(value);
  Json::sax_parse(text.begin(), text.end(), &builder);
  if (!builder.failedAt) return value;
  // The parser ran out of text: the rule endsEarly applies within the limit.
  if (*builder.failedAt >= text.size()) return std::nullopt;
  throw FormatError(QString::fromUtf8(builder.message));
}

QByteArray dump(const Json& value) {
  // The -1 writes everything on one line, and the false leaves non-ASCII characters as UTF-8. With
  // replace, bytes that are not valid UTF-8 become U+FFFD instead of raising.
  const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Head of this thread's chain of live indexes, linked through outer_.
constinit thread_local const IndexedKeys* IndexedKeys::innermost_ = nullptr;

// Joins the chain even when no table gets built, so the destructor can restore outer_ in every
// case. Instances must therefore end in reverse order of their making, on the same thread. The
// object must stay alive and unchanged meanwhile, as members_ points into its storage.
IndexedKeys::IndexedKeys(const Json& object) : object_(&object), outer_(innermost_) {
  innermost_ = this;
  if (!object.is_object()) return;
  const auto& members = object.get_ref<const Json::object_t&>();
  // At most half the slots are ever filled, so the probing below is sure to reach a free one. A
  // larger object gets no table.
  if (members.size() > kSlots / 2) return;
  members_ = members.data();
  std::fill(std::begin(slots_), std::end(slots_), 0);
  for (size_t i = 0; i < members.size(); ++i) {
    // A taken slot sends the member on to the next one, and the mask wraps the last slot round to
    // 0, which needs kSlots to be a power of two.
    unsigned slot = slotOf((members.begin() + static_cast<std::ptrdiff_t>(i))->first);
    while (slots_[slot] != 0) slot = (slot + 1) & (kSlots - 1);
    // Stored as position plus one, because 0 marks a free slot: the first member is kept as 1.
    slots_[slot] = static_cast<unsigned short>(i + 1);
  }
  indexed_ = true;
}

IndexedKeys::~IndexedKeys() { innermost_ = outer_; }

namespace {

// find() itself, inlined into the readers below: each asks for one key, and record readers ask
// for dozens.
[[gnu::always_inline]] inline const Json* findPresent(const Json& object, std::string_view key) {
  // A value that is not an object has no members, so the optional readers give none for it and the
  // required ones report a missing key.
  if (!object.is_object()) return nullptr;
  if (const IndexedKeys* keys = IndexedKeys::of(object)) {
    // The index's answer is final: a key it does not hold is not searched for again by scanning.
    const Json* value = keys->member(key);
    return value && !value->is_null() ? value : nullptr;
  }
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// A JSON text as a QString. Short texts (a record's type, unit or state words) repeat from record
// to record: the ones made lately are kept on each thread, and a repeat shares the kept QString
// rather than allocating and converting its own.
QString textOfJson(const std::string& utf8) {
  constexpr size_t kLongestKept = 15;  // kept within the std::string itself, without a block of its own
  constexpr size_t kKept = 64;
  if (utf8.size() > kLongestKept) return toQString(utf8);
  struct KeptText {
    std::string utf8;
    QString text;
    bool made = false;
  };
  thread_local std::array<KeptText, kKept> kept;
  KeptText& slot = kept[std::hash<std::string_view>{}(utf8) % kKept];
  // A new slot has an empty utf8, so without made an empty text would match a slot that was never
  // filled. Two texts that fall on one slot replace each other.
  if (!slot.made || slot.utf8 != utf8) {
    slot.text = toQString(utf8);
    slot.utf8 = utf8;
    slot.made = true;
  }
  // The copy shares its data until written to, so a caller changing its QString leaves the kept
  // one as it was.
  return slot.text;
}

}  // namespace

const Json* find(const Json& object, std::string_view key) { return findPresent(object, key); }

const Json& requireObject(const Json& value, std::string_view context) {
  if (!value.is_object()) wrongKindJson(context, value, "Map<String, dynamic>");
  return value;
}

std::optional<QString> optionalString(const Json& object, std::string_view key) {
  const Json* v = findPresent(object, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongKindJson(key, *v, "String?");
  return textOfJson(v->get_ref<const std::string&>());
}

std::optional<bool> optionalBool(const Json& object, std::string_view key) {
  const Json* v = findPresent(object, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) wrongKindJson(key, *v, "bool?");
  return v->get<bool>();
}

std::optional<qint64> optionalInt(const Json& object, std::string_view key) {
  const Json* v = findPresent(object, key);
  if (!v) return std::nullopt;
  if (!v->is_number_integer()) wrongKindJson(key, *v, "int?");
  return v->get<qint64>();
}

std::optional<double> optionalDouble(const Json& object, std::string_view key) {
  const Json* v = findPresent(object, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) wrongKindJson(key, *v, "num?");
  return v->get<double>();
}

// Unlike the other strict readers, this takes an empty text as no value. A text that is no date
// raises FormatError, not TypeError.
std::optional<DateTime> optionalDateTime(const Json& object, std::string_view key) {
  const Json* v = findPresent(object, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongKindJson(key, *v, "String?");
  const std::string& text = v->get_ref<const std::string&>();
  if (text.empty()) return std::nullopt;
  return DateTime::parseUtf8(text);
}

// The pointer leads into object itself, so it holds only while object lives and is not changed.
const Json* optionalObject(const Json& object, std::string_view key) {
  const Json* v = findPresent(object, key);
  if (!v) return nullptr;
  if (!v->is_object()) wrongKindJson(key, *v, "Map<String, dynamic>?");
  return v;
}

const Json* optionalArray(const Json& object, std::string_view key) {
  const Json* v = findPresent(object, key);
  if (!v) return nullptr;
  if (!v->is_array()) wrongKindJson(key, *v, "List<dynamic>?");
  return v;
}

QStringList optionalStringList(const Json& object, std::string_view key) {
  QStringList out;
  const Json* arr = optionalArray(object, key);
  if (!arr) return out;
  for (const Json& e : *arr) {
    // A null element raises too: only the list itself may be null.
    if (!e.is_string()) wrongKindJson(key, e, "String");
    out.push_back(toQString(e.get_ref<const std::string&>()));
  }
  return out;
}

QString requireString(const Json& object, std::string_view key) {
  const Json* v = findPresent(object, key);
  if (!v) missing(key, "String");
  if (!v->is_string()) wrongKindJson(key, *v, "String");
  return toQString(v->get_ref<const std::string&>());
}

qint64 requireInt(const Json& object, std::string_view key) {
  const Json* v = findPresent(object, key);
  if (!v) missing(key, "int");
  if (!v->is_number_integer()) wrongKindJson(key, *v, "int");
  return v->get<qint64>();
}

double requireDouble(const Json& object, std::string_view key) {
  const Json* v = findPresent(object, key);
  if (!v) missing(key, "num");
  if (!v->is_number()) wrongKindJson(key, *v, "num");
  return v->get<double>();
}

bool requireBool(const Json& object, std::string_view key) {
  const Json* v = findPresent(object, key);
  if (!v) missing(key, "bool");
  if (!v->is_boolean()) wrongKindJson(key, *v, "bool");
  return v->get<bool>();
}

// Spaces around a text are dropped, so " 12.5 " gives 12.5. Kinds other than number and text give
// none rather than raising.
std::optional<double> lenientDouble(const Json& object, std::string_view key) {
  const Json* v = findPresent(object, key);
  if (!v) return std::nullopt;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) {
    bool ok = false;
    const double d = toQString(v->get_ref<const std::string&>()).trimmed().toDouble(&ok);
    if (ok) return d;
  }
  return std::nullopt;
}

// A fractional number is cut toward zero, 12.9 to 12 and -12.9 to -12, but the text "12.9" gives
// none, since toLongLong takes whole numbers only.
std::optional<qint64> lenientInt(const Json& object, std::string_view key) {
  const Json* v = findPresent(object, key);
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

// Returns a copy, as a value parsed from text has no place in object to point to. A text holding
// valid JSON of another kind, such as "[1]", gives none.
std::optional<Json> lenientObject(const Json& object, std::string_view key) {
  const Json* v = findPresent(object, key);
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
  // Made an array from the start so that an empty list is written as [] and not as null.
  Json out = Json::array();
  for (const QString& s : list) out.push_back(s.toStdString());
  return out;
}

}  // namespace brenk::json
