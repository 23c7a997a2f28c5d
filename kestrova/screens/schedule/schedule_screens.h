#pragma once

namespace kestrova {

class ScreenRegistry;

// "/schedule".
void registerScheduleScreens(ScreenRegistry& registry);

}  // namespace kestrova
