#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace standin {

// Arrays and objects nested deeper than this are refused: copying, comparing or writing such a
// value recurses once per level, so a deep request body could exhaust the stack.
inline constexpr int kMaxJsonNesting = 512;

// Reads JSON text that came from a caller or from disk (request bodies, token claims, stored
// rows). Malformed text, and text nested deeper than kMaxJsonNesting, raise
// nlohmann::ordered_json::parse_error.
nlohmann::ordered_json parseJson(std::string_view text);
// As parseJson, but malformed or too deep text gives a discarded value instead of raising.
nlohmann::ordered_json parseJsonOrDiscarded(std::string_view text);

}  // namespace standin
