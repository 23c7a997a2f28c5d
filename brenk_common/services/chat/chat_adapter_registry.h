#pragma once

#include <QHash>
#include <QString>
#include <memory>

#include "brenk_common/services/chat/chat_domain_adapter.h"

namespace brenk {

// Session key → the adapter registered last under it. One per run (chatAdapterRegistryProvider).
class ChatAdapterRegistry {
 public:
  // Replaces any adapter stored under the key.
  void registerAdapter(const QString& sessionKey, std::shared_ptr<ChatDomainAdapter> adapter);
  // Nothing happens when the key has none.
  void unregisterAdapter(const QString& sessionKey);
  std::shared_ptr<ChatDomainAdapter> lookup(const QString& sessionKey) const;

 private:
  QHash<QString, std::shared_ptr<ChatDomainAdapter>> adapters_;
};

}  // namespace brenk
