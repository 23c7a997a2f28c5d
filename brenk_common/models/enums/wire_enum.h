#pragma once

#include <QString>
#include <array>
#include <optional>
#include <utility>

namespace brenk {

// One value of an enumeration that travels as an upper-case wire word.
template <typename E>
struct WireEntry {
  E value;
  const char* wire;  // the word read and written
  const char* name;  // the value's name in text forms ("Type.name")
};

// Reads a wire word: the text in upper case (not trimmed) is compared with the table's words,
// in order, then with the aliases; none or no match gives `fallback`.
template <typename E, size_t N, size_t A = 0>
E enumFromWire(const std::array<WireEntry<E>, N>& table, const std::optional<QString>& text, E fallback,
               const std::array<std::pair<const char*, E>, A>& aliases = {}) {
  if (!text) return fallback;
  const QString upper = text->toUpper();
  for (const auto& entry : table) {
    if (upper == QLatin1String(entry.wire)) return entry.value;
  }
  for (const auto& [word, value] : aliases) {
    if (upper == QLatin1String(word)) return value;
  }
  return fallback;
}

template <typename E, size_t N>
QString enumToWire(const std::array<WireEntry<E>, N>& table, E value) {
  for (const auto& entry : table) {
    if (entry.value == value) return QLatin1String(entry.wire);
  }
  return QString();
}

// "TypeName.valueName"
template <typename E, size_t N>
QString enumTextForm(const std::array<WireEntry<E>, N>& table, const char* typeName, E value) {
  for (const auto& entry : table) {
    if (entry.value == value) return QLatin1String(typeName) + QLatin1Char('.') + QLatin1String(entry.name);
  }
  return QLatin1String(typeName);
}

}  // namespace brenk
