#pragma once

namespace kestrova {

class ScreenRegistry;

// "/analytics".
void registerAnalyticsScreens(ScreenRegistry& registry);

}  // namespace kestrova
