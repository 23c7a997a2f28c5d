#pragma once

namespace kestrova {

class ScreenRegistry;

// The records list at "/records" and a record's page at "/records/:recordId".
void registerRecordsScreens(ScreenRegistry& registry);

}  // namespace kestrova
