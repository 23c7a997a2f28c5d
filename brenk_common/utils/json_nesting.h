#pragma once

// Plain C++ (no Qt) so the fuzz target builds it alone.
#include <cstddef>
#include <string_view>

namespace brenk::json {

// Arrays and objects nested deeper than this are refused: copying, comparing or writing such a
// value recurses once per level.
inline constexpr std::size_t kMaxNesting = 512;

// Whether the JSON text nests arrays and objects more than `maxDepth` levels deep (brackets in
// strings do not count). Linear and without recursion, so it can run before any parser.
bool nestsDeeperThan(std::string_view text, std::size_t maxDepth);
// Whether the JSON text stops inside a string or with an array or object still open. Linear and
// without recursion, like the check above.
bool endsOpen(std::string_view text);

}  // namespace brenk::json
