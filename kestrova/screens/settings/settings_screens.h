#pragma once

namespace kestrova {

class ScreenRegistry;

// The settings branch's pages: "/settings", "/settings/profile" and a policy below "/settings".
void registerSettingsScreens(ScreenRegistry& registry);

}  // namespace kestrova
