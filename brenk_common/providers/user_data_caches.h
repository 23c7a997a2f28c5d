#pragma once

#include <functional>

namespace brenk {

// The stores of what a signed-in user saw that live for the whole run outside the holders
// (records and pictures kept by id for the next view that asks). Each store adds how it is
// emptied when it is first made; ProviderContainer::resetUserScopedHolders empties them all
// together with the holders of the user, so nothing one user saw reaches the next.
void addUserDataCache(std::function<void()> clear);
void clearUserDataCaches();

}  // namespace brenk
