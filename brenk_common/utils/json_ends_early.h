#pragma once

// Plain C++ (no Qt), beside the reader's nesting check.
#include <string_view>

namespace brenk::json {

// Whether JSON text stops in the middle of a value: the parser ran out of input before the text
// was complete. Text that is wrong before its end is whole, just malformed. Nothing is built, and
// the reader's nesting limit (json_nesting.h) holds: past it, the text counts as stopping early when
// it ends inside a string or with an array or object still open.
bool endsEarly(std::string_view text);

}  // namespace brenk::json
