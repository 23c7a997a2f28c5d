#pragma once

namespace kestrova {

class ScreenRegistry;

// The tickets page.
void registerTicketsScreens(ScreenRegistry& registry);

}  // namespace kestrova
