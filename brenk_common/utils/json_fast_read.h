#pragma once

#include <optional>
#include <string_view>

#include "brenk_common/utils/json.h"

namespace brenk::json {

// Reads well-formed JSON text many times faster than the JSON library's own parser, into the
// value that parser would build from it: the same kinds (a whole number without a sign is
// unsigned, one with a minus signed), the same texts, the keys in their order. Text it cannot
// vouch for gives none, and the caller parses it the library's way, which builds the value or
// names the fault: malformed or cut-off text, an object naming a key twice, a whole number beyond
// 64 bits or a double, a byte order mark, a \u escape of a surrogate, a signed zero, text
// nested more than half as deep as json::parse allows (kMaxNesting), and text over 4 MB.
std::optional<Json> readWellFormed(std::string_view text);

}  // namespace brenk::json
