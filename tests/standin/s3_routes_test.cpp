#include <gtest/gtest.h>

#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/s3_signature.h"
#include "tools/standin/srp_verifier.h"

namespace {

using namespace standin::s3sig;

const std::string kEmptyHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// The stand-in's own check reproduces AWS's published example (GET with a range header).
TEST(StandinS3Signature, ReproducesThePublishedExample) {
  SignedRequest r{"GET",
                  "/test.txt",
                  {},
                  {{"host", "examplebucket.s3.amazonaws.com"},
                   {"range", "bytes=0-9"},
                   {"x-amz-content-sha256", kEmptyHash},
                   {"x-amz-date", "20130524T000000Z"}},
                  kEmptyHash};
  EXPECT_EQ(sign(canonicalRequest(r), "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", "20130524T000000Z", "us-east-1", "s3"),
            "f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");
}

Incoming presigned(const std::string& query) {
  Incoming in;
  in.method = "GET";
  in.rawTarget = "/test.txt?" + query;
  in.header = [](const std::string& name) { return name == "host" ? std::string("examplebucket.s3.amazonaws.com") : ""; };
  return in;
}

// AWS's published pre-signed address: accepted within its day, refused after it.
TEST(StandinS3Signature, PresignedAddressExpires) {
  const std::string query =
      "X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=AKIAIOSFODNN7EXAMPLE%2F20130524%2Fus-east-1%2Fs3%2Faws4_"
      "request&X-Amz-Date=20130524T000000Z&X-Amz-Expires=86400&X-Amz-SignedHeaders=host&X-Amz-Signature="
      "aeeed9bbccd4d02ee5c0109b86d86835f995330da4c265957d157751f604d404";
  auto secret = [](const std::string& id) -> std::optional<std::string> {
    if (id == "AKIAIOSFODNN7EXAMPLE") return std::string("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY");
    return std::nullopt;
  };
  const int64_t signedAt = *parseAmzDate("20130524T000000Z");
  EXPECT_TRUE(verify(presigned(query), secret, "us-east-1", signedAt + 3600).ok());
  EXPECT_TRUE(verify(presigned(query), secret, "us-east-1", signedAt + 86400).ok());
  const Verdict late = verify(presigned(query), secret, "us-east-1", signedAt + 86401);
  EXPECT_EQ(late.status, 403);
  EXPECT_EQ(late.message, "Request has expired");
  std::string tampered = query;
  tampered.back() = tampered.back() == '4' ? '5' : '4';
  EXPECT_EQ(verify(presigned(tampered), secret, "us-east-1", signedAt + 60).code, "SignatureDoesNotMatch");
  EXPECT_EQ(verify(presigned(query), secret, "eu-west-1", signedAt + 60).code, "AuthorizationHeaderMalformed");
}

class StandinS3Routes : public testsupport::StandinTest {};

TEST_F(StandinS3Routes, UnsignedRequestsAreRefused) {
  auto put = testsupport::httpProbe("PUT", url("/s3/kestrova-files/content/sha256/ab"), "bytes");
  EXPECT_EQ(put.status, 403);
  EXPECT_TRUE(put.body.contains("<Code>AccessDenied</Code>"));
  auto get = testsupport::httpProbe("GET", url("/s3/kestrova-files/content/sha256/ab"));
  EXPECT_EQ(get.status, 403);
}

}  // namespace
