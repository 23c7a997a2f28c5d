#pragma once

#include "brenk_common/providers/provider_container.h"

namespace brenk {

// Start-up creates the one container of the run with this and it stays until the process ends.
// Calling it again gives the same container.
// `observers` are the container's (start-up gives the failure logger); a later call keeps the first.
ProviderContainer& initializeGlobalProviderContainer(std::vector<std::shared_ptr<ProviderObserver>> observers = {});

// The container stored by initializeGlobalProviderContainer; raises StateError before it.
// Code outside views (records' service operations, upload services) reaches holders here.
ProviderContainer& globalProviderContainer();
bool isGlobalProviderContainerInitialized();

namespace testing_hooks {
// Drops the stored container so a test can check the behaviour before start-up.
void resetGlobalProviderContainer();
}  // namespace testing_hooks

}  // namespace brenk
