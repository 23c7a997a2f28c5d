#pragma once

#include <memory>

#include "brenk_common/providers/providers.h"
#include "brenk_common/storage/preferences_store.h"

namespace brenk {

// The store of the run: the file store at its default path unless replaced (tests set a
// MemoryPreferencesStore).
extern const SettableProvider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider;

}  // namespace brenk
