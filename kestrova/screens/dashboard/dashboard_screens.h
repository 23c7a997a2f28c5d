#pragma once

namespace kestrova {

class ScreenRegistry;

// The home page ("/dashboard").
void registerDashboardScreens(ScreenRegistry& registry);

}  // namespace kestrova
