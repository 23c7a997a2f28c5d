#pragma once

#include <QString>
#include <optional>

#include "brenk_common/utils/json.h"

namespace brenk::integrations {

// Pick-list entries of some providers come with PascalCase keys or their camelCase twins. The
// first key must hold a text when present (another kind raises TypeError even when the second
// holds one); when it is absent or null the second key is read.
inline std::optional<QString> twinText(const Json& json, std::string_view first, std::string_view second) {
  if (auto value = json::optionalString(json, first)) return value;
  return json::optionalString(json, second);
}
inline QString requiredTwinText(const Json& json, std::string_view first, std::string_view second) {
  if (auto value = json::optionalString(json, first)) return *value;
  return json::requireString(json, second);
}

}  // namespace brenk::integrations
