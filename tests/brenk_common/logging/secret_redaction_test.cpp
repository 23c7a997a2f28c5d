#include "brenk_common/logging/secret_redaction.h"

#include <gtest/gtest.h>

#include <cstdlib>

using brenk::Json;
using brenk::redactSecrets;

namespace {

// The log handler may redact a message while the program's statics are torn down at exit. This
// handler is registered before any test runs, so it runs after every static built later is gone;
// the process ends with a failure code when the secret is no longer removed then.
const bool kRedactsDuringExit = [] {
  std::atexit([] {
    const QString redacted = redactSecrets(QStringLiteral("opening https://app.test/x?access_token=abc123def"));
    if (redacted.contains(QLatin1String("abc123def"))) std::_Exit(3);
  });
  return true;
}();

const char* const kJwt =
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiJ1LWFubiIsImV4cCI6MTc2NjAwMDAwMH0.c2lnbmF0dXJlLWJ5dGVz";

struct RedactionCase {
  const char* text;
  const char* secret;    // must be gone
  const char* kept;      // must still be there
};

TEST(SecretRedaction, EverySecretFormIsReplacedAndTheRestKept) {
  const std::string jwt = kJwt;
  const std::vector<RedactionCase> cases = {
      {"Unable to detect a web browser to launch 'https://app.test/reports/R1?share=s1&token=%J'", "%J",
       "https://app.test/reports/R1?share=s1&token=[redacted]'"},
      {"opening https://app.test/x?access_token=abc123def&state=7", "abc123def", "&state=7"},
      {"Authorization: Bearer %J", "%J", "Authorization: [redacted]"},
      {"sent with Bearer abc.def-ghi_jkl", "abc.def-ghi_jkl", "sent with Bearer [redacted]"},
      {R"({"AuthParameters":{"USERNAME":"ann@test","PASSWORD":"Hunter2!"}})", "Hunter2!", "ann@test"},
      {R"({"AccessToken":"tok-1234567","IdToken":"id-7654321","ExpiresIn":3600})", "tok-1234567", "\"ExpiresIn\":3600"},
      {R"({"SecretKey":"wJalrXUtnFEMI/K7MDENG","SessionToken":"FwoGZXIvYXdzE","AccessKeyId":"x"})", "wJalrXUtnFEMI",
       "\"AccessKeyId\""},
      {"GET https://s3.test/b/k?X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=AKIDEXAMPLE%2F2025&"
       "X-Amz-Signature=5d672d79c15b13162d9279b0855cfba6789a8edb4c82c400e06b5924a6f2b5d7",
       "5d672d79c15b13162d9279b0855cfba6789a8edb4c82c400e06b5924a6f2b5d7", "X-Amz-Algorithm=AWS4-HMAC-SHA256"},
      {"GET https://s3.test/b/k?X-Amz-Credential=AKIDEXAMPLE%2F2025&X-Amz-Date=1", "AKIDEXAMPLE", "X-Amz-Date=1"},
      {"password=Hunter2!&user=ann", "Hunter2!", "&user=ann"},
      {"token %J expired", "%J", "token [redacted] expired"},
      {"proxy at http://ann:Hunter2@proxy.test:3128", "Hunter2", "http://ann:[redacted]@proxy.test:3128"},
      {"key AKIAIOSFODNN7EXAMPLE in use", "AKIAIOSFODNN7EXAMPLE", "key [redacted] in use"},
  };
  for (const auto& c : cases) {
    QString text = QString::fromUtf8(c.text).replace(QStringLiteral("%J"), QString::fromStdString(jwt));
    const QString secret = QString::fromUtf8(c.secret).replace(QStringLiteral("%J"), QString::fromStdString(jwt));
    const QString out = redactSecrets(text);
    EXPECT_FALSE(out.contains(secret)) << c.text << " -> " << out.toStdString();
    EXPECT_TRUE(out.contains(QString::fromUtf8(c.kept))) << c.text << " -> " << out.toStdString();
  }
}

TEST(SecretRedaction, PlainTextIsLeftAlone) {
  for (const char* text : {"GET /go-api/assessments/demo-tender - SUCCESS (200)", "Token usage: 1200 of 4000",
                           "QWidget::setLayout: already has a layout", "maxTokens=4096 totalTokens=12",
                           "https://app.test/reports/R1?share=s1"}) {
    EXPECT_EQ(redactSecrets(QString::fromUtf8(text)), QString::fromUtf8(text));
  }
}

TEST(SecretRedaction, JsonValuesUnderSecretKeysAreReplacedWhole) {
  const Json in = {{"password", "Hunter2!"},
                   {"nested", Json::array({Json{{"refreshToken", "r-123456789"}, {"count", 3}}})},
                   {"tokenCount", 12},
                   {"path", "/go-api/reports/R1"}};
  const Json out = brenk::redactSecretFields(in);
  const std::string text = out.dump();
  EXPECT_EQ(text.find("Hunter2!"), std::string::npos) << text;
  EXPECT_EQ(text.find("r-123456789"), std::string::npos) << text;
  EXPECT_EQ(out["nested"][0]["count"], 3);
  EXPECT_EQ(out["tokenCount"], 12);
  EXPECT_EQ(out["path"], "/go-api/reports/R1");
}

}  // namespace
