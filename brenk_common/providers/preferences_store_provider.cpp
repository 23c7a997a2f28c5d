/*
 * Supplies the preferences store as a settable, kept-alive holder; the file-backed store is
 * created only when the holder's default computation runs.
 */
#include "brenk_common/providers/preferences_store_provider.h"

namespace brenk {

const SettableProvider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider(
    QStringLiteral("preferencesStoreProvider"),
    [](Ref&) -> std::shared_ptr<PreferencesStore> {
      return std::make_shared<SettingsPreferencesStore>(SettingsPreferencesStore::defaultFilePath());
    },
    Lifetime::KeepAlive);

}  // namespace brenk
