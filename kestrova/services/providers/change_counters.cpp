/*
 * Tells views that assessment content has changed by raising integer counters held in the provider
 * container. The damage and measurement notifications only raise their counter, while the line
 * item one first starts a reload of the assessment's line items and then raises its counter
 * without waiting for the result. Since that reload runs on in the background, the container must
 * outlive it.
 */
#include "kestrova/services/providers/change_counters.h"

#include "brenk_common/utils/spawn.h"
#include "kestrova/services/providers/line_items_provider.h"

namespace kestrova {

namespace {
// Keep-alive preserves the count while nobody watches; a counter dropped and built again would
// restart at 0.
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

namespace {
// Starts the refresh of an asynchronous holder without waiting for it; its failure is the
// holder's own error value, so nothing more is done with it here.
template <typename P>
QCoro::Task<> refreshInBackground(brenk::ProviderContainer& container, P provider) {
  // The provider arrives by value because the caller passes a temporary, which is gone while this
  // coroutine may still be suspended.
  QCoro::Task<typename P::ValueType> reload = container.refresh(provider);
  try {
    co_await std::move(reload);
  } catch (...) {
    // Shown by the holder.
  }
}
}  // namespace

void notifyLineItemsChanged(brenk::ProviderContainer& container, const QString& assessmentId) {
  // A QCoro task runs at once up to its first suspension, so the reload is requested before the
  // counter rises.
  brenk::spawn(refreshInBackground(container, assessmentLineItemsProvider(assessmentId)));
  raiseChangeCounter(container, lineItemsVersionProvider);
}

void notifyLineItemsChangedFromWidget(brenk::ProviderContainer& container, const QString& assessmentId) {
  notifyLineItemsChanged(container, assessmentId);
}

void notifyDamageItemsChanged(brenk::ProviderContainer& container) {
  raiseChangeCounter(container, damageItemsVersionProvider);
}

void notifyMeasurementsChanged(brenk::ProviderContainer& container) {
  raiseChangeCounter(container, measurementVersionProvider);
}

}  // namespace kestrova
