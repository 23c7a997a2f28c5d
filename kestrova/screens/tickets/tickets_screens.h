#pragma once

namespace kestrova {

class ScreenRegistry;

// The tickets page and a ticket's own page.
void registerTicketsScreens(ScreenRegistry& registry);

}  // namespace kestrova
