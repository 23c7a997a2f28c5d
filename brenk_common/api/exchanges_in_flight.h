#pragma once

#include <atomic>

namespace brenk {

namespace detail {
inline std::atomic<int>& restExchangeCounter() {
  static std::atomic<int> counter{0};
  return counter;
}
}  // namespace detail

// The REST exchanges of the process that are under way, retries included (event streams do not
// count). Whoever needs to know that every answer has come (the screen tour) reads the number.
inline int restExchangesInFlight() { return detail::restExchangeCounter().load(); }

// Counts one exchange for as long as it lives.
class RestExchangeInFlight {
 public:
  RestExchangeInFlight() { ++detail::restExchangeCounter(); }
  ~RestExchangeInFlight() { --detail::restExchangeCounter(); }
  RestExchangeInFlight(const RestExchangeInFlight&) = delete;
  RestExchangeInFlight& operator=(const RestExchangeInFlight&) = delete;
};

}  // namespace brenk
