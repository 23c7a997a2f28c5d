#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace brenk {

// Small secrets (tokens) kept by the platform's credential store. Never a plain file.
class SecureStore {
 public:
  virtual ~SecureStore() = default;
  // The value of `key`, or none when there is no such entry. Raises StateError when the store
  // cannot be used.
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<> write(QString key, QString value) = 0;
  // Removing an absent entry is not a failure.
  virtual QCoro::Task<> remove(QString key) = 0;
};

}  // namespace brenk
