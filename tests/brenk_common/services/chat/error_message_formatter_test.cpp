/*
 * Feeds raw error texts to ErrorMessageFormatter::format and checks the exact sentence shown to
 * the user. One table holds the cases in groups: texts without a web address, source locations and
 * stack frames, and texts with an http or https address, which follow a different set of rules.
 * The same trigger can therefore give different sentences in different groups. A single loop runs
 * the rows, and no state passes from one row to the next.
 */
#include <gtest/gtest.h>

#include "brenk_common/services/chat/error_message_formatter.h"

using brenk::ErrorMessageFormatter;

namespace {

// These sentences are compared whole, so a changed word or full stop in the formatter has to be
// repeated here. Blank input and texts that no rule recognises both end in this one.
const char* const kGeneric = "Something went wrong. Please try again.";
const char* const kCannotReach = "Unable to connect to the service. Please check your connection and try again.";
const char* const kSocket = "Unable to connect. Check your internet connection and try again.";
// Differs from kSocket only in its opening words, so a row that swaps the two fails although the
// advice to the user is the same.
const char* const kClient = "Connection error. Check your internet connection and try again.";
const char* const kSecure = "Secure connection failed. Please try again.";
const char* const kInterrupted = "Connection was interrupted. Please try again.";
const char* const kOffline = "No internet connection. Check your network settings.";
// Two "high demand" sentences exist. This one answers timeouts in texts without a web address,
// while kBusyLater answers rate limits.
const char* const kBusyWait = "You are facing high demand of AI calls, please be patient and wait.";
const char* const kTimedOut = "Request timed out. Please try again.";
const char* const kUnavailable = "Service temporarily unavailable. Please try again.";
const char* const kClosed = "Connection was closed unexpectedly. Please try again.";
const char* const kBusyLater = "You are facing high demand of AI calls, please try again later.";
const char* const kSignIn = "Authentication required. Please sign in and try again.";
const char* const kCancelled = "Request was cancelled.";
const char* const kServiceFault = "A service error occurred. Our team has been notified.";

TEST(ErrorMessageFormatter, EveryRuleOfBothListsAndTheFallbacks) {
  const std::pair<const char*, const char*> cases[] = {
      // Without a web address: the main rules, first match wins.
      {"", kGeneric},
      {"   ", kGeneric},
      {"Connection Refused by peer", kCannotReach},
      {"dial tcp 10.0.0.1:443", kCannotReach},
      {"no such host", kCannotReach},
      {"connection reset by peer", kCannotReach},
      {"write: broken pipe", kCannotReach},
      {"SocketException: failed", kSocket},
      {"socket exception", kSocket},
      {"ClientException: closed", kClient},
      {"client exception", kClient},
      {"XMLHttpRequest error", kClient},
      {"TLS handshake failed", kSecure},
      {"bad certificate", kSecure},
      {"ECONNRESET", kInterrupted},
      {"No route to host", kOffline},
      {"network is unreachable", kOffline},
      {"no address associated with hostname", kOffline},
      {"TimeoutException after 30s", kBusyWait},
      {"context deadline exceeded", kBusyWait},
      {"the request timed out", kBusyWait},
      {"HTTP 404 and 401", kUnavailable},
      {"session not found", kUnavailable},
      {"status 500", kUnavailable},
      {"502", kUnavailable},
      {"503", kUnavailable},
      {"Internal Server Error", kUnavailable},
      {"bad gateway", kUnavailable},
      {"service unavailable", kUnavailable},
      {"unexpected EOF", kClosed},
      {"rate limit hit", kBusyLater},
      {"Too Many Requests", kBusyLater},
      {"429", kBusyLater},
      {"401", kSignIn},
      {"403", kSignIn},
      {"Unauthorized", kSignIn},
      {"forbidden", kSignIn},
      {"SSE authentication failed", kSignIn},
      {"context canceled", kCancelled},
      {"Request was cancelled by the user", kCancelled},
      {"invalid character 'x'", kServiceFault},
      {"bad JSON", kServiceFault},
      {"cannot marshal value", kServiceFault},
      {"parse error at 3", kServiceFault},
      {"Bad state: nothing matches", kGeneric},
      // A source location of our own code or a stack frame line, nothing else matching.
      {"boom in go_agent_sse_service.cpp:142", kServiceFault},
      {"boom in agent_records.h:7", kServiceFault},
      {"Oops\n    at frame one", kServiceFault},
      {"version.cpp: fine", kGeneric},
      // With a web address: the network rules.
      {"404 at https://api.example.com/x", kUnavailable},
      {"timeout for http://a", kTimedOut},
      {"connection refused http://a", kCannotReach},
      {"500 http://a", kUnavailable},
      {"502 http://a", kUnavailable},
      {"503 http://a", kUnavailable},
      {"SocketException http://a", kSocket},
      {"ClientException http://a", kClient},
      {"xmlhttprequest http://a", kClient},
      {"handshake http://a", kSecure},
      {"certificate http://a", kSecure},
      {"connection reset http://a", kInterrupted},
      {"broken pipe http://a", kInterrupted},
      {"econnreset http://a", kInterrupted},
      {"no route to host http://a", kOffline},
      {"network is unreachable http://a", kOffline},
      {"no address associated http://a", kOffline},
      {"401 https://a/b", kCannotReach},
      // The scheme is lower case and needs something after "://".
      {"HTTP://a timeout", kBusyWait},
      {"https:// timeout", kBusyWait},
  };
  // A mismatch prints its raw text and the loop goes on, so one run shows every row that a
  // reordered rule has broken.
  for (const auto& [raw, expected] : cases) {
    EXPECT_EQ(ErrorMessageFormatter::format(QString::fromUtf8(raw)), QString::fromUtf8(expected)) << raw;
  }
}

}  // namespace
