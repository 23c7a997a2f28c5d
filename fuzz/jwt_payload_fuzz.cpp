// Fuzz target of the token payload reader: any text gives a payload object or none, an expiry or
// none, and never a negative time left; nothing throws.
#include <cstdint>
#include <cstdlib>

#include "brenk_common/utils/jwt_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString token = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto payload = brenk::JwtUtils::parseToken(token);
  if (payload && !payload->is_object()) std::abort();
  const auto expiry = brenk::JwtUtils::getExpirationTime(token);
  const auto left = brenk::JwtUtils::getTimeUntilExpiration(token);
  if (left && left->count() < 0) std::abort();
  if (expiry.has_value() != left.has_value()) std::abort();
  if (!expiry && !brenk::JwtUtils::isTokenExpired(token)) std::abort();  // no readable expiry counts as expired
  return 0;
}
