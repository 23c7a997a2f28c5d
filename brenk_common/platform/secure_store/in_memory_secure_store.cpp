/*
 * Keeps entries in a map that goes with the object; no call waits, a write replaces an earlier
 * value, and removing an absent key does nothing.
 */
#include "brenk_common/platform/secure_store/in_memory_secure_store.h"

namespace brenk {

QCoro::Task<std::optional<QString>> InMemorySecureStore::read(QString key) {
  auto it = entries_.constFind(key);
  if (it == entries_.constEnd()) co_return std::nullopt;
  co_return *it;
}

QCoro::Task<> InMemorySecureStore::write(QString key, QString value) {
  entries_.insert(key, value);
  co_return;
}

QCoro::Task<> InMemorySecureStore::remove(QString key) {
  entries_.remove(key);
  co_return;
}

}  // namespace brenk
