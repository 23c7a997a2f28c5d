#pragma once

#include <QMap>

#include "brenk_common/platform/secure_store/secure_store.h"

namespace brenk {

// A secure store that keeps its entries in this process only (tests, and runs without a
// credential store).
class InMemorySecureStore final : public SecureStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;

  const QMap<QString, QString>& entries() const { return entries_; }

 private:
  QMap<QString, QString> entries_;
};

}  // namespace brenk
