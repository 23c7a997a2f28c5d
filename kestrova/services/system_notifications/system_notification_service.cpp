/*
 * Fetches the active notifications as text, parses the text as JSON and hands the object on to
 * ActiveSystemNotificationResponse::fromJson().
 */
#include "kestrova/services/system_notifications/system_notification_service.h"

#include "brenk_common/error/errors.h"

namespace kestrova {

SystemNotificationService::SystemNotificationService(QString url, FetchOperation fetch)
    : url_(std::move(url)), fetch_(std::move(fetch)) {}

// The client is asked for again on each fetch, not kept, so a request uses whatever client the
// session holds at that moment.
SystemNotificationService::FetchOperation SystemNotificationService::fetchThrough(HttpClientFuture client) {
  return [client](QString url) -> QCoro::Task<QString> {
    std::shared_ptr<brenk::HttpClientWrapper> http = co_await client();
    if (!http) throw brenk::StateError(QStringLiteral("No authenticated client is available"));
    const brenk::HttpResponse response = co_await http->get(url, QStringLiteral("fetchActiveSystemNotifications"));
    co_return response.body;
  };
}

QCoro::Task<ActiveSystemNotificationResponse> SystemNotificationService::fetchActive() const {
  // Both members are copied into the coroutine's frame, so the fetch and what it captured outlive
  // a service destroyed while the reply is awaited.
  const FetchOperation fetch = fetch_;
  const QString url = url_;
  const QString text = co_await fetch(url);
  brenk::Json json;
  try {
    json = brenk::json::parse(text.toUtf8());
  } catch (const brenk::FormatError& e) {
    throw brenk::FormatError(QStringLiteral("Active notifications are not JSON: %1").arg(e.message()));
  }
  if (!json.is_object()) throw brenk::FormatError(QStringLiteral("Active notifications reply is not an object."));
  co_return ActiveSystemNotificationResponse::fromJson(json);
}

}  // namespace kestrova
