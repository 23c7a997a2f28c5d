#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "brenk_common/utils/date_time.h"

namespace brenk {

// AWS Signature Version 4 (HMAC-SHA256) on OpenSSL: canonical request, string to sign,
// signing key and the signed forms of a request (Authorization header or pre-signed query).
namespace sigv4 {

using ByteList = QList<QPair<QByteArray, QByteArray>>;

// Payload hash of a pre-signed request or a request whose body is not signed.
inline constexpr const char* kUnsignedPayload = "UNSIGNED-PAYLOAD";
inline constexpr const char* kAlgorithm = "AWS4-HMAC-SHA256";

struct Credentials {
  QString accessKeyId;
  QString secretKey;
  QString sessionToken;  // empty for long-lived keys
};

// A request as it is signed. `path` and the query names and values are decoded (raw) text;
// headers are given with their names in any case.
struct Request {
  QByteArray method;
  QByteArray path = "/";
  ByteList query;
  ByteList headers;
  QByteArray payloadHash;  // lower-case hex SHA-256 of the body, or kUnsignedPayload
};

struct Scope {
  QString region;
  QString service;
};

// RFC 3986 encoding as signing requires: every byte but A-Z a-z 0-9 - . _ ~ becomes %XX
// (upper-case hex); "/" stays when `keepSlash`.
QByteArray uriEncode(const QByteArray& raw, bool keepSlash);
QByteArray sha256Hex(const QByteArray& data);
QByteArray hmacSha256(const QByteArray& key, const QByteArray& data);

// "20130524T000000Z" and "20130524" of a moment, in UTC.
QByteArray amzDate(const DateTime& at);
QByteArray dateStamp(const DateTime& at);

// The header names signed, lower case, sorted and joined by ";".
QByteArray signedHeaderList(const ByteList& headers);
// Method, encoded path, sorted encoded query, canonical headers, signed header names and
// payload hash, joined by line feeds.
QByteArray canonicalRequest(const Request& request);
QByteArray credentialScope(const QByteArray& date, const Scope& scope);
QByteArray stringToSign(const QByteArray& amzDateTime, const QByteArray& scope, const QByteArray& canonicalRequest);
QByteArray signingKey(const QString& secretKey, const QByteArray& date, const Scope& scope);
// Lower-case hex signature of a canonical request.
QByteArray signature(const Request& request, const Credentials& credentials, const Scope& scope,
                     const QByteArray& amzDateTime);

// Adds "x-amz-date", "x-amz-content-sha256" and (with a session token) "x-amz-security-token"
// to the request's headers and gives the Authorization header's value.
QByteArray signHeaders(Request& request, const Credentials& credentials, const Scope& scope, const DateTime& at);

// Adds the X-Amz-* query parameters of a pre-signed request valid for `expiresSeconds` from
// `at` (signed headers: host only) and gives the signature, which the caller appends as
// "X-Amz-Signature". `request.headers` must hold "host".
QByteArray presign(Request& request, const Credentials& credentials, const Scope& scope, const DateTime& at,
                   qint64 expiresSeconds);

// The query text of a parameter list in canonical form (sorted, encoded).
QByteArray canonicalQuery(const ByteList& query);

}  // namespace sigv4

}  // namespace brenk
