/*
 * Drives counters kept in a provider container: a notify call raises its own counter by one from
 * 0, and a listener is handed the new value.
 */
#include <gtest/gtest.h>

#include "kestrova/services/providers/change_counters.h"
#include "tests/support/run_sync.h"

using namespace kestrova;

TEST(ChangeCounters, StartAtZeroAndRiseByOnePerNotification) {
  brenk::ProviderContainer container;
  EXPECT_EQ(container.read(damageItemsVersionProvider), 0);
  notifyDamageItemsChanged(container);
  notifyDamageItemsChanged(container);
  EXPECT_EQ(container.read(damageItemsVersionProvider), 2);
  notifyMeasurementsChanged(container);
  EXPECT_EQ(container.read(measurementVersionProvider), 1);
  EXPECT_EQ(container.read(lineItemsVersionProvider), 0);
}

TEST(ChangeCounters, WatchersHearEachRiseAndTheValueOutlivesThem) {
  brenk::ProviderContainer container;
  QObject context;
  QList<int> seen;
  {
    // The subscription ends with this block, so the read at the end shows that the count does not
    // depend on a watcher.
    auto sub = container.listen(measurementVersionProvider, &context, [&](int v) { seen << v; });
    notifyMeasurementsChanged(container);
    notifyMeasurementsChanged(container);
  }
  testsupport::nextTurn();
  // Two rises in a row must arrive as two values, not merged into the last one.
  EXPECT_EQ(seen, (QList<int>{1, 2}));
  EXPECT_EQ(container.read(measurementVersionProvider), 2);  // kept for the whole run
}
