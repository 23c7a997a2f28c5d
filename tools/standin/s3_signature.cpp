/*
 * Checks AWS Signature Version 4 on storage requests by computing the signature again from the
 * request and the caller's secret. verify gathers the signing fields from the query or the
 * Authorization header into a SignedRequest, checks scope, times and signed names, then runs
 * canonicalRequest and sign and compares the result with the signature sent. Path and query are
 * decoded first and encoded again in one fixed form, so a client's own choice of escapes does not
 * change the outcome. Nothing is kept between calls: the secret lookup, the region and the clock
 * are passed in.
 */
#include "tools/standin/s3_signature.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <sstream>

#include "tools/standin/srp_verifier.h"

namespace standin::s3sig {

namespace {

std::string lowerS3Signature(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A blank is written only when a later character follows it, so runs shrink to one space and those
// at either end vanish: "  a \t b " gives "a b".
std::string collapseBlanks(const std::string& value) {
  std::string out;
  bool blank = false;
  for (char c : value) {
    if (c == ' ' || c == '\t') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// Empty parts in the middle are kept, but none follows a closing separator, and empty text gives
// no parts: "a//b" gives three, "a/" gives one.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) out.push_back(part);
  return out;
}

std::string trimS3Signature(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

constexpr int64_t kSkewSeconds = 15 * 60;

Verdict refuse(int status, const std::string& code, const std::string& message) { return {status, code, message}; }

}  // namespace

// Hex digits must be capitals and a space must become %20, as the signature is taken over this
// exact text. keepSlash is for paths; in query names and values "/" turns into %2F.
std::string uriEncode(const std::string& raw, bool keepSlash) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : raw) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || (keepSlash && c == '/')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// An escape that is cut short or not hexadecimal stays as it stands ("%4", "%zz"), and "+" stays a
// plus rather than becoming a space.
std::string uriDecode(const std::string& encoded) {
  std::string out;
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%' && i + 2 < encoded.size() &&
        std::isxdigit(static_cast<unsigned char>(encoded[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(encoded[i + 2]))) {
      out += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += encoded[i];
    }
  }
  return out;
}

// Pieces are cut at "&" and the first "=" before decoding, so an escaped %26 or %3D stays inside
// its value. A name without "=" gets an empty value, which canonicalRequest writes as "name=".
Pairs parseQuery(const std::string& raw) {
  Pairs out;
  if (raw.empty()) return out;
  for (const auto& piece : split(raw, '&')) {
    if (piece.empty()) continue;
    const auto eq = piece.find('=');
    if (eq == std::string::npos) {
      out.emplace_back(uriDecode(piece), "");
    } else {
      out.emplace_back(uriDecode(piece.substr(0, eq)), uriDecode(piece.substr(eq + 1)));
    }
  }
  return out;
}

std::string canonicalRequest(const SignedRequest& r) {
  Pairs query;
  for (const auto& [k, v] : r.query) query.emplace_back(uriEncode(k, false), uriEncode(v, false));
  // Sorted after encoding, because the signed order is that of the encoded text; equal names are
  // ordered by value.
  std::sort(query.begin(), query.end());
  std::string q;
  for (const auto& [k, v] : query) q += (q.empty() ? "" : "&") + k + "=" + v;
  Pairs headers = r.headers;
  std::sort(headers.begin(), headers.end());
  std::string canonicalHeaders, names;
  for (const auto& [k, v] : headers) {
    canonicalHeaders += k + ":" + collapseBlanks(v) + "\n";
    names += (names.empty() ? "" : ";") + k;
  }
  // Each header line already ends in a newline, so the extra one here makes the blank line that
  // the format wants before the list of names.
  return r.method + "\n" + uriEncode(r.path.empty() ? "/" : r.path, true) + "\n" + q + "\n" + canonicalHeaders +
         "\n" + names + "\n" + r.payloadHash;
}

// The signing key is a chain: each HMAC's raw bytes are the key of the next, over date, region,
// service and the closing word. Turning a link into hex or changing the order gives another key.
// Only the final signature is written as hex.
std::string sign(const std::string& canonical, const std::string& secret, const std::string& amzDate,
                 const std::string& region, const std::string& service) {
  const std::string date = amzDate.substr(0, 8);
  const std::string scope = date + "/" + region + "/" + service + "/aws4_request";
  const std::string toSign = "AWS4-HMAC-SHA256\n" + amzDate + "\n" + scope + "\n" + toHex(sha256(canonical));
  std::string key = hmacSha256("AWS4" + secret, date);
  key = hmacSha256(key, region);
  key = hmacSha256(key, service);
  key = hmacSha256(key, "aws4_request");
  return toHex(hmacSha256(key, toSign));
}

// Fields are read at fixed positions and taken as UTC by timegm, whatever the machine's time zone.
// "20130524T000000Z" gives year 113, month 4, day 24, which is 1369353600.
std::optional<int64_t> parseAmzDate(const std::string& text) {
  if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z') return std::nullopt;
  std::tm tm{};
  try {
    tm.tm_year = std::stoi(text.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(text.substr(4, 2)) - 1;
    tm.tm_mday = std::stoi(text.substr(6, 2));
    tm.tm_hour = std::stoi(text.substr(9, 2));
    tm.tm_min = std::stoi(text.substr(11, 2));
    tm.tm_sec = std::stoi(text.substr(13, 2));
  } catch (...) {
    return std::nullopt;
  }
  return static_cast<int64_t>(timegm(&tm));
}

// The first check that fails decides the answer, and the secret is looked up only after the scope,
// the times and the signed names have passed.
Verdict verify(const Incoming& in, const std::function<std::optional<std::string>(const std::string&)>& secretFor,
               const std::string& region, int64_t now) {
  const auto q = in.rawTarget.find('?');
  SignedRequest r;
  r.method = in.method;
  r.path = uriDecode(in.rawTarget.substr(0, q));
  const Pairs allQuery = q == std::string::npos ? Pairs{} : parseQuery(in.rawTarget.substr(q + 1));
  auto queryValue = [&](const std::string& name) -> std::optional<std::string> {
    for (const auto& [k, v] : allQuery) {
      if (k == name) return v;
    }
    return std::nullopt;
  };

  std::string credential, signedHeaders, signature, amzDate;
  std::optional<int64_t> expires;
  // The presence of this parameter alone selects the pre-signed form; the Authorization header is
  // then not read.
  const bool presigned = queryValue("X-Amz-Signature").has_value();
  if (presigned) {
    if (queryValue("X-Amz-Algorithm").value_or("") != "AWS4-HMAC-SHA256") {
      return refuse(400, "AuthorizationQueryParametersError", "X-Amz-Algorithm must be AWS4-HMAC-SHA256");
    }
    credential = queryValue("X-Amz-Credential").value_or("");
    signedHeaders = queryValue("X-Amz-SignedHeaders").value_or("");
    signature = *queryValue("X-Amz-Signature");
    amzDate = queryValue("X-Amz-Date").value_or("");
    try {
      // A missing parameter becomes empty text, on which stoll throws, so it gets the same answer
      // as one that is not a number.
      expires = std::stoll(queryValue("X-Amz-Expires").value_or(""));
    } catch (...) {
      return refuse(400, "AuthorizationQueryParametersError", "X-Amz-Expires must be a number");
    }
    if (*expires < 1 || *expires > 604800) {
      return refuse(400, "AuthorizationQueryParametersError", "X-Amz-Expires must be between 1 and 604800");
    }
    for (const auto& [k, v] : allQuery) {
      // A signature cannot cover itself; the other X-Amz parameters stay in the canonical query
      // and are covered by it.
      if (k != "X-Amz-Signature") r.query.emplace_back(k, v);
    }
    // A link is signed before its body is known, so this fixed word takes the place of the hash
    // and the body is not compared.
    r.payloadHash = "UNSIGNED-PAYLOAD";
  } else {
    const std::string auth = in.header("Authorization");
    const std::string prefix = "AWS4-HMAC-SHA256 ";
    if (auth.rfind(prefix, 0) != 0) return refuse(403, "AccessDenied", "a signed request is required");
    for (const auto& part : split(auth.substr(prefix.size()), ',')) {
      const std::string item = trimS3Signature(part);
      const auto eq = item.find('=');
      if (eq == std::string::npos) continue;
      const std::string name = item.substr(0, eq), value = item.substr(eq + 1);
      if (name == "Credential") credential = value;
      if (name == "SignedHeaders") signedHeaders = value;
      if (name == "Signature") signature = value;
    }
    amzDate = in.header("x-amz-date");
    r.query = allQuery;
    r.payloadHash = in.header("x-amz-content-sha256");
    if (r.payloadHash.empty()) return refuse(400, "InvalidRequest", "x-amz-content-sha256 is required");
    // The hash is part of the canonical request, so matching it to the body here is what ties the
    // body to the signature.
    if (r.payloadHash != "UNSIGNED-PAYLOAD" && r.payloadHash != toHex(sha256(in.body))) {
      return refuse(400, "XAmzContentSHA256Mismatch", "the body does not match x-amz-content-sha256");
    }
  }

  const auto scopeParts = split(credential, '/');
  // The credential reads key id/date/region/s3/aws4_request, so exactly five parts are needed
  // before they are used by position.
  if (scopeParts.size() != 5 || scopeParts[4] != "aws4_request" || scopeParts[3] != "s3") {
    return refuse(400, "AuthorizationHeaderMalformed", "malformed credential scope");
  }
  const auto signedAt = parseAmzDate(amzDate);
  if (!signedAt) return refuse(403, "AccessDenied", "missing or malformed X-Amz-Date");
  // sign takes its date from amzDate, so a different date in the scope would otherwise go
  // unnoticed.
  if (scopeParts[1] != amzDate.substr(0, 8)) {
    return refuse(403, "SignatureDoesNotMatch", "the credential date is not the request date");
  }
  if (scopeParts[2] != region) {
    return refuse(400, "AuthorizationHeaderMalformed", "the region '" + scopeParts[2] + "' is wrong; expecting '" + region + "'");
  }
  if (presigned) {
    // The last second still counts: signed at 1000 with 60 seconds to live, a link passes at 1060
    // and is refused at 1061. The skew applies only to links dated ahead of this clock.
    if (now > *signedAt + *expires) return refuse(403, "AccessDenied", "Request has expired");
    if (*signedAt > now + kSkewSeconds) return refuse(403, "AccessDenied", "the request is signed in the future");
  } else if (*signedAt > now + kSkewSeconds || *signedAt < now - kSkewSeconds) {
    return refuse(403, "RequestTimeTooSkewed", "the difference between the request time and the current time is too large");
  }
  const auto names = split(signedHeaders, ';');
  if (std::find(names.begin(), names.end(), "host") == names.end()) {
    return refuse(403, "AccessDenied", "the host header must be signed");
  }
  for (const auto& name : names) {
    if (name != lowerS3Signature(name))
      return refuse(403, "SignatureDoesNotMatch", "signed header names must be lower case");
    // A signed header that is absent enters with an empty value. The order of the list does not
    // matter, as canonicalRequest sorts it.
    r.headers.emplace_back(name, trimS3Signature(in.header(name)));
  }
  const auto secret = secretFor(scopeParts[0]);
  if (!secret) return refuse(403, "InvalidAccessKeyId", "The AWS Access Key Id you provided does not exist in our records.");
  const std::string expected = sign(canonicalRequest(r), *secret, amzDate, region, "s3");
  if (expected != signature) {
    return refuse(403, "SignatureDoesNotMatch",
                  "The request signature we calculated does not match the signature you provided.");
  }
  return {};
}

}  // namespace standin::s3sig
