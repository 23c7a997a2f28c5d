#pragma once

#include <exception>

namespace brenk {

class ProviderElementBase;

// Told by its container when one of the holders fails: a computation that raised, or an
// asynchronous holder whose value became an error.
class ProviderObserver {
 public:
  virtual ~ProviderObserver() = default;
  virtual void providerDidFail(const ProviderElementBase& holder, std::exception_ptr error) = 0;
};

}  // namespace brenk
