#pragma once

namespace kestrova {

class ScreenRegistry;

// The properties page ("/properties", and a property's path opened without its record) and a
// property's own page (its path opened with the record).
void registerPropertiesScreens(ScreenRegistry& registry);

}  // namespace kestrova
