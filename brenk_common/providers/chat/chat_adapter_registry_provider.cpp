/*
 * Builds the shared chat adapter registry once and keeps it alive, so later lookups find earlier
 * registrations.
 */
#include "brenk_common/providers/chat/chat_adapter_registry_provider.h"

namespace brenk {

const Provider<std::shared_ptr<ChatAdapterRegistry>> chatAdapterRegistryProvider(
    QStringLiteral("chatAdapterRegistryProvider"), [](Ref&) { return std::make_shared<ChatAdapterRegistry>(); },
    Lifetime::KeepAlive);

}  // namespace brenk
