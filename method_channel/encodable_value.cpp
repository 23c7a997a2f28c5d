/*
 * Compares codec values, looks up text keys in maps and renders values as text. Both visitors pick
 * a branch by the stored type at compile time, and their last branch takes whatever the earlier
 * ones did not name, so a new alternative must be checked against both. Lists and maps recurse,
 * through operator== when comparing and through describeInto when rendering. No state is kept
 * between calls.
 */
#include "method_channel/encodable_value.h"

#include <sstream>

namespace brenk::channel {

bool operator==(const EncodableValue& a, const EncodableValue& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&b](const auto& left) {
        using T = std::decay_t<decltype(left)>;
        // The index check above guarantees that `b` holds the same alternative, so this std::get
        // cannot throw.
        const T& right = std::get<T>(b);
        if constexpr (std::is_same_v<T, EncodableMap>) {
          if (left.size() != right.size()) return false;
          // Entries are compared position by position, so order counts: {a: 1, b: 2} and {b: 2, a:
          // 1} have equal sizes but differ at i = 0.
          for (size_t i = 0; i < left.size(); ++i) {
            if (!(left[i].first == right[i].first) || !(left[i].second == right[i].second)) return false;
          }
          return true;
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          if (left.size() != right.size()) return false;
          for (size_t i = 0; i < left.size(); ++i) {
            if (!(left[i] == right[i])) return false;
          }
          return true;
        } else {
          // Doubles and float arrays follow the floating-point rules here: NaN differs from
          // itself, and 0.0 equals -0.0.
          return left == right;
        }
      },
      a.variant());
}

// Scans from the front and returns the first match, so a later duplicate of the key is hidden.
// Keys that are not text are skipped. The pointer refers into `map` and holds until that map is
// changed or destroyed.
const EncodableValue* findKey(const EncodableMap& map, std::string_view key) {
  for (const auto& [k, v] : map) {
    if (const auto* text = k.getIf<std::string>(); text && *text == key) return &v;
  }
  return nullptr;
}

namespace {

template <typename T>
void describeArray(std::ostringstream& out, const char* name, const std::vector<T>& values) {
  out << name << "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out << ", ";
    if constexpr (std::is_same_v<T, uint8_t>) {
      // Streamed directly, a uint8_t would print as a character: 65 would come out as A.
      out << static_cast<int>(values[i]);
    } else {
      out << values[i];
    }
  }
  out << "]";
}

void describeInto(std::ostringstream& out, const EncodableValue& value) {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out << "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          out << (v ? "true" : "false");
        } else if constexpr (std::is_same_v<T, int32_t>) {
          out << "int32 " << v;
        } else if constexpr (std::is_same_v<T, int64_t>) {
          out << "int64 " << v;
        } else if constexpr (std::is_same_v<T, double>) {
          out << "double " << v;
        } else if constexpr (std::is_same_v<T, std::string>) {
          out << '"' << v << '"';
        } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
          describeArray(out, "bytes", v);
        } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
          describeArray(out, "int32s", v);
        } else if constexpr (std::is_same_v<T, std::vector<int64_t>>) {
          describeArray(out, "int64s", v);
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          describeArray(out, "doubles", v);
        } else if constexpr (std::is_same_v<T, std::vector<float>>) {
          describeArray(out, "floats", v);
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          out << "[";
          for (size_t i = 0; i < v.size(); ++i) {
            if (i) out << ", ";
            describeInto(out, v[i]);
          }
          out << "]";
        } else {
          out << "{";
          for (size_t i = 0; i < v.size(); ++i) {
            if (i) out << ", ";
            describeInto(out, v[i].first);
            out << ": ";
            describeInto(out, v[i].second);
          }
          out << "}";
        }
      },
      value.variant());
}

}  // namespace

std::string describe(const EncodableValue& value) {
  std::ostringstream out;
  describeInto(out, value);
  return out.str();
}

}  // namespace brenk::channel
