#pragma once

#include <QString>
#include <chrono>
#include <optional>

#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// Reads the payload of a JSON Web Token without checking its signature: the program only needs
// the expiry and the group claim. Nothing here throws for a malformed token.
class JwtUtils {
 public:
  // A token is replaced this long before it expires.
  static constexpr std::chrono::seconds kExpiryMargin{600};

  // The payload object, or none when the token is absent, malformed or its payload no object.
  static std::optional<Json> parseToken(const std::optional<QString>& token);
  // The UTC time of the integer "exp" claim, or none.
  static std::optional<DateTime> getExpirationTime(const QString& token);
  // True without a readable expiry or when fewer than 600 s remain (by Clock::global()).
  static bool isTokenExpired(const QString& token);
  // Time left until "exp", zero when past, none without a readable expiry.
  static std::optional<std::chrono::milliseconds> getTimeUntilExpiration(const QString& token);
  // "=" characters that complete a base64 text to a multiple of four.
  static QString addBase64Padding(const QString& section);
};

}  // namespace brenk
