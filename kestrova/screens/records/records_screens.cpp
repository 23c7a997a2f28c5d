/*
 * Ties the two record pages to their screen keys: the registry keeps a factory for each, which
 * builds a new screen from the route match and context.
 */
#include "kestrova/screens/records/records_screens.h"

#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/records/record_detail_screen.h"
#include "kestrova/screens/records/records_screen.h"
#include "kestrova/screens/screen_registry.h"

namespace kestrova {

void registerRecordsScreens(ScreenRegistry& registry) {
  registry.add(screens::kRecordsScreen, [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
    return new RecordsScreen(context.container, shellRouting(context.router));
  });
  // The record page shows only a record handed over by the navigation.
  registry.add(screens::kRecordDetailScreen, [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
    std::optional<RecordItem> record;
    // Without a RecordItem in the match, record stays empty and the page still opens with its
    // path.
    if (const auto* item = match.extraAs<RecordItem>()) record = *item;
    return new RecordDetailScreen(context.container, match.path, record);
  });
}

}  // namespace kestrova
