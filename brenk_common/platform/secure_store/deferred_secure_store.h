#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

#include "brenk_common/platform/cognito/shared_operation.h"
#include "brenk_common/platform/secure_store/secure_store.h"
#include "brenk_common/platform/secure_store/secure_store_factory.h"

namespace brenk {

// A secure store opened when it is first used or asked to open, not when it is made: the
// desktop's credential store is probed then (a D-Bus session and the keyring library may have to
// start), so a window can be shown before. Every read, write and removal waits for the opening.
// The store may go while it opens (a window closed during the probe): the opening then ends into
// a place of its own, not into the store that is gone.
class DeferredSecureStore final : public SecureStore {
 public:
  using Opener = std::function<QCoro::Task<OpenedSecureStore>()>;
  explicit DeferredSecureStore(Opener opener);

  // Opens the store once: a call during the opening waits for the same one, a later call returns
  // at once. A failed opening is tried again by the next call.
  QCoro::Task<> open();
  bool isOpen() const { return static_cast<bool>(opened_->store); }
  // Whether the opened store keeps its entries between runs (false until it is open).
  bool persistent() const { return opened_->persistent; }

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;

 private:
  // The opened store, shared with an opening under way.
  struct Opened {
    std::unique_ptr<SecureStore> store;
    bool persistent = false;
  };
  static QCoro::Task<bool> openInto(Opener opener, std::shared_ptr<Opened> into);

  Opener opener_;
  std::shared_ptr<Opened> opened_ = std::make_shared<Opened>();
  SharedOperation<bool> opening_;
};

}  // namespace brenk
