#pragma once

#include <QString>
#include <initializer_list>
#include <utility>

#include "brenk_common/utils/json.h"

namespace brenk {

// The text properties of an agent log line, in the order given.
inline Json agentLogProperties(std::initializer_list<std::pair<const char*, QString>> entries) {
  Json out = Json::object();
  for (const auto& [key, value] : entries) out[key] = value.toStdString();
  return out;
}

}  // namespace brenk
