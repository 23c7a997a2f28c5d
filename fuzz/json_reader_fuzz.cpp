// Fuzz target of the JSON reading path: the nesting guard runs first, as in the program's parse
// helper; whatever it lets through must parse or fail with the reader's own errors, and a value
// that parses must be written and read back unchanged (writing recurses once per level).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "brenk_common/utils/json_nesting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (brenk::json::nestsDeeperThan(text, brenk::json::kMaxNesting)) return 0;
  nlohmann::ordered_json value;
  try {
    value = nlohmann::ordered_json::parse(text.begin(), text.end());
  } catch (const nlohmann::ordered_json::parse_error&) {
    return 0;
  } catch (const nlohmann::ordered_json::out_of_range&) {
    return 0;
  }
  const std::string written = value.dump();
  if (brenk::json::nestsDeeperThan(written, brenk::json::kMaxNesting)) std::abort();
  const nlohmann::ordered_json again = nlohmann::ordered_json::parse(written);
  // NaN cannot come from JSON text, so a round trip compares equal.
  if (again != value) std::abort();
  return 0;
}
