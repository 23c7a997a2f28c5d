#pragma once

namespace kestrova {

class ScreenRegistry;

// The files library's pages ("/files").
void registerFilesScreens(ScreenRegistry& registry);

}  // namespace kestrova
