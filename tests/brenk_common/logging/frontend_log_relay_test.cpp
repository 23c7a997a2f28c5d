#include "brenk_common/logging/frontend_log_relay.h"

#include <gtest/gtest.h>

#include <map>

#include "brenk_common/error/errors.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"

using namespace brenk;
using testsupport::runSync;

namespace {

// A type known only to FakeSession, so the relay can recognise it only by asking
// isSignedOutFailure.
class SignedOut : public Error {
 public:
  using Error::Error;
};

class FakeSession : public LogRelaySession {
 public:
  FakeSession(QString user, QString email, QString token)
      : user_(std::move(user)), email_(std::move(email)), token_(std::move(token)) {}
  QCoro::Task<std::optional<QString>> getAccessToken() override {
    // Counted before the throw, so failed token requests are included.
    ++tokenCalls;
    if (signedOut) throw SignedOut(QStringLiteral("signed out"));
    co_return QString(token_);
  }
  QString email() const override { return email_; }
  QString userId() const override { return user_; }
  // The type behind an exception_ptr can only be found by rethrowing it. A null pointer or another
  // type gives false.
  bool isSignedOutFailure(std::exception_ptr error) const override {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const SignedOut&) {
      return true;
    } catch (...) {
    }
    return false;
  }
  bool signedOut = false;
  int tokenCalls = 0;

 private:
  QString user_;
  QString email_;
  QString token_;
};

class FrontendLogRelayTest : public testsupport::StandinTest {
 protected:
  std::unique_ptr<FrontendLogRelay> makeRelay(std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    return std::make_unique<FrontendLogRelay>(FrontendLogRelay::Options{baseUrl(), timeout, &*buffer_});
  }
  std::vector<standin::RecordedRequest> posts() { return standin().requests("POST", "/go-api/logs/frontend"); }
  // A signed-in user's session with a token the stand-in takes (one token per user and test).
  std::shared_ptr<FakeSession> sessionOf(const char* user, const char* email) {
    return std::make_shared<FakeSession>(QString::fromLatin1(user), QString::fromLatin1(email), tokenOf(user));
  }
  // Signs once per user and then returns the stored token, so the value compared with a request's
  // header is the very one the session sent.
  QString tokenOf(const char* user) {
    QString& token = tokens_[user];
    if (token.isEmpty()) token = signedToken(3600, user);
    return token;
  }
  std::map<std::string, QString> tokens_;
  bool drained() {
    return testsupport::waitUntil([&] { return !buffer_->isFlushing(); }, std::chrono::seconds(10));
  }

  // The relays hold a raw pointer to this service. They are locals of the test bodies and so are
  // destroyed before this member.
  testsupport::ScopedLogBuffer buffer_;
};

TEST_F(FrontendLogRelayTest, RecordsWaitForASignInAndThenGoOutInBatches) {
  // More than one batch holds: the 150 records must go out as 100 and then 50, oldest first.
  for (int i = 0; i < 150; ++i) buffer_->trackTrace(QString::number(i));
  auto relay = makeRelay();
  relay->setSession(nullptr);
  // Gives the event loop time to run, so that a send without a session would show up in the next
  // check.
  testsupport::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(posts().empty());

  relay->setSession(sessionOf("u1", "ann@example.test"));
  ASSERT_TRUE(testsupport::waitUntil([&] { return posts().size() == 2; }));
  ASSERT_TRUE(drained());
  const auto requests = posts();
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + tokenOf("u1").toStdString());
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].header("X-User-Email"), "ann@example.test");
  const Json first = requests[0].jsonBody();
  ASSERT_TRUE(first.is_array());
  EXPECT_EQ(first.size(), 100u);
  EXPECT_EQ(first[0].at("message"), "0");
  EXPECT_EQ(requests[1].jsonBody().size(), 50u);
  EXPECT_EQ(requests[0].body.find('\n'), std::string::npos);  // compact
  EXPECT_TRUE(buffer_->bufferedRecords().empty());
}

TEST_F(FrontendLogRelayTest, AnEmptyEmailSendsNoEmailHeader) {
  auto relay = makeRelay();
  relay->setSession(sessionOf("u1", ""));
  buffer_->trackTrace("x");
  runSync(buffer_->flush());
  ASSERT_EQ(posts().size(), 1u);
  EXPECT_FALSE(posts()[0].hasHeader("X-User-Email"));
}

TEST_F(FrontendLogRelayTest, RejectedAndSlowSendsKeepTheBatch) {
  // The short limit keeps the stalled sends below quick: six attempts of 300 ms take about 1.8
  // seconds, and the waits between them are recorded, not slept.
  auto relay = makeRelay(std::chrono::milliseconds(300));
  relay->setSession(sessionOf("u1", "ann@example.test"));
  // Each flush makes two rounds of three attempts while records remain.
  standin().injectStatus("POST", "/go-api/logs/frontend", 500, std::string(300, 'x'), -1);
  buffer_->trackTrace("kept");
  runSync(buffer_->flush());
  EXPECT_EQ(posts().size(), 6u);
  ASSERT_EQ(buffer_->bufferedRecords().size(), 1u);

  standin().clearFaults();
  standin().injectFault(standin::FaultKind::Stall, "POST", "/go-api/logs/frontend", -1);
  runSync(buffer_->flush());
  // Stalled requests count as received too: 6 rejected and 6 stalled make 12. After the faults are
  // cleared one attempt is enough, which gives 13.
  EXPECT_EQ(posts().size(), 12u);
  EXPECT_EQ(buffer_->bufferedRecords().size(), 1u);

  standin().clearFaults();
  runSync(buffer_->flush());
  EXPECT_EQ(posts().size(), 13u);
  EXPECT_TRUE(buffer_->bufferedRecords().empty());
}

TEST_F(FrontendLogRelayTest, SigningOutDuringASendDetachesAndKeepsTheBatch) {
  auto relay = makeRelay();
  auto session = sessionOf("u1", "ann@example.test");
  relay->setSession(session);
  // Set after setSession, so the sender is already attached and the failure comes up while it asks
  // for a token.
  session->signedOut = true;
  buffer_->trackTrace("mine");
  runSync(buffer_->flush());
  EXPECT_FALSE(buffer_->hasRelaySender());
  // A sign-out is not tried again, unlike the rejected sends, which use up all their attempts.
  EXPECT_EQ(session->tokenCalls, 1);
  EXPECT_EQ(buffer_->bufferedRecords().size(), 1u);
  EXPECT_TRUE(posts().empty());

  // No flush() is called here: setting the session starts the sending by itself. The kept record
  // may go out because the same user is back.
  relay->setSession(sessionOf("u1", "ann@example.test"));
  ASSERT_TRUE(drained());
  ASSERT_EQ(posts().size(), 1u);
  EXPECT_EQ(posts()[0].jsonBody()[0].at("message"), "mine");
}

TEST_F(FrontendLogRelayTest, RecordsOfOneUserAreNeverSentUnderAnother) {
  auto relay = makeRelay();
  relay->setSession(sessionOf("u1", "ann@example.test"));
  relay->setSession(nullptr);  // u1 signs out
  // Written while nobody is signed in, yet it still counts as u1's, so it must be gone once u2
  // signs in. Records from before the first sign-in are treated differently and do go out.
  buffer_->trackTrace("ann's");
  relay->setSession(sessionOf("u2", "bob@example.test"));
  buffer_->trackTrace("bob's");
  runSync(buffer_->flush());
  ASSERT_EQ(posts().size(), 1u);
  const Json sent = posts()[0].jsonBody();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].at("message"), "bob's");
  EXPECT_EQ(posts()[0].header("Authorization"), "Bearer " + tokenOf("u2").toStdString());
}

TEST_F(FrontendLogRelayTest, DisposingDetachesTheSender) {
  auto relay = makeRelay();
  relay->setSession(sessionOf("u1", "ann@example.test"));
  EXPECT_TRUE(buffer_->hasRelaySender());
  // The buffer outlives the relay, so a sender left behind could be called after its relay is
  // gone.
  relay.reset();
  EXPECT_FALSE(buffer_->hasRelaySender());
}

TEST_F(FrontendLogRelayTest, TheIntakeRefusesWhatIsNotABatchUnderAToken) {
  struct Case {
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int status;
  };
  const QPair<QByteArray, QByteArray> bearer{"Authorization", "Bearer " + tokenOf("u1").toUtf8()};
  const QPair<QByteArray, QByteArray> forged{"Authorization", "Bearer t"};
  const std::vector<Case> cases = {
      {"[{\"message\":\"a\"}]", {bearer}, 200},
      {"[{\"message\":\"a\"}]", {}, 401},
      {"[{\"message\":\"a\"}]", {forged}, 401},
      {"{\"message\":\"a\"}", {bearer}, 400},
      {"[1]", {bearer}, 400},
      {"[oops", {bearer}, 400},
  };
  for (const auto& c : cases) {
    const auto reply = testsupport::httpProbe("POST", url("/go-api/logs/frontend"), c.body, c.headers);
    EXPECT_EQ(reply.status, c.status) << c.body.toStdString();
  }
}

}  // namespace
