#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>

#include "brenk_common/platform/secure_store/secure_store.h"

namespace brenk {

// The secure store of this run: the desktop's credential store when it answers, otherwise (no
// Secret Service, no wallet, no answer within `probeTimeout`) a store in this process only,
// with a warning in the log: the user then signs in again on the next start. Tokens are never
// written to a plain file.
struct OpenedSecureStore {
  std::unique_ptr<SecureStore> store;
  bool persistent = false;  // false: the in-memory fallback
  QString problem;          // why the credential store was not used
};
QCoro::Task<OpenedSecureStore> openSecureStore(QString service,
                                               std::chrono::milliseconds probeTimeout = std::chrono::seconds(5));

// Whether the credential store answers a read (an absent entry counts as an answer); `problem`
// gets the reason when not.
QCoro::Task<bool> probeKeychain(QString service, std::chrono::milliseconds timeout, QString* problem);

}  // namespace brenk
