/*
 * Reduces a raw failure text to one of the fixed sentences below, so the raw text itself is not
 * passed on. format lowercases the text and looks for known fragments, rule by rule, and the first
 * rule that matches wins. A text containing a web address is judged by kNetworkRules, other texts
 * by kMainRules and then by signs of a stack trace. What nothing recognizes gets a general
 * sentence.
 */
#include "brenk_common/services/chat/error_message_formatter.h"

#include <QRegularExpression>
#include <initializer_list>

namespace brenk {

namespace {

const QString kGeneric = QStringLiteral("Something went wrong. Please try again.");
const QString kCannotReach =
    QStringLiteral("Unable to connect to the service. Please check your connection and try again.");
const QString kSocket = QStringLiteral("Unable to connect. Check your internet connection and try again.");
const QString kClient = QStringLiteral("Connection error. Check your internet connection and try again.");
const QString kSecure = QStringLiteral("Secure connection failed. Please try again.");
const QString kInterrupted = QStringLiteral("Connection was interrupted. Please try again.");
const QString kOffline = QStringLiteral("No internet connection. Check your network settings.");
const QString kBusyWait = QStringLiteral("You are facing high demand of AI calls, please be patient and wait.");
const QString kTimedOut = QStringLiteral("Request timed out. Please try again.");
const QString kUnavailable = QStringLiteral("Service temporarily unavailable. Please try again.");
const QString kClosed = QStringLiteral("Connection was closed unexpectedly. Please try again.");
const QString kBusyLater = QStringLiteral("You are facing high demand of AI calls, please try again later.");
const QString kSignIn = QStringLiteral("Authentication required. Please sign in and try again.");
const QString kCancelled = QStringLiteral("Request was cancelled.");
const QString kServiceFault = QStringLiteral("A service error occurred. Our team has been notified.");

// Each rule refers to one of the sentences above instead of copying it, so the pointer firstMatch
// returns stays valid while the program runs.
struct Rule {
  std::initializer_list<const char*> fragments;
  const QString& message;
};

// Fragments must be lower case, since they are compared with lowercased text, and they match
// anywhere in it. Order decides between several hits: "dial tcp: i/o timeout" gives kCannotReach
// from the first rule, not kBusyWait.
const Rule kMainRules[] = {
    {{"connection refused", "dial tcp", "no such host", "connection reset", "broken pipe"}, kCannotReach},
    {{"socketexception", "socket exception"}, kSocket},
    {{"clientexception", "client exception", "xmlhttprequest"}, kClient},
    {{"handshake", "certificate"}, kSecure},
    {{"econnreset"}, kInterrupted},
    {{"no route to host", "network is unreachable", "no address associated"}, kOffline},
    {{"timeout", "deadline exceeded", "timed out"}, kBusyWait},
    {{"404", "not found", "500", "502", "503", "internal server error", "bad gateway", "service unavailable"},
     kUnavailable},
    {{"eof"}, kClosed},
    {{"rate limit", "too many requests", "429"}, kBusyLater},
    {{"401", "403", "unauthorized", "forbidden", "authentication"}, kSignIn},
    {{"context canceled", "request was cancelled"}, kCancelled},
    {{"invalid character", "json", "marshal", "parse error"}, kServiceFault},
};

// The same fragment can mean something else here: "timeout" gives kTimedOut rather than kBusyWait,
// and it is tested before "500", so a text with both reads as a timeout.
const Rule kNetworkRules[] = {
    {{"404"}, kUnavailable},
    {{"timeout"}, kTimedOut},
    {{"connection refused"}, kCannotReach},
    {{"500", "502", "503"}, kUnavailable},
    {{"socketexception", "socket exception"}, kSocket},
    {{"clientexception", "client exception", "xmlhttprequest"}, kClient},
    {{"handshake", "certificate"}, kSecure},
    {{"connection reset", "broken pipe", "econnreset"}, kInterrupted},
    {{"no route to host", "network is unreachable", "no address associated"}, kOffline},
};

template <size_t N>
const QString* firstMatch(const Rule (&rules)[N], const QString& lower) {
  for (const Rule& rule : rules) {
    for (const char* fragment : rule.fragments) {
      if (lower.contains(QLatin1String(fragment))) return &rule.message;
    }
  }
  return nullptr;
}

}  // namespace

QString ErrorMessageFormatter::format(const QString& raw) {
  if (raw.isEmpty()) return kGeneric;
  static const QRegularExpression webAddress(QStringLiteral("https?://\\S"));
  // A source location of our own code ("file.cpp:42", "file.h:7") or a stack frame line.
  static const QRegularExpression stackMark(QStringLiteral("\\.(cpp|h):\\d|\\n\\s+at\\s"));
  const QString lower = raw.toLower();
  if (webAddress.match(raw).hasMatch()) {
    const QString* message = firstMatch(kNetworkRules, lower);
    // A text with an address ends here even without a match; the main rules and the stack check do
    // not see it.
    return message ? *message : kCannotReach;
  }
  if (const QString* message = firstMatch(kMainRules, lower)) return *message;
  // Comes after the rules so that a known cause inside a trace wins; "assert in view.cpp:42"
  // matches no rule and ends here.
  if (stackMark.match(raw).hasMatch()) return kServiceFault;
  return kGeneric;
}

}  // namespace brenk
