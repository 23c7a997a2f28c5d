#include "brenk_common/platform/secure_store/deferred_secure_store.h"

#include "brenk_common/error/errors.h"

namespace brenk {

DeferredSecureStore::DeferredSecureStore(Opener opener) : opener_(std::move(opener)) {}

QCoro::Task<bool> DeferredSecureStore::openNow() {
  OpenedSecureStore opened = co_await opener_();
  if (!opened.store) throw StateError(QStringLiteral("No secure store was opened"));
  persistent_ = opened.persistent;
  store_ = std::move(opened.store);
  co_return true;
}

QCoro::Task<> DeferredSecureStore::open() {
  if (store_) co_return;
  (void)co_await opening_.join([this] { return openNow(); });
}

QCoro::Task<std::optional<QString>> DeferredSecureStore::read(QString key) {
  co_await open();
  co_return co_await store_->read(std::move(key));
}

QCoro::Task<> DeferredSecureStore::write(QString key, QString value) {
  co_await open();
  co_await store_->write(std::move(key), std::move(value));
}

QCoro::Task<> DeferredSecureStore::remove(QString key) {
  co_await open();
  co_await store_->remove(std::move(key));
}

}  // namespace brenk
