#include "kestrova/services/providers/change_counters.h"

namespace kestrova {

namespace {
brenk::SettableProvider<int> counter(const char* name) {
  return brenk::SettableProvider<int>(QString::fromLatin1(name), [](brenk::Ref&) { return 0; },
                                      brenk::Lifetime::KeepAlive);
}
}  // namespace

const brenk::SettableProvider<int> lineItemsVersionProvider = counter("lineItemsVersionProvider");
const brenk::SettableProvider<int> damageItemsVersionProvider = counter("damageItemsVersionProvider");
const brenk::SettableProvider<int> measurementVersionProvider = counter("measurementVersionProvider");
const brenk::SettableProvider<int> filesVersionProvider = counter("filesVersionProvider");
const brenk::SettableProvider<int> reportsVersionProvider = counter("reportsVersionProvider");

void raiseChangeCounter(brenk::ProviderContainer& container, const brenk::SettableProvider<int>& counter) {
  container.set(counter, container.read(counter) + 1);
}

void notifyDamageItemsChanged(brenk::ProviderContainer& container) {
  raiseChangeCounter(container, damageItemsVersionProvider);
}

void notifyMeasurementsChanged(brenk::ProviderContainer& container) {
  raiseChangeCounter(container, measurementVersionProvider);
}

}  // namespace kestrova
