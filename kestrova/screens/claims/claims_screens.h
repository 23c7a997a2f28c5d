#pragma once

namespace kestrova {

class ScreenRegistry;

// "ClaimsScreen" and "EventDetailScreen".
void registerClaimsScreens(ScreenRegistry& registry);

}  // namespace kestrova
