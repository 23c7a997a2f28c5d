/*
 * Checks how the payload of a token is read and how its expiry is judged against a clock the tests
 * control. Tokens are made around a chosen payload, then passed to JwtUtils, whose answers must
 * agree: a token without a readable payload has no time left to report and counts as expired. The
 * clock is global, so the fixture sets it before each test and clears it afterwards.
 */
#include "brenk_common/utils/jwt_utils.h"

#include <gtest/gtest.h>

#include "tests/brenk_common/api/scripted_token_source.h"
#include "tests/support/fake_clock.h"

using brenk::JwtUtils;
using testsupport::makeToken;

namespace {

class JwtUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { brenk::Clock::setGlobal(clock_); }
  void TearDown() override { brenk::Clock::setGlobal(nullptr); }
  // An exp claim counts whole seconds since the epoch, so the clock's milliseconds are divided
  // down before the tests add their offsets.
  qint64 nowSeconds() const { return clock_->now().millisecondsSinceEpoch() / 1000; }
  std::shared_ptr<testsupport::FakeClock> clock_ = std::make_shared<testsupport::FakeClock>();
};

TEST_F(JwtUtilsTest, UnreadableTokensHaveNoPayloadAndCountAsExpired) {
  // This payload is readable by itself, so the tokens built from it below fail for their number of
  // sections alone.
  const QString goodPayload = makeToken(R"({"exp":4102444800})").split('.')[1];
  const QStringList unreadable = {
      QString(),
      QStringLiteral("a.") + goodPayload,                                       // two sections
      QStringLiteral("a.") + goodPayload + QStringLiteral(".b.c"),              // four sections
      makeToken("[1,2]"),                                                       // not an object
      makeToken("42"),
      QStringLiteral("a.%%%.b"),                                                // not base64url
      QStringLiteral("a.") + QString::fromLatin1(QByteArray("\xff\xfe{}").toBase64(QByteArray::Base64UrlEncoding)) +
          QStringLiteral(".b"),                                                 // not UTF-8
  };
  for (const QString& token : unreadable) {
    EXPECT_FALSE(JwtUtils::parseToken(token)) << token.toStdString();
    EXPECT_TRUE(JwtUtils::isTokenExpired(token)) << token.toStdString();
    EXPECT_FALSE(JwtUtils::getTimeUntilExpiration(token)) << token.toStdString();
  }
}

TEST_F(JwtUtilsTest, PaddingCompletesToAMultipleOfFour) {
  // Base64 goes in groups of four characters: 4 need nothing, 6 need two signs and 7 need one.
  EXPECT_EQ(JwtUtils::addBase64Padding("abcd"), "abcd");
  EXPECT_EQ(JwtUtils::addBase64Padding("abcdef"), "abcdef==");
  EXPECT_EQ(JwtUtils::addBase64Padding("abcdefg"), "abcdefg=");
  // Payloads of every remainder read back.
  for (const QByteArray& payload : {QByteArray(R"({"a":1})"), QByteArray(R"({"ab":1})"), QByteArray(R"({"abc":1})")}) {
    // The payloads are 7, 8 and 9 bytes long. Base64 packs three bytes into four characters, so
    // they need two, one and no padding signs.
    const auto parsed = JwtUtils::parseToken(makeToken(payload));
    ASSERT_TRUE(parsed) << payload.toStdString();
    EXPECT_EQ(parsed->dump(), payload.toStdString());
  }
}

TEST_F(JwtUtilsTest, ExpiryKeepsATenMinuteMargin) {
  struct Case {
    QByteArray expText;
    bool expired;
  };
  const qint64 now = nowSeconds();
  // The margin is 600 seconds: a token with 599 left already counts as expired, one with 601 does
  // not. The quoted value lies an hour ahead, so it is its kind, a text, that makes it count as
  // expired.
  const std::vector<Case> cases = {
      {QByteArray::number(now + 599), true},
      {QByteArray::number(now + 601), false},
      {QByteArray::number(now + 599) + ".5", true},  // fractional exp is no expiry
      {'"' + QByteArray::number(now + 3600) + '"', true},
  };
  for (const auto& c : cases) {
    const QString token = makeToken(R"({"exp":)" + c.expText + "}");
    EXPECT_EQ(JwtUtils::isTokenExpired(token), c.expired) << c.expText.toStdString();
  }
  const QString token = makeToken(R"({"exp":)" + QByteArray::number(now + 601) + "}");
  EXPECT_EQ(JwtUtils::getExpirationTime(token)->millisecondsSinceEpoch(), (now + 601) * 1000);
  EXPECT_TRUE(JwtUtils::getExpirationTime(token)->isUtc());
  // The time left runs to exp itself, without the margin taken off: 601 seconds give 601000 ms,
  // not 1000.
  EXPECT_EQ(JwtUtils::getTimeUntilExpiration(token), std::chrono::milliseconds(601000));
}

TEST_F(JwtUtilsTest, TimeLeftOfAnExpiredTokenIsZero) {
  const QString token = makeToken(R"({"exp":)" + QByteArray::number(nowSeconds() - 3600) + "}");
  // An hour past exp gives zero rather than a negative time. Zero is still a value, unlike the
  // empty result for an unreadable token.
  EXPECT_EQ(JwtUtils::getTimeUntilExpiration(token), std::chrono::milliseconds(0));
}

}  // namespace
