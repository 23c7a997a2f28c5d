#include "brenk_common/platform/s3/sig_v4.h"

#include <gtest/gtest.h>

namespace {

using namespace brenk::sigv4;

// AWS's published Signature Version 4 examples: their documented inputs and the signatures
// (and, where published, the canonical-request hash) they give.
struct SigV4Vector {
  const char* name;
  const char* accessKey;
  const char* secret;
  const char* region;
  const char* service;
  const char* amzDate;
  Request request;
  const char* canonicalHash;  // "" when not checked
  const char* signedHeaders;
  const char* signature;
};

const char* const kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const char* const kS3Key = "AKIAIOSFODNN7EXAMPLE";
const char* const kS3Secret = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";

std::vector<SigV4Vector> vectors() {
  return {
      {"S3GetObjectWithRange", kS3Key, kS3Secret, "us-east-1", "s3", "20130524T000000Z",
       Request{"GET", "/test.txt", {},
               {{"Host", "examplebucket.s3.amazonaws.com"}, {"Range", "bytes=0-9"},
                {"x-amz-content-sha256", kEmpty}, {"x-amz-date", "20130524T000000Z"}},
               kEmpty},
       "7344ae5b7ee6c3e7e6b0fe0640412a37625d1fbfff95c48bbb2dc43964946972",
       "host;range;x-amz-content-sha256;x-amz-date",
       "f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41"},
      {"S3PutObjectWithReservedCharacterInKey", kS3Key, kS3Secret, "us-east-1", "s3", "20130524T000000Z",
       Request{"PUT", "/test$file.text", {},
               {{"Host", "examplebucket.s3.amazonaws.com"}, {"Date", "Fri, 24 May 2013 00:00:00 GMT"},
                {"x-amz-date", "20130524T000000Z"}, {"x-amz-storage-class", "REDUCED_REDUNDANCY"},
                {"x-amz-content-sha256", "44ce7dd67c959e0d3524ffac1771dfbba87d2b6b4b4e99e42034a8b803f8b072"}},
               "44ce7dd67c959e0d3524ffac1771dfbba87d2b6b4b4e99e42034a8b803f8b072"},
       "", "date;host;x-amz-content-sha256;x-amz-date;x-amz-storage-class",
       "98ad721746da40c64f1a55b78f14c238d841ea1380cd77a1b5971af0ece108bd"},
      {"S3GetBucketLifecycleWithEmptyQueryValue", kS3Key, kS3Secret, "us-east-1", "s3", "20130524T000000Z",
       Request{"GET", "/", {{"lifecycle", ""}},
               {{"Host", "examplebucket.s3.amazonaws.com"}, {"x-amz-date", "20130524T000000Z"},
                {"x-amz-content-sha256", kEmpty}},
               kEmpty},
       "", "host;x-amz-content-sha256;x-amz-date", "fea454ca298b7da1c68078a5d1bdbfbbe0d65c699e0f91ac7a200a0136783543"},
      {"S3ListObjectsWithSortedQuery", kS3Key, kS3Secret, "us-east-1", "s3", "20130524T000000Z",
       Request{"GET", "/", {{"prefix", "J"}, {"max-keys", "2"}},
               {{"Host", "examplebucket.s3.amazonaws.com"}, {"x-amz-date", "20130524T000000Z"},
                {"x-amz-content-sha256", kEmpty}},
               kEmpty},
       "", "host;x-amz-content-sha256;x-amz-date", "34b48302e7b5fa45bde8084f4b7868a86f0a534bc59db6670ed5711ef69dc6f7"},
      {"IamListUsers", "AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "us-east-1", "iam",
       "20150830T123600Z",
       Request{"GET", "/", {{"Action", "ListUsers"}, {"Version", "2010-05-08"}},
               {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}, {"Host", "iam.amazonaws.com"},
                {"X-Amz-Date", "20150830T123600Z"}},
               kEmpty},
       "f536975d06c0309214f805bb90ccff089219ecd68b2577efef23edd43b7e1a59", "content-type;host;x-amz-date",
       "5d672d79c15b13162d9279b0855cfba6789a8edb4c82c400e06b5924a6f2b5d7"},
  };
}

TEST(SigV4, PublishedExamples) {
  for (const SigV4Vector& v : vectors()) {
    SCOPED_TRACE(v.name);
    const Credentials credentials{QString::fromLatin1(v.accessKey), QString::fromLatin1(v.secret), {}};
    const Scope scope{QString::fromLatin1(v.region), QString::fromLatin1(v.service)};
    if (*v.canonicalHash) {
      EXPECT_EQ(sha256Hex(canonicalRequest(v.request)), v.canonicalHash);
    }
    EXPECT_EQ(signedHeaderList(v.request.headers), v.signedHeaders);
    EXPECT_EQ(signature(v.request, credentials, scope, v.amzDate), v.signature);
  }
}

TEST(SigV4, PublishedCanonicalRequestOfTheRangeGet) {
  const SigV4Vector v = vectors().front();
  EXPECT_EQ(canonicalRequest(v.request),
            QByteArray("GET\n/test.txt\n\nhost:examplebucket.s3.amazonaws.com\nrange:bytes=0-9\n"
                       "x-amz-content-sha256:") +
                kEmpty + "\nx-amz-date:20130524T000000Z\n\nhost;range;x-amz-content-sha256;x-amz-date\n" + kEmpty);
  EXPECT_EQ(stringToSign("20130524T000000Z", credentialScope("20130524", {"us-east-1", "s3"}),
                         canonicalRequest(v.request)),
            QByteArray("AWS4-HMAC-SHA256\n20130524T000000Z\n20130524/us-east-1/s3/aws4_request\n") +
                sha256Hex(canonicalRequest(v.request)));
}

TEST(SigV4, PublishedPresignedGet) {
  Request request{"GET", "/test.txt", {}, {{"Host", "examplebucket.s3.amazonaws.com"}}, {}};
  const Credentials credentials{kS3Key, kS3Secret, {}};
  const auto at = brenk::DateTime::fromParts(2013, 5, 24, 0, 0, 0, 0, 0, true);
  const QByteArray sig = presign(request, credentials, {"us-east-1", "s3"}, at, 86400);
  EXPECT_EQ(sig, "aeeed9bbccd4d02ee5c0109b86d86835f995330da4c265957d157751f604d404");
  EXPECT_EQ(canonicalQuery(request.query),
            "X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=AKIAIOSFODNN7EXAMPLE%2F20130524%2Fus-east-1%2Fs3%2F"
            "aws4_request&X-Amz-Date=20130524T000000Z&X-Amz-Expires=86400&X-Amz-SignedHeaders=host");
}

TEST(SigV4, HeaderSigningAddsDateHashAndTokenAndSignsThem) {
  Request request{"GET", "/b/k", {}, {{"host", "127.0.0.1:9000"}}, sha256Hex({})};
  const Credentials credentials{"AK", "secret", "session-token"};
  const auto at = brenk::DateTime::fromParts(2024, 2, 29, 23, 59, 58, 0, 0, true);
  const QByteArray auth = signHeaders(request, credentials, {"ap-southeast-2", "s3"}, at);
  EXPECT_TRUE(auth.startsWith("AWS4-HMAC-SHA256 Credential=AK/20240229/ap-southeast-2/s3/aws4_request,"
                              "SignedHeaders=host;x-amz-content-sha256;x-amz-date;x-amz-security-token,Signature="));
  EXPECT_EQ(auth.right(64), signature(request, credentials, {"ap-southeast-2", "s3"}, "20240229T235958Z"));
}

TEST(SigV4, UriEncodingKeepsOnlyUnreservedCharacters) {
  struct Case {
    QByteArray raw;
    bool keepSlash;
    QByteArray encoded;
  };
  const Case cases[] = {
      {"content/sha256/ab", true, "content/sha256/ab"},
      {"a/b", false, "a%2Fb"},
      {"my photo (1).jpg", true, "my%20photo%20%281%29.jpg"},
      {"~-._", false, "~-._"},
      {"\xC3\xA9+=&", false, "%C3%A9%2B%3D%26"},
  };
  for (const Case& c : cases) EXPECT_EQ(uriEncode(c.raw, c.keepSlash), c.encoded) << c.raw.constData();
}

}  // namespace
