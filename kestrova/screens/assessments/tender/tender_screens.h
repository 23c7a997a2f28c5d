#pragma once

namespace kestrova {

class ScreenRegistry;

// The document workspace of "/assessments/tender/:id" (and of "/assessments/:id" for a
// document assessment).
void registerTenderScreens(ScreenRegistry& registry);

}  // namespace kestrova
