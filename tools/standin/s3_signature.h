#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin {

// The stand-in's own check of AWS Signature Version 4 on storage requests, written apart from
// the program's signer so that a fault in one is not mirrored by the other.
namespace s3sig {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string uriEncode(const std::string& raw, bool keepSlash);
std::string uriDecode(const std::string& encoded);
// "a=1&b=2" into decoded pairs, in order.
Pairs parseQuery(const std::string& raw);

struct SignedRequest {
  std::string method;
  std::string path;      // decoded
  Pairs query;           // decoded, the signature parameter left out
  Pairs headers;         // lower-case names with their values, signed ones only
  std::string payloadHash;
};

std::string canonicalRequest(const SignedRequest& request);
// Hex signature of a canonical request for a secret, "yyyymmddThhmmssZ", region and service.
std::string sign(const std::string& canonical, const std::string& secret, const std::string& amzDate,
                 const std::string& region, const std::string& service);

// "20130524T000000Z" as seconds since the epoch; none when malformed.
std::optional<int64_t> parseAmzDate(const std::string& text);

// Outcome of checking one request: status 0 when it passes, else the S3 error to answer.
struct Verdict {
  int status = 0;
  std::string code;
  std::string message;
  bool ok() const { return status == 0; }
};

struct Incoming {
  std::string method;
  std::string rawTarget;  // path and query as they arrived
  std::function<std::string(const std::string&)> header;  // value by name (any case), empty when absent
  std::string body;
};

// Checks a header-signed or pre-signed request. `secretFor` gives the secret of an access key
// (none when unknown or expired); `region` is the only region served; `now` in epoch seconds.
Verdict verify(const Incoming& request, const std::function<std::optional<std::string>(const std::string&)>& secretFor,
               const std::string& region, int64_t now);

}  // namespace s3sig

}  // namespace standin
