/*
 * Builds the inputs that the notification tests share: notification records as JSON, an HTTP
 * client with a fixed token, and the asynchronous function that hands such a client to a provider.
 */
#pragma once

#include <QString>
#include <memory>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/utils/json.h"
#include "kestrova/services/system_notifications/system_notification_service.h"
#include "tests/brenk_common/api/scripted_token_source.h"

namespace notificationtest {

// A notification in the service's form, shown from `start` (ISO-8601) to `end` (empty: open).
inline brenk::Json notificationJson(const std::string& id, const std::string& type, const std::string& status = "published",
                                    const std::string& start = "2026-01-01T00:00:00Z", const std::string& end = "",
                                    const std::string& severity = "info") {
  // Title and message are derived from the id, so "m2" gives "Title m2", which a test can compare
  // with a displayed text.
  brenk::Json n = {{"id", id},         {"type", type},         {"title", "Title " + id}, {"message", "Message " + id},
                   {"barSize", "medium"}, {"severity", severity}, {"status", status},        {"displayStartAt", start},
                   {"timezone", "UTC"}, {"blocksApp", false}};
  // An open end is expressed by leaving the key out, not by an empty text.
  if (!end.empty()) n["displayEndAt"] = end;
  return n;
}

// A client whose token function always gives `token`.
inline std::shared_ptr<brenk::HttpClientWrapper> tokenClient(QString token) {
  brenk::HttpClientWrapper::Options options;
  // Returns at once, so the waits the client makes through its sleeper take no real time.
  options.sleeper = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
  return std::make_shared<brenk::HttpClientWrapper>(
      [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, brenk::TokenFunction{}, options);
}

inline kestrova::HttpClientFuture clientFuture(std::shared_ptr<brenk::HttpClientWrapper> client) {
  return [client]() -> QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> { co_return client; };
}

}  // namespace notificationtest
