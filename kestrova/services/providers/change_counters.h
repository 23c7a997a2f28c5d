#pragma once

#include "brenk_common/providers/providers.h"

namespace kestrova {

// Change counters: one per kind of assessment content, raised by 1 after every change made
// outside the holder that shows it (the assistant's tools, dialogs, applied quotes). Views
// watch them and reload; the value itself means nothing. They live for the whole run.
extern const brenk::SettableProvider<int> lineItemsVersionProvider;
extern const brenk::SettableProvider<int> damageItemsVersionProvider;
extern const brenk::SettableProvider<int> measurementVersionProvider;
extern const brenk::SettableProvider<int> filesVersionProvider;
extern const brenk::SettableProvider<int> reportsVersionProvider;

// Reads the counter's value n and sets it to n + 1.
void raiseChangeCounter(brenk::ProviderContainer& container, const brenk::SettableProvider<int>& counter);

// The one call a changer makes after changing an assessment's content: it brings that content's
// own holder up to date where there is one (a reload started, not awaited) and raises the
// counter at once. Views may see the old content for a moment, then the new.

// Reloads the assessment's line items (creating the member when nobody shows it), then raises
// lineItemsVersionProvider.
void notifyLineItemsChanged(brenk::ProviderContainer& container, const QString& assessmentId);
// The same, for views.
void notifyLineItemsChangedFromWidget(brenk::ProviderContainer& container, const QString& assessmentId);
void notifyDamageItemsChanged(brenk::ProviderContainer& container);
void notifyMeasurementsChanged(brenk::ProviderContainer& container);

}  // namespace kestrova
