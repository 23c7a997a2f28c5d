#include "brenk_common/utils/json_fast_read.h"

#include "brenk_common/utils/json_nesting.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace brenk::json {

namespace {

// The reader's buffers take about 14 bytes for each byte of text. Texts up to this size are read
// with the thread's own reader, which keeps its buffers for the next text (under 2 MB); a larger
// one gets a reader of its own, whose buffers go with it. Text beyond the largest size goes the
// library's way, as it would have without the fast reader, rather than taking so much more room.
constexpr size_t kKeptReaderBytes = 128 * 1024;
constexpr size_t kLargestRead = 4 * 1024 * 1024;

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether the text holds what the fast reader takes otherwise than the library: a \u escape of a
// UTF-16 surrogate (D800 to DFFF), where the two differ on a half of a pair, or a whole "-0",
// which the library keeps as a signed zero. A look-alike inside a string (an escaped backslash
// before a "u", a text reading ", -0") only sends the text the slower way.
bool mayReadOtherwise(std::string_view text) {
  for (size_t at = text.find("\\u"); at != std::string_view::npos; at = text.find("\\u", at + 2)) {
    if (at + 3 >= text.size()) return true;
    const char first = text[at + 2];
    const char second = text[at + 3];
    if ((first == 'd' || first == 'D') && isHex(second) && !(second >= '0' && second <= '7')) return true;
  }
  for (size_t at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 2)) {
    // A number starts the text or follows a bracket, a comma, a colon or a space.
    const char before = at == 0 ? ' ' : text[at - 1];
    if (before != '[' && before != ',' && before != ':' && before != ' ' && before != '\t' && before != '\n' &&
        before != '\r') {
      continue;
    }
    if (at + 2 >= text.size()) return true;
    const char next = text[at + 2];
    if (next != '.' && next != 'e' && next != 'E' && !(next >= '0' && next <= '9')) return true;
  }
  return false;
}

bool namesAKeyTwice(const simdjson::dom::object& object, size_t size, std::vector<std::string_view>& keys) {
  if (size < 2) return false;
  keys.clear();
  for (simdjson::dom::key_value_pair field : object) keys.push_back(field.key);
  if (size <= 8) {
    for (size_t i = 1; i < keys.size(); ++i) {
      for (size_t j = 0; j < i; ++j) {
        if (keys[i] == keys[j]) return true;
      }
    }
    return false;
  }
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

// Builds the library's value from the reader's; false when the value is one the library would
// build otherwise.
class Builder {
 public:
  bool build(simdjson::dom::element element, Json& out) {
    switch (element.type()) {
      case simdjson::dom::element_type::OBJECT: {
        const simdjson::dom::object object = element.get_object().value_unsafe();
        const size_t size = object.size();
        if (namesAKeyTwice(object, size, keys_)) return false;
        out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        members.reserve(size);
        for (simdjson::dom::key_value_pair field : object) {
          members.emplace_back(std::string(field.key), Json());
          if (!build(field.value, members.back().second)) return false;
        }
        return true;
      }
      case simdjson::dom::element_type::ARRAY: {
        const simdjson::dom::array array = element.get_array().value_unsafe();
        out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        items.reserve(array.size());
        for (simdjson::dom::element item : array) {
          items.emplace_back();
          if (!build(item, items.back())) return false;
        }
        return true;
      }
      case simdjson::dom::element_type::STRING:
        out = std::string(element.get_string().value_unsafe());
        return true;
      case simdjson::dom::element_type::INT64: {
        const int64_t value = element.get_int64().value_unsafe();
        // The library keeps a whole number without a minus sign unsigned.
        if (value >= 0) {
          out = static_cast<uint64_t>(value);
        } else {
          out = value;
        }
        return true;
      }
      case simdjson::dom::element_type::UINT64:
        out = element.get_uint64().value_unsafe();
        return true;
      case simdjson::dom::element_type::DOUBLE: {
        const double value = element.get_double().value_unsafe();
        // The library refuses a number beyond the range of a double.
        if (!std::isfinite(value)) return false;
        out = value;
        return true;
      }
      case simdjson::dom::element_type::BOOL:
        out = element.get_bool().value_unsafe();
        return true;
      case simdjson::dom::element_type::NULL_VALUE:
        out = nullptr;
        return true;
    }
    return false;
  }

 private:
  std::vector<std::string_view> keys_;
};

// Deeper text goes the library's way, which holds its own limit on nesting.
constexpr size_t kDeepestRead = kMaxNesting / 2;

std::optional<Json> readWith(simdjson::dom::parser& reader, std::string_view text) {
  simdjson::dom::element root;
  if (reader.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS) return std::nullopt;
  Json value;
  Builder builder;
  if (!builder.build(root, value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Json> readWellFormed(std::string_view text) {
  if (text.empty() || text.size() > kLargestRead || text.substr(0, 3) == "\xEF\xBB\xBF" || mayReadOtherwise(text)) {
    return std::nullopt;
  }
  if (text.size() > kKeptReaderBytes) {
    simdjson::dom::parser reader;
    if (reader.allocate(text.size(), kDeepestRead) != simdjson::SUCCESS) return std::nullopt;
    return readWith(reader, text);
  }
  thread_local simdjson::dom::parser reader;
  thread_local bool allocated = false;
  if (!allocated) {
    // Small at first; the reader grows its buffers to the longest text it has read.
    if (reader.allocate(4096, kDeepestRead) != simdjson::SUCCESS) return std::nullopt;
    allocated = true;
  }
  return readWith(reader, text);
}

}  // namespace brenk::json
