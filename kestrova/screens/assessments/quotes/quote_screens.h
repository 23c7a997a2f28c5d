#pragma once

namespace kestrova {

class ScreenRegistry;

// The quote request and customer quote detail screens.
void registerQuoteScreens(ScreenRegistry& registry);

}  // namespace kestrova
