#pragma once

#include <QString>
#include <optional>

namespace kestrova {

// Usage analytics as log records only: each event is an info record "Analytics: <name> tracked"
// with the event's properties; they reach the service through the log relay.
class AnalyticsService {
 public:
  static AnalyticsService& instance();

  void trackLogin(const std::optional<QString>& userId);
  void trackSignUp(const QString& userId);
  // Nothing happens for none.
  void setUserId(const std::optional<QString>& userId);
  void trackGoogleAdsConversion();

  // The sign-in method named in "method".
  static constexpr const char* kSignInMethod = "cognito";
};

}  // namespace kestrova
