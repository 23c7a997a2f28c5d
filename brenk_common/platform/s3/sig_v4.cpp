/*
 * Computes AWS Signature Version 4 values with functions that keep no state between calls.
 * signHeaders and presign are the two ways in: each formats the moment, appends its own fields to
 * the caller's request and then calls signature. That builds the canonical request, hashes it into
 * the string to sign and keys the final HMAC with a key derived from secret, date, region and
 * service. Headers and query are sorted on the way, so the order in which distinct names were
 * added does not change the result.
 */
#include "brenk_common/platform/s3/sig_v4.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <QDateTime>
#include <algorithm>

namespace brenk::sigv4 {

namespace {

bool unreserved(unsigned char c) {
  // Explicit ranges keep the test independent of the locale; bytes of multi-byte UTF-8 characters
  // fall outside them and are escaped.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

QByteArray trimmedValue(const QByteArray& value) {
  // Leading and trailing blanks go; runs of blanks inside become one space.
  return value.simplified();
}

QPair<QByteArray, QByteArray> entry(const QByteArray& name, const QByteArray& value) { return {name, value}; }

QDateTime utcOf(const DateTime& at) {
  return QDateTime::fromMSecsSinceEpoch(at.microsecondsSinceEpoch() / 1000, Qt::UTC);
}

}  // namespace

QByteArray uriEncode(const QByteArray& raw, bool keepSlash) {
  static const char* hex = "0123456789ABCDEF";
  QByteArray out;
  // Each byte grows to at most three characters, so the buffer never has to be enlarged.
  out.reserve(raw.size() * 3);
  for (char ch : raw) {
    // The unsigned value keeps the table index between 0 and 15 for bytes above 0x7F. The byte
    // 0xC3 becomes "%C3"; a plain char could be negative here.
    const auto c = static_cast<unsigned char>(ch);
    if (unreserved(c) || (keepSlash && c == '/')) {
      out.append(ch);
    } else {
      out.append('%');
      out.append(hex[c >> 4]);
      out.append(hex[c & 0x0F]);
    }
  }
  return out;
}

QByteArray sha256Hex(const QByteArray& data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()), digest);
  return QByteArray(reinterpret_cast<const char*>(digest), SHA256_DIGEST_LENGTH).toHex();
}

// Gives the 32 raw bytes, not hex, because signingKey feeds each result in as the next key.
QByteArray hmacSha256(const QByteArray& key, const QByteArray& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()), out, &length);
  return QByteArray(reinterpret_cast<const char*>(out), static_cast<int>(length));
}

QByteArray amzDate(const DateTime& at) { return utcOf(at).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1(); }

QByteArray dateStamp(const DateTime& at) { return utcOf(at).toString(QStringLiteral("yyyyMMdd")).toLatin1(); }

namespace {

// Names that differ only in case are folded into one entry, with values joined in order of
// arrival: "X-A" with "1" and "x-a" with "2  3" become "x-a" with "1,2 3".
ByteList canonicalHeaders(const ByteList& headers) {
  ByteList out;
  for (const auto& [name, value] : headers) {
    const QByteArray lower = name.toLower().trimmed();
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == lower; });
    if (it != out.end()) {
      it->second += ',' + trimmedValue(value);
    } else {
      out.append(entry(lower, trimmedValue(value)));
    }
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

}  // namespace

// Takes its names from canonicalHeaders, so the list agrees with the header lines in
// canonicalRequest, duplicates folded.
QByteArray signedHeaderList(const ByteList& headers) {
  QByteArrayList names;
  for (const auto& h : canonicalHeaders(headers)) names.append(h.first);
  return names.join(';');
}

QByteArray canonicalQuery(const ByteList& query) {
  ByteList encoded;
  for (const auto& [name, value] : query) encoded.append(entry(uriEncode(name, false), uriEncode(value, false)));
  // Sorting comes after encoding because the order is that of the encoded text; equal names are
  // ordered by value.
  std::sort(encoded.begin(), encoded.end());
  QByteArrayList parts;
  for (const auto& [name, value] : encoded) parts.append(name + '=' + value);
  return parts.join('&');
}

QByteArray canonicalRequest(const Request& request) {
  QByteArray out;
  out += request.method + '\n';
  // The path must arrive decoded, since it is encoded here: "/b/a b" gives "/b/a%20b", but
  // "/b/a%20b" would turn into "/b/a%2520b".
  out += uriEncode(request.path.isEmpty() ? QByteArray("/") : request.path, true) + '\n';
  out += canonicalQuery(request.query) + '\n';
  for (const auto& [name, value] : canonicalHeaders(request.headers)) out += name + ':' + value + '\n';
  // Each header line already ends in a line feed; this one adds the blank line that closes the
  // header block.
  out += '\n';
  out += signedHeaderList(request.headers) + '\n';
  out += request.payloadHash;
  return out;
}

// For date "20130524", region "eu-west-1" and service "s3" this gives
// "20130524/eu-west-1/s3/aws4_request".
QByteArray credentialScope(const QByteArray& date, const Scope& scope) {
  return date + '/' + scope.region.toUtf8() + '/' + scope.service.toUtf8() + "/aws4_request";
}

QByteArray stringToSign(const QByteArray& amzDateTime, const QByteArray& scope, const QByteArray& canonical) {
  return QByteArray(kAlgorithm) + '\n' + amzDateTime + '\n' + scope + '\n' + sha256Hex(canonical);
}

// Each HMAC is the key of the next, so the order date, region, service is fixed and the result
// fits only that one combination.
QByteArray signingKey(const QString& secretKey, const QByteArray& date, const Scope& scope) {
  const QByteArray kDate = hmacSha256("AWS4" + secretKey.toUtf8(), date);
  const QByteArray kRegion = hmacSha256(kDate, scope.region.toUtf8());
  const QByteArray kService = hmacSha256(kRegion, scope.service.toUtf8());
  return hmacSha256(kService, "aws4_request");
}

QByteArray signature(const Request& request, const Credentials& credentials, const Scope& scope,
                     const QByteArray& amzDateTime) {
  // The day is cut from the timestamp, "20130524" from "20130524T000000Z", so the scope and the
  // signed time cannot fall on different days.
  const QByteArray date = amzDateTime.left(8);
  const QByteArray toSign = stringToSign(amzDateTime, credentialScope(date, scope), canonicalRequest(request));
  return hmacSha256(signingKey(credentials.secretKey, date, scope), toSign).toHex();
}

// payloadHash must be set beforehand. The added headers are part of what is signed, so they are
// appended before signature runs. Use a fresh request each time: a second call would append them
// again and fold the values together.
QByteArray signHeaders(Request& request, const Credentials& credentials, const Scope& scope, const DateTime& at) {
  const QByteArray when = amzDate(at);
  request.headers.append(entry("x-amz-date", when));
  request.headers.append(entry("x-amz-content-sha256", request.payloadHash));
  if (!credentials.sessionToken.isEmpty()) request.headers.append(entry("x-amz-security-token", credentials.sessionToken.toUtf8()));
  const QByteArray sig = signature(request, credentials, scope, when);
  return QByteArray(kAlgorithm) + " Credential=" + credentials.accessKeyId.toUtf8() + '/' +
         credentialScope(when.left(8), scope) + ",SignedHeaders=" + signedHeaderList(request.headers) +
         ",Signature=" + sig;
}

QByteArray presign(Request& request, const Credentials& credentials, const Scope& scope, const DateTime& at,
                   qint64 expiresSeconds) {
  const QByteArray when = amzDate(at);
  // Replaces any hash the caller had set, since the body is not covered by a pre-signed address.
  request.payloadHash = kUnsignedPayload;
  request.query.append(entry("X-Amz-Algorithm", kAlgorithm));
  request.query.append(entry("X-Amz-Credential", credentials.accessKeyId.toUtf8() + '/' + credentialScope(when.left(8), scope)));
  request.query.append(entry("X-Amz-Date", when));
  request.query.append(entry("X-Amz-Expires", QByteArray::number(expiresSeconds)));
  if (!credentials.sessionToken.isEmpty()) request.query.append(entry("X-Amz-Security-Token", credentials.sessionToken.toUtf8()));
  // Every parameter, the session token included, has to be in the query before signing, or the
  // signature would not cover it.
  request.query.append(entry("X-Amz-SignedHeaders", signedHeaderList(request.headers)));
  return signature(request, credentials, scope, when);
}

}  // namespace brenk::sigv4
