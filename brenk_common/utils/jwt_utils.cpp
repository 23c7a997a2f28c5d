/*
 * Decodes the middle section of a token into a JSON object and works out from its expiry claim how
 * long the token lasts. Every failed step of the decoding ends in an empty result, which the
 * expiry check counts as expired.
 */
#include "brenk_common/utils/jwt_utils.h"

#include <QByteArray>
#include <QStringDecoder>

#include "brenk_common/utils/clock.h"

namespace brenk {

QString JwtUtils::addBase64Padding(const QString& section) {
  // A section of 10 characters leaves 2 and gets two "=".
  const int remainder = static_cast<int>(section.size() % 4);
  if (remainder == 0) return section;
  return section + QString(4 - remainder, QLatin1Char('='));
}

std::optional<Json> JwtUtils::parseToken(const std::optional<QString>& token) {
  if (!token || token->isEmpty()) return std::nullopt;
  const QStringList sections = token->split(QLatin1Char('.'));
  if (sections.size() != 3) return std::nullopt;
  const QByteArray padded = addBase64Padding(sections[1]).toLatin1();
  const auto decoded =
      QByteArray::fromBase64Encoding(padded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  // Stateless, so a character cut off at the end counts as an error instead of being held for a
  // further call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(*decoded);
  if (utf8.hasError()) return std::nullopt;
  try {
    Json payload = json::parse(text.toUtf8());
    if (!payload.is_object()) return std::nullopt;
    return payload;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<DateTime> JwtUtils::getExpirationTime(const QString& token) {
  const auto payload = parseToken(token);
  if (!payload) return std::nullopt;
  const auto it = payload->find("exp");
  // Unsigned values pass as integers too, but a claim written as 1700000000.0 is a float and gives
  // none.
  if (it == payload->end() || !it->is_number_integer()) return std::nullopt;
  return DateTime::fromMillisecondsSinceEpoch(it->get<qint64>() * 1000, true);
}

bool JwtUtils::isTokenExpired(const QString& token) {
  const auto expiry = getExpirationTime(token);
  if (!expiry) return true;
  // With an expiry at second 10000, the token counts as expired once the clock is past 9400.
  return Clock::global().now().isAfter(expiry->addSeconds(-kExpiryMargin.count()));
}

std::optional<std::chrono::milliseconds> JwtUtils::getTimeUntilExpiration(const QString& token) {
  const auto expiry = getExpirationTime(token);
  if (!expiry) return std::nullopt;
  // The margin is not subtracted here: with 300 s left this gives 300000 ms while isTokenExpired()
  // is already true. Parts of a millisecond are dropped.
  const qint64 us = expiry->microsecondsSince(Clock::global().now());
  return std::chrono::milliseconds(us > 0 ? us / 1000 : 0);
}

}  // namespace brenk
