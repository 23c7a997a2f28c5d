#include "brenk_common/platform/secure_store/deferred_secure_store.h"

#include "brenk_common/error/errors.h"

namespace brenk {

DeferredSecureStore::DeferredSecureStore(Opener opener) : opener_(std::move(opener)) {}

// Touches nothing of the store that asked: it may be gone when the opener answers.
QCoro::Task<bool> DeferredSecureStore::openInto(Opener opener, std::shared_ptr<Opened> into) {
  OpenedSecureStore opened = co_await opener();
  if (!opened.store) throw StateError(QStringLiteral("No secure store was opened"));
  into->persistent = opened.persistent;
  into->store = std::move(opened.store);
  co_return true;
}

QCoro::Task<> DeferredSecureStore::open() {
  if (opened_->store) co_return;
  // The opening is started before join returns, while this store is there to give it its copies.
  (void)co_await opening_.join([this] { return openInto(opener_, opened_); });
}

// Each use keeps the opened store while it waits, so that it ends on it even if this store goes.
QCoro::Task<std::optional<QString>> DeferredSecureStore::read(QString key) {
  const std::shared_ptr<Opened> opened = opened_;
  co_await open();
  co_return co_await opened->store->read(std::move(key));
}

QCoro::Task<> DeferredSecureStore::write(QString key, QString value) {
  const std::shared_ptr<Opened> opened = opened_;
  co_await open();
  co_await opened->store->write(std::move(key), std::move(value));
}

QCoro::Task<> DeferredSecureStore::remove(QString key) {
  const std::shared_ptr<Opened> opened = opened_;
  co_await open();
  co_await opened->store->remove(std::move(key));
}

}  // namespace brenk
