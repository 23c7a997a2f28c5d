/*
 * Turns sign-in, sign-up and conversion events into info log records. The public methods only
 * collect properties; trackEvent() merges them with the event's name and logs the result, so
 * sending is left to the logging.
 */
#include "kestrova/services/analytics_service.h"

#include "brenk_common/logging/logging.h"
#include "build_settings.h"

namespace kestrova {

namespace {

void trackEvent(const QString& name, brenk::Json properties) {
  brenk::Json record{{"event", name.toStdString()}};
  // Properties lie beside "event" at the top level, so one named "event" would replace the name.
  for (auto it = properties.begin(); it != properties.end(); ++it) record[it.key()] = it.value();
  brenk::logInfo(QStringLiteral("Analytics: ") + name + QStringLiteral(" tracked"), record);
}

}  // namespace

AnalyticsService& AnalyticsService::instance() {
  // Created on first use; C++ makes this initialization thread-safe.
  static AnalyticsService service;
  return service;
}

void AnalyticsService::trackLogin(const std::optional<QString>& userId) {
  brenk::Json properties{{"method", kSignInMethod}};
  // Without a user the key is left out, not sent as null.
  if (userId) properties["user_id"] = userId->toStdString();
  trackEvent(QStringLiteral("login"), properties);
}

void AnalyticsService::trackSignUp(const QString& userId) {
  trackEvent(QStringLiteral("sign_up"), brenk::Json{{"method", kSignInMethod}, {"user_id", userId.toStdString()}});
}

void AnalyticsService::setUserId(const std::optional<QString>& userId) {
  if (!userId) return;
  trackEvent(QStringLiteral("user_identified"), brenk::Json{{"user_id", userId->toStdString()}});
}

void AnalyticsService::trackGoogleAdsConversion() {
  trackEvent(QStringLiteral("conversion"),
             brenk::Json{{"conversion_type", "sign_up"}, {"send_to", brenk::build_settings::kAdsConversionTarget}});
}

}  // namespace kestrova
