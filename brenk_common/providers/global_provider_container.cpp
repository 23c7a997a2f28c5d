/*
 * Keeps one heap-allocated container behind a function-local static pointer, which start-up fills
 * and other code then borrows by reference.
 */
#include "brenk_common/providers/global_provider_container.h"

namespace brenk {

namespace {
ProviderContainer*& slot() {
  static ProviderContainer* container = nullptr;
  return container;
}
}  // namespace

ProviderContainer& initializeGlobalProviderContainer(std::vector<std::shared_ptr<ProviderObserver>> observers) {
  // On a repeated call the new observers are dropped unused.
  if (!slot()) slot() = new ProviderContainer(nullptr, std::move(observers));
  return *slot();
}

ProviderContainer& globalProviderContainer() {
  if (!slot()) {
    throw StateError(QStringLiteral(
        "Global provider container not initialized. Call initializeGlobalProviderContainer() first."));
  }
  return *slot();
}

bool isGlobalProviderContainerInitialized() { return slot() != nullptr; }

namespace testing_hooks {
void resetGlobalProviderContainer() {
  // Deleting a null slot does nothing, so this may run before initialization. References handed
  // out earlier dangle afterwards.
  delete slot();
  slot() = nullptr;
}
}  // namespace testing_hooks

}  // namespace brenk
