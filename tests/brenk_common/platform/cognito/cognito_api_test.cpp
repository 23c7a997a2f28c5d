// The sign-in service's calls against a service that holds its answer back: each ends in a clear
// error through the deadline every network wait uses, instead of hanging the sign-in. The
// deadlines are driven: they expire as soon as the server starts to hold back.
#include "brenk_common/platform/cognito/cognito_api.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <functional>
#include <memory>

#include "brenk_common/api/network_access_manager.h"
#include "brenk_common/platform/cognito/auth_error.h"
#include "tests/support/driven_reply_deadlines.h"
#include "tests/support/fault_server.h"
#include "tests/support/run_sync.h"

namespace {

using brenk::AuthError;
using brenk::AuthErrorKind;
using testsupport::Fault;
using testsupport::FaultServer;

// Long enough that a test waiting it out would run into runSync's own limit.
constexpr std::chrono::milliseconds kSignInTimeout{std::chrono::seconds(30)};

// One way to call the service, kept as a function so that each fault gets a fresh coroutine on its
// own network manager and server. The name serves only to label failures.
struct SignInCall {
  const char* name;
  std::function<QCoro::Task<brenk::Json>(QNetworkAccessManager*, const QString&)> send;
};

// Built at the first use and shared by both tests: an entry added here is run against the stalls
// and against the closed connection.
const std::vector<SignInCall>& signInCalls() {
  static const std::vector<SignInCall> all = {
      {"user-pool call",
       [](QNetworkAccessManager* network, const QString& url) {
         // Both entries pass the same limit, which the stall test later compares with the deadline
         // that was armed.
         return brenk::callCognitoApi(network, url, QStringLiteral("AWSCognitoIdentityProviderService.InitiateAuth"),
                                      brenk::Json{{"AuthFlow", "USER_SRP_AUTH"}}, kSignInTimeout);
       }},
      {"token form",
       [](QNetworkAccessManager* network, const QString& url) {
         return brenk::postOAuthForm(network, url, "grant_type=authorization_code&code=abc", kSignInTimeout);
       }},
  };
  return all;
}

TEST(CognitoApiStalls, AHeldBackAnswerEndsInATimeoutErrorWithinTheCallsLimit) {
  for (const Fault fault : {Fault::HeadThenStall, Fault::SlowDrip}) {
    for (const SignInCall& call : signInCalls()) {
      SCOPED_TRACE(std::string(testsupport::faultName(fault)) + " / " + call.name);
      testsupport::DrivenReplyDeadlines deadlines;
      FaultServer server(fault);
      // Expiry hangs on the server's own stall, so the request has already arrived when the
      // deadline runs out, and no real time has to pass.
      server.onStall([&deadlines] { deadlines.expireAll(); });
      brenk::NetworkAccessManager network;
      try {
        // Five seconds is far below the 30 of the sign-in limit, so a call that ignored the driven
        // deadline could not pass by waiting its limit out.
        testsupport::runSync(call.send(&network, server.url(QStringLiteral("/cognito-idp"))), std::chrono::seconds(5));
        ADD_FAILURE() << "the call succeeded";
      } catch (const AuthError& e) {
        EXPECT_EQ(e.kind(), AuthErrorKind::Network);
        EXPECT_EQ(e.message(), QStringLiteral("The sign-in service did not answer in time."));
      }
      // A single arrival shows that the timed-out call was not sent a second time.
      EXPECT_EQ(server.arrivals(), 1);
      // Stops the test here if nothing was armed, because front() of an empty list is undefined.
      ASSERT_EQ(deadlines.armed().size(), 1u);
      EXPECT_EQ(deadlines.armed().front(), kSignInTimeout);
    }
  }
}

// A closed connection has the same error kind as a timeout, so the two can be told apart only by
// the message, which is why its beginning is compared.
TEST(CognitoApiStalls, AClosedConnectionIsANetworkErrorNotATimeout) {
  for (const SignInCall& call : signInCalls()) {
    SCOPED_TRACE(call.name);
    testsupport::DrivenReplyDeadlines deadlines;
    FaultServer server(Fault::CloseAfterRequest);
    brenk::NetworkAccessManager network;
    try {
      testsupport::runSync(call.send(&network, server.url(QStringLiteral("/cognito-idp"))), std::chrono::seconds(5));
      ADD_FAILURE() << "the call succeeded";
    } catch (const AuthError& e) {
      EXPECT_EQ(e.kind(), AuthErrorKind::Network);
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("The sign-in service cannot be reached"))) << e.message().toStdString();
    }
    // The call ended by itself, so its deadline must be gone too; one left pending could still
    // fire for a finished request.
    EXPECT_EQ(deadlines.pending(), 0);
  }
}

}  // namespace
