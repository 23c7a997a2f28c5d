#pragma once

#include <memory>

#include "brenk_common/providers/providers.h"
#include "brenk_common/services/chat/chat_adapter_registry.h"

namespace brenk {

// The run's one adapter registry, made on first use and never dropped.
extern const Provider<std::shared_ptr<ChatAdapterRegistry>> chatAdapterRegistryProvider;

}  // namespace brenk
