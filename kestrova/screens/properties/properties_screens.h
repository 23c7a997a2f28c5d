#pragma once

namespace kestrova {

class ScreenRegistry;

// The properties page ("/properties", and a property's path opened without its record).
void registerPropertiesScreens(ScreenRegistry& registry);

}  // namespace kestrova
