/*
 * Keeps one program-wide list of clearing functions and runs them in the order added.
 */
#include "brenk_common/providers/user_data_caches.h"

#include <vector>

namespace brenk {

namespace {

std::vector<std::function<void()>>& userDataCacheClears() {
  static std::vector<std::function<void()>> clears;
  return clears;
}

}  // namespace

void addUserDataCache(std::function<void()> clear) {
  // Empty functions are dropped, since calling one would throw std::bad_function_call.
  if (clear) userDataCacheClears().push_back(std::move(clear));
}

void clearUserDataCaches() {
  // A clear must not add another cache, as growing the vector would invalidate this loop.
  for (const auto& clear : userDataCacheClears()) clear();
}

}  // namespace brenk
