/*
 * Reads the claims of a JWT: payload decodes the middle of the three dot-separated parts into a
 * JSON object, and expiry takes the "exp" claim from it. The header and signature parts are not
 * examined.
 */
#include "brenk_common/platform/cognito/cognito_tokens.h"

#include <QByteArray>
#include <QStringList>

#include "brenk_common/error/errors.h"

namespace brenk::jwt {

Json payload(const QString& token) {
  const QStringList parts = token.split(QLatin1Char('.'));
  if (parts.size() != 3) throw FormatError(QStringLiteral("not a JWT"));
  const auto decoded = QByteArray::fromBase64Encoding(
      parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                               QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw FormatError(QStringLiteral("the JWT payload is not base64url"));
  Json value;
  try {
    value = json::parse(decoded.decoded);
  } catch (const FormatError&) {
    throw FormatError(QStringLiteral("the JWT payload is not JSON"));
  }
  if (!value.is_object()) throw FormatError(QStringLiteral("the JWT payload is not an object"));
  return value;
}

// A token without a numeric "exp" gives nullopt, while a malformed one throws FormatError from
// payload. The claim counts seconds, so 1700000000 becomes 1700000000000 ms.
std::optional<DateTime> expiry(const QString& token) {
  const Json claims = payload(token);
  auto it = claims.find("exp");
  if (it == claims.end() || !it->is_number()) return std::nullopt;
  return DateTime::fromMillisecondsSinceEpoch(static_cast<qint64>(it->get<double>() * 1000), true);
}

}  // namespace brenk::jwt
