#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace brenk::channel {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
// Keys keep the order in which they were added (and in which they arrive on the wire).
using EncodableMap = std::vector<std::pair<EncodableValue, EncodableValue>>;

using EncodableVariant = std::variant<std::monostate,        // null
                                      bool,                  // true / false
                                      int32_t,               // 32-bit integer
                                      int64_t,               // 64-bit integer
                                      double,                // 64-bit float
                                      std::string,           // UTF-8 text
                                      std::vector<uint8_t>,  // byte array
                                      std::vector<int32_t>,  // 32-bit integer array
                                      std::vector<int64_t>,  // 64-bit integer array
                                      std::vector<double>,   // 64-bit float array
                                      EncodableList,         // list of values
                                      EncodableMap,          // map of values
                                      std::vector<float>>;   // 32-bit float array

// One value that the standard codec can carry. Integer widths and byte array vs list are kept
// apart: an int32 never equals an int64, a byte array never equals a list of integers.
class EncodableValue : public EncodableVariant {
 public:
  using EncodableVariant::EncodableVariant;
  using EncodableVariant::operator=;

  EncodableValue() = default;
  // Text literals are text, not bool.
  EncodableValue(const char* text) : EncodableVariant(std::string(text)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(*this); }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(*this);
  }
  template <typename T>
  const T* getIf() const {
    return std::get_if<T>(this);
  }

  const EncodableVariant& variant() const { return *this; }
};

bool operator==(const EncodableValue& a, const EncodableValue& b);
inline bool operator!=(const EncodableValue& a, const EncodableValue& b) { return !(a == b); }

// The value under the text key `key`, or nullptr.
const EncodableValue* findKey(const EncodableMap& map, std::string_view key);

// A short readable form for diagnostics and test output.
std::string describe(const EncodableValue& value);

}  // namespace brenk::channel
