#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/providers/providers.h"

namespace brenk {

// Keeps the program's one authenticated REST client. It is made at the first build that finds
// a signed-in user and kept for the run; later builds (one per change of the session) hand it
// the session's current token and the signed-in user's "X-User-Email". While nobody is signed
// in the build fails, so requests fail before anything is sent.
class HttpClientController : public AsyncController<std::shared_ptr<HttpClientWrapper>> {
 public:
  QCoro::Task<std::shared_ptr<HttpClientWrapper>> build(Ref& ref) override;

  const std::optional<QString>& lastToken() const { return lastToken_; }

 private:
  static QCoro::Task<std::optional<QString>> refreshToken(QPointer<HttpClientController> self);

  std::shared_ptr<HttpClientWrapper> client_;
  std::optional<QString> lastToken_;
};

// The waits between attempts of the session's client; empty (the default) waits on real timers.
// Tests set it before the client is made so retried failures run without real back-off.
extern const SettableProvider<RetrySleeper> retrySleeperProvider;

extern const ControllerProvider<HttpClientController> httpClientControllerProvider;
// The client once the controller's build has finished, or its failure.
extern const FutureProvider<std::shared_ptr<HttpClientWrapper>> httpClientProvider;

// The shared client through the program's global container (StateError before start-up made
// it), for code outside the holders: records' service operations, upload services.
QCoro::Task<std::shared_ptr<HttpClientWrapper>> sharedHttpClient();

// The session's e-mail header, absent for an empty e-mail.
QMap<QString, QString> userEmailHeaders(const std::optional<QString>& email);

}  // namespace brenk
