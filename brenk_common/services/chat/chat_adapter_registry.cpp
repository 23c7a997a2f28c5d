/*
 * Keeps one shared adapter per session key; looking up an unknown key gives null, and a caller's
 * pointer stays valid after the entry is removed.
 */
#include "brenk_common/services/chat/chat_adapter_registry.h"

namespace brenk {

void ChatAdapterRegistry::registerAdapter(const QString& sessionKey, std::shared_ptr<ChatDomainAdapter> adapter) {
  adapters_.insert(sessionKey, std::move(adapter));
}

void ChatAdapterRegistry::unregisterAdapter(const QString& sessionKey) { adapters_.remove(sessionKey); }

std::shared_ptr<ChatDomainAdapter> ChatAdapterRegistry::lookup(const QString& sessionKey) const {
  return adapters_.value(sessionKey);
}

}  // namespace brenk
