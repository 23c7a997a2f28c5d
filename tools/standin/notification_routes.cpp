#include <chrono>

#include "tools/standin/route_support.h"
#include "tools/standin/standin_server.h"

namespace standin {

namespace {

constexpr const char* kNotifications = "system-notifications";
// The service's pause between heartbeats on an idle notification stream (clients give up after 60 s).
constexpr std::chrono::seconds kNotificationHeartbeat{20};

}  // namespace

// System notifications: the active list and the change stream. Notifications live in the
// "system-notifications" collection; a document "settings/notifications" may hold a fixed
// "serverTime" (otherwise the current time is sent). Tests push change events to the open
// streams under the key "notifications" (`pushEvent("notifications", "system_notifications_changed", "{}")`).
void registerNotificationRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();

  server.addRoute("GET", R"(/go-api/notifications/active)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!routes::requireBearer(req, res)) return;
    Json settings = store->get("settings", "notifications").value_or(Json::object());
    const std::string serverTime =
        settings.contains("serverTime") && settings["serverTime"].is_string() ? settings["serverTime"].get<std::string>()
                                                                              : nowIso8601();
    Json notifications = Json::array();
    Json blocking = nullptr;
    for (const auto& n : store->list(kNotifications)) {
      notifications.push_back(n);
      if (blocking.is_null() && n.value("blocksApp", false) && n.value("type", "") == "maintenance") blocking = n;
    }
    StandinServer::sendJson(res, 200,
                            Json{{"serverTime", serverTime}, {"notifications", notifications}, {"blockingMaintenance", blocking}});
  });

  server.addRoute("GET", R"(/go-api/notifications/stream)", RouteRule::caller(),
                  [&server](const Request& req, Response& res, const Params&) {
                    if (!routes::requireBearer(req, res)) return;
                    server.serveEventStream(res, "notifications", "event: connected\ndata: {}\n\n", kNotificationHeartbeat);
                  });
}

}  // namespace standin
