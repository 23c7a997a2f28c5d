#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "brenk_common/api/http_client_wrapper.h"
#include "kestrova/services/system_notifications/system_notification_state.h"

namespace kestrova {

// Yields the authenticated client of the signed-in session (raises when there is none).
using HttpClientFuture = std::function<QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>>()>;

// Reads the active system notifications from the service.
class SystemNotificationService {
 public:
  // Given an address, yields the reply's body text.
  using FetchOperation = std::function<QCoro::Task<QString>(QString url)>;

  SystemNotificationService(QString url, FetchOperation fetch);

  // GET through the authenticated client (operation "fetchActiveSystemNotifications", the
  // client's standard retries).
  static FetchOperation fetchThrough(HttpClientFuture client);

  const QString& url() const { return url_; }
  // Fails with whatever the fetch raises, FormatError for text that is not a JSON object, or
  // the reply's own parse failure.
  QCoro::Task<ActiveSystemNotificationResponse> fetchActive() const;

 private:
  QString url_;
  FetchOperation fetch_;
};

}  // namespace kestrova
