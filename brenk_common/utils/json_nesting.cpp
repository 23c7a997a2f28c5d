#include "brenk_common/utils/json_nesting.h"

namespace brenk::json {

namespace {

struct NestingScan {
  bool deeper = false;  // went past the depth asked about (the scan stopped there)
  bool open = false;    // ended inside a string or an array or object
};

NestingScan scanNesting(std::string_view text, std::size_t maxDepth) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > maxDepth) return {true, true};
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return {false, inString || depth > 0};
}

}  // namespace

bool nestsDeeperThan(std::string_view text, std::size_t maxDepth) { return scanNesting(text, maxDepth).deeper; }

bool endsOpen(std::string_view text) { return scanNesting(text, static_cast<std::size_t>(-1)).open; }

}  // namespace brenk::json
