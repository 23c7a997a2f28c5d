#pragma once

#include <QString>
#include <optional>

#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// The user-pool tokens of one sign-in. The refresh token is absent from a refresh's answer;
// the session keeps the one it had.
struct CognitoTokens {
  QString accessToken;
  QString idToken;
  QString refreshToken;

  bool operator==(const CognitoTokens&) const = default;
};

// Reading (not checking) a JWT: the service signed it, the program only needs its claims.
namespace jwt {
// The payload object. Raises FormatError when the text is not a JWT with a JSON object payload.
Json payload(const QString& token);
// The "exp" claim as a UTC date-time; none when absent or not a number.
std::optional<DateTime> expiry(const QString& token);
}  // namespace jwt

}  // namespace brenk
