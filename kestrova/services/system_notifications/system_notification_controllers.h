#pragma once

#include <QSet>
#include <QString>
#include <memory>

#include "brenk_common/providers/providers.h"
#include "brenk_common/storage/preferences_store.h"
#include "kestrova/services/system_notifications/system_notification_service.h"
#include "kestrova/services/system_notifications/system_notification_state.h"
#include "kestrova/services/system_notifications/system_notification_stream_service.h"

namespace kestrova {

// Holds the picture of the active notifications, refreshed from the service.
class SystemNotificationController : public brenk::StateController<SystemNotificationState> {
 public:
  explicit SystemNotificationController(std::shared_ptr<SystemNotificationService> service);

  // Publishes a loading copy, then the new state. Never fails: a failed refresh keeps the last
  // good list and carries the error text; a reply to an older request than the latest is
  // dropped, so a slow early reply never overwrites a newer one.
  QCoro::Task<> refresh();

 private:
  std::shared_ptr<SystemNotificationService> service_;
  quint64 latestRequest_ = 0;
};

// A set of notification ids kept in the preferences under one key.
class StoredNotificationIdsController : public brenk::StateController<QSet<QString>> {
 public:
  StoredNotificationIdsController(std::shared_ptr<brenk::PreferencesStore> store, QString key);
  // Publishes the stored list as the set (absent: empty). A store that cannot be read is logged.
  void load();
  const QString& key() const { return key_; }

 protected:
  std::shared_ptr<brenk::PreferencesStore> store_;
  QString key_;
};

// The ids the user has seen ("system_notification_read_ids").
class SystemNotificationReadController : public StoredNotificationIdsController {
 public:
  explicit SystemNotificationReadController(std::shared_ptr<brenk::PreferencesStore> store);
  // Adds the non-empty ids, publishes at once, then stores the whole set sorted ascending. A
  // failed write is logged; the published set stays.
  void markRead(const QSet<QString>& ids);
};

// The ids dismissed ("system_notification_dismissed_ids"); only read by this program.
class SystemNotificationDismissController : public StoredNotificationIdsController {
 public:
  explicit SystemNotificationDismissController(std::shared_ptr<brenk::PreferencesStore> store);
};

// Follows the stream service's connection status; owns the service.
class SystemNotificationStreamController : public brenk::StateController<SystemNotificationStreamConnectionStatus> {
 public:
  explicit SystemNotificationStreamController(std::shared_ptr<SystemNotificationStreamService> service);
  ~SystemNotificationStreamController() override;

  QCoro::Task<> connect();
  void disconnect();
  SystemNotificationStreamService& service() const { return *service_; }

 private:
  std::shared_ptr<SystemNotificationStreamService> service_;
  QMetaObject::Connection listener_;
};

inline const QString kSystemNotificationReadIdsKey = QStringLiteral("system_notification_read_ids");
inline const QString kSystemNotificationDismissedIdsKey = QStringLiteral("system_notification_dismissed_ids");

// ---- State holders

// The authenticated client the notification requests go through. The session layer sets it;
// until then requests fail with a StateError.
extern const brenk::SettableProvider<HttpClientFuture> systemNotificationClientProvider;
// A token source for a fresh token after the stream was refused (none: wait for a refresh).
extern const brenk::SettableProvider<std::shared_ptr<brenk::TokenSource>> systemNotificationTokenSourceProvider;
extern const brenk::SettableProvider<SystemNotificationStreamService::Timings> systemNotificationStreamTimingsProvider;
extern const brenk::Provider<QString> systemNotificationActiveEndpointProvider;
extern const brenk::Provider<QString> systemNotificationStreamEndpointProvider;
extern const brenk::Provider<std::shared_ptr<SystemNotificationService>> systemNotificationServiceProvider;
extern const brenk::StateControllerProvider<SystemNotificationController> systemNotificationControllerProvider;
extern const brenk::StateControllerProvider<SystemNotificationReadController> systemNotificationReadControllerProvider;
extern const brenk::StateControllerProvider<SystemNotificationDismissController>
    systemNotificationDismissControllerProvider;
extern const brenk::Provider<int> unreadSystemNotificationCountProvider;
extern const brenk::Provider<std::shared_ptr<SystemNotificationStreamService>> systemNotificationStreamServiceProvider;
extern const brenk::StateControllerProvider<SystemNotificationStreamController>
    systemNotificationStreamControllerProvider;

}  // namespace kestrova
