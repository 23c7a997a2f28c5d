/*
 * Holds the client side of system notifications: the fetched feed, the stored sets of read and
 * dismissed ids, the status of the live stream, and the providers that join them. The stream
 * service is given a callback that calls refresh on the feed controller, which fetches the active
 * list and replaces its state. The unread count is derived from that feed and the two id sets.
 * Client access, token source and stream timings sit in settable providers, apart from the
 * services that use them.
 */
#include "kestrova/services/system_notifications/system_notification_controllers.h"

#include <QPointer>
#include <algorithm>

#include "brenk_common/api/service_url.h"
#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/providers/preferences_store_provider.h"

namespace kestrova {

using brenk::Lifetime;
using brenk::Ref;

// ---- SystemNotificationController

SystemNotificationController::SystemNotificationController(std::shared_ptr<SystemNotificationService> service)
    : StateController(SystemNotificationState()), service_(std::move(service)) {}

QCoro::Task<> SystemNotificationController::refresh() {
  // The controller can be destroyed while the fetch is suspended. QPointer turns null when that
  // happens, so everything after the wait goes through self and not through this.
  QPointer<SystemNotificationController> self(this);
  // Numbers the overlapping refreshes. If calls 1 and 2 are both under way, latestRequest_ is 2,
  // so the answer to 1 is dropped whichever arrives first.
  const quint64 request = ++latestRequest_;
  // Starting from a copy keeps the notifications already loaded in the state while the new fetch
  // runs.
  SystemNotificationState loading = state();
  loading.isLoading = true;
  loading.errorText.reset();
  setState(std::move(loading));

  // The local reference keeps the service alive across the suspension even if the controller that
  // owns the other one goes away.
  const auto service = service_;
  std::optional<ActiveSystemNotificationResponse> response;
  std::exception_ptr failure;
  try {
    response = co_await service->fetchActive();
  } catch (...) {
    failure = std::current_exception();
  }
  // self must be tested first, because latestRequest_ is read through it. A superseded request
  // leaves isLoading alone; the newest request clears it.
  if (!self || request != self->latestRequest_) co_return;
  if (response) {
    self->setState(SystemNotificationState::fromActiveResponse(*response));
    co_return;
  }
  const QString text = brenk::errorText(failure);
  brenk::logWarning(QStringLiteral("System notification refresh failed: ") + text);
  // Built on the current state, so a failed refresh adds the error text and leaves the earlier
  // notifications in place.
  SystemNotificationState failed = self->state();
  failed.isLoading = false;
  failed.errorText = text;
  self->setState(std::move(failed));
}

// ---- Stored id sets

StoredNotificationIdsController::StoredNotificationIdsController(std::shared_ptr<brenk::PreferencesStore> store,
                                                                 QString key)
    : StateController(QSet<QString>()), store_(std::move(store)), key_(std::move(key)) {}

void StoredNotificationIdsController::load() {
  // Without a store the set stays as it is, empty after construction, and ids are held in memory
  // only.
  if (!store_) return;
  try {
    const auto stored = store_->getStringList(key_);
    QSet<QString> ids;
    if (stored) {
      for (const auto& id : *stored) ids.insert(id);
    }
    // Reached only after a successful read: a key with nothing stored gives an empty set, while a
    // brenk::Error leaves the state unchanged.
    setState(std::move(ids));
  } catch (const brenk::Error& e) {
    brenk::logWarning(QStringLiteral("Could not read %1: %2").arg(key_, e.toString()));
  }
}

SystemNotificationReadController::SystemNotificationReadController(std::shared_ptr<brenk::PreferencesStore> store)
    : StoredNotificationIdsController(std::move(store), kSystemNotificationReadIdsKey) {}

// Ids are only ever added: the new set is the union of the current one and the non-empty ids
// passed in.
void SystemNotificationReadController::markRead(const QSet<QString>& ids) {
  QSet<QString> next = state();
  for (const auto& id : ids) {
    if (!id.isEmpty()) next.insert(id);
  }
  // The list must be taken before next is moved into the state below. Sorting is needed because
  // QSet has no defined order, so equal sets are now written as equal lists.
  QStringList sorted(next.begin(), next.end());
  std::sort(sorted.begin(), sorted.end());  // by UTF-16 code units
  // The state changes before the write, so the ids count as read even when there is no store or
  // storing fails.
  setState(std::move(next));
  if (!store_) return;
  try {
    store_->setStringList(key_, sorted);
  } catch (const brenk::Error& e) {
    brenk::logWarning(QStringLiteral("Could not store %1: %2").arg(key_, e.toString()));
  }
}

SystemNotificationDismissController::SystemNotificationDismissController(std::shared_ptr<brenk::PreferencesStore> store)
    : StoredNotificationIdsController(std::move(store), kSystemNotificationDismissedIdsKey) {}

// ---- SystemNotificationStreamController

SystemNotificationStreamController::SystemNotificationStreamController(
    std::shared_ptr<SystemNotificationStreamService> service)
    : StateController(SystemNotificationStreamConnectionStatus::disconnected), service_(std::move(service)) {}

SystemNotificationStreamController::~SystemNotificationStreamController() {
  // Detached before dispose, so a status signal sent while the service shuts down cannot call
  // setState on an object being destroyed.
  QObject::disconnect(listener_);
  if (service_) service_->dispose();
}

QCoro::Task<> SystemNotificationStreamController::connect() {
  // The guard keeps a repeated connect from attaching a second listener. Attaching comes before
  // the service connects, so status changes during the attempt are seen.
  if (!listener_) {
    listener_ = QObject::connect(service_.get(), &SystemNotificationStreamService::statusChanged, this,
                                 [this](SystemNotificationStreamConnectionStatus status) { setState(status); });
  }
  const auto service = service_;
  co_await service->connect();
}

void SystemNotificationStreamController::disconnect() {
  QObject::disconnect(listener_);
  // An empty connection tests as false, which lets the next connect attach a listener again.
  listener_ = {};
  service_->disconnect();
  // The listener is gone, so the final status is copied here.
  setState(service_->status());
}

// ---- State holders

namespace {

// The signed-in session's client, looked up at each call so a later sign-in is used.
QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> signedInClient(brenk::ProviderContainer* container) {
  co_return co_await container->future(brenk::httpClientProvider);
}

// Fresh tokens for the stream's retry after a refusal come from the session.
class SessionTokenSource : public brenk::TokenSource {
 public:
  explicit SessionTokenSource(brenk::ProviderContainer* container) : container_(container) {}

  QCoro::Task<std::optional<QString>> getAccessToken(bool forceRefresh) override {
    brenk::AuthController& auth = container_->notifier(brenk::authControllerProvider);
    const QString token = co_await auth.getAccessToken(forceRefresh);
    // The optional is always filled; a failure to get a token leaves as an exception and not as an
    // empty result.
    co_return std::optional<QString>(token);
  }

 private:
  brenk::ProviderContainer* container_;
};

}  // namespace

const brenk::SettableProvider<HttpClientFuture> systemNotificationClientProvider(
    QStringLiteral("systemNotificationClientProvider"),
    [](Ref& ref) -> HttpClientFuture {
      // The provider's value is a function, so no client is fetched until it is called. It
      // captures a bare pointer, so the container must outlive every copy of the function.
      brenk::ProviderContainer* container = &ref.container();
      return [container] { return signedInClient(container); };
    },
    Lifetime::KeepAlive);

const brenk::SettableProvider<std::shared_ptr<brenk::TokenSource>> systemNotificationTokenSourceProvider(
    QStringLiteral("systemNotificationTokenSourceProvider"),
    [](Ref& ref) -> std::shared_ptr<brenk::TokenSource> {
      return std::make_shared<SessionTokenSource>(&ref.container());
    },
    Lifetime::KeepAlive);

const brenk::SettableProvider<SystemNotificationStreamService::Timings> systemNotificationStreamTimingsProvider(
    QStringLiteral("systemNotificationStreamTimingsProvider"),
    [](Ref&) { return SystemNotificationStreamService::Timings(); }, Lifetime::KeepAlive);

const brenk::Provider<QString> systemNotificationActiveEndpointProvider(
    QStringLiteral("systemNotificationActiveEndpointProvider"),
    [](Ref&) { return brenk::apiUrl({"notifications", "active"}); });

const brenk::Provider<QString> systemNotificationStreamEndpointProvider(
    QStringLiteral("systemNotificationStreamEndpointProvider"),
    [](Ref&) { return brenk::apiUrl({"notifications", "stream"}); });

const brenk::Provider<std::shared_ptr<SystemNotificationService>> systemNotificationServiceProvider(
    QStringLiteral("systemNotificationServiceProvider"), [](Ref& ref) {
      const QString url = ref.watch(systemNotificationActiveEndpointProvider);
      const HttpClientFuture client = ref.watch(systemNotificationClientProvider);
      return std::make_shared<SystemNotificationService>(url, SystemNotificationService::fetchThrough(client));
    });

const brenk::StateControllerProvider<SystemNotificationController> systemNotificationControllerProvider(
    QStringLiteral("systemNotificationControllerProvider"), [](Ref& ref) {
      return std::make_unique<SystemNotificationController>(ref.watch(systemNotificationServiceProvider));
    });

const brenk::StateControllerProvider<SystemNotificationReadController> systemNotificationReadControllerProvider(
    QStringLiteral("systemNotificationReadControllerProvider"), [](Ref& ref) {
      auto controller = std::make_unique<SystemNotificationReadController>(ref.watch(brenk::preferencesStoreProvider));
      // Loaded before the controller is handed out, so its first visible state already holds the
      // saved ids.
      controller->load();
      return controller;
    });

const brenk::StateControllerProvider<SystemNotificationDismissController> systemNotificationDismissControllerProvider(
    QStringLiteral("systemNotificationDismissControllerProvider"), [](Ref& ref) {
      auto controller =
          std::make_unique<SystemNotificationDismissController>(ref.watch(brenk::preferencesStoreProvider));
      controller->load();
      return controller;
    });

const brenk::Provider<int> unreadSystemNotificationCountProvider(
    QStringLiteral("unreadSystemNotificationCountProvider"), [](Ref& ref) {
      const auto state = ref.watch(systemNotificationControllerProvider);
      const auto read = ref.watch(systemNotificationReadControllerProvider);
      const auto dismissed = ref.watch(systemNotificationDismissControllerProvider);
      int count = 0;
      for (const auto& id : activeSystemNotificationIds(state)) {
        // An id in both sets is left out once, not subtracted twice: with a, b and c active, a
        // read, and a and b dismissed, the count is 1.
        if (!read.contains(id) && !dismissed.contains(id)) ++count;
      }
      return count;
    });

const brenk::Provider<std::shared_ptr<SystemNotificationStreamService>> systemNotificationStreamServiceProvider(
    QStringLiteral("systemNotificationStreamServiceProvider"), [](Ref& ref) {
      const HttpClientFuture client = ref.watch(systemNotificationClientProvider);
      const QString url = ref.watch(systemNotificationStreamEndpointProvider);
      const auto tokenSource = ref.watch(systemNotificationTokenSourceProvider);
      const auto timings = ref.watch(systemNotificationStreamTimingsProvider);
      brenk::ProviderContainer* container = &ref.container();
      // Looks the feed controller up on each run and does not hold on to one instance.
      auto onChange = [container]() -> QCoro::Task<> {
        co_await container->notifier(systemNotificationControllerProvider).refresh();
      };
      auto service = std::make_shared<SystemNotificationStreamService>(client, url, onChange, tokenSource, timings);
      // A new token of the session (a sign-in or a refresh) brings back a stream refused for its token.
      brenk::AuthController& session = container->notifier(brenk::authControllerProvider);
      // The service is the context object, so Qt drops this connection when the service is
      // destroyed. That is why a raw pointer is enough here; a captured shared_ptr would let the
      // connection keep the service alive.
      QObject::connect(&session, &brenk::AuthController::accessTokenChanged, service.get(),
                       [stream = service.get()](const QString& token) { stream->notifyTokenRefreshed(token); });
      // The stream controller's destructor also calls dispose on this service, so dispose has to
      // tolerate being called twice.
      ref.onDispose([service] { service->dispose(); });
      return service;
    });

const brenk::StateControllerProvider<SystemNotificationStreamController> systemNotificationStreamControllerProvider(
    QStringLiteral("systemNotificationStreamControllerProvider"), [](Ref& ref) {
      return std::make_unique<SystemNotificationStreamController>(ref.watch(systemNotificationStreamServiceProvider));
    });

}  // namespace kestrova
