#pragma once

#include "brenk_common/platform/secure_store/secure_store.h"

namespace brenk {

// The secure store on the desktop's credential store (Secret Service, KWallet, ...) through
// QtKeychain. Entries live under one service name.
class KeychainSecureStore final : public SecureStore {
 public:
  explicit KeychainSecureStore(QString service);
  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;

 private:
  QString service_;
};

}  // namespace brenk
