/*
 * Supplies the language-model services with an access token, a user id, stored prompts and the API
 * base address. One variant works from parts handed to its constructor; the other looks up the
 * session holder or the REST client in a provider container on each call that needs it. Both read
 * prompts through a PromptsApi built for that single call, so nothing fetched is kept here.
 */
#include "brenk_common/ai/interfaces/ai_service_access.h"

#include "brenk_common/ai/prompts_api.h"
#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/providers/provider_container.h"

namespace brenk {

// Null parts are accepted here and only matter when used: a null token source or REST client
// raises StateError in its own call, while an empty user function just means no user.
SessionAIServiceAccess::SessionAIServiceAccess(std::shared_ptr<TokenSource> tokens,
                                               std::function<std::optional<QString>()> currentUserId,
                                               std::shared_ptr<HttpClientWrapper> http,
                                               std::optional<QString> apiBaseUrl)
    : tokens_(std::move(tokens)),
      currentUserId_(std::move(currentUserId)),
      http_(std::move(http)),
      apiBaseUrl_(std::move(apiBaseUrl)) {}

QCoro::Task<std::optional<QString>> SessionAIServiceAccess::getAccessToken(bool forceRefresh) {
  if (!tokens_) throw StateError(QStringLiteral("No signed-in session to take an access token from"));
  // The local copy keeps the token source alive while the call is suspended, even if this object
  // goes away meanwhile.
  const auto tokens = tokens_;
  auto fetch = tokens->getAccessToken(forceRefresh);
  const std::optional<QString> token = co_await std::move(fetch);
  co_return std::optional<QString>(token);
}

std::optional<QString> SessionAIServiceAccess::currentUserId() {
  return currentUserId_ ? currentUserId_() : std::nullopt;
}

QCoro::Task<std::optional<Prompt>> SessionAIServiceAccess::getPrompt(QString name) {
  if (!http_) throw StateError(QStringLiteral("No REST client to fetch prompts with"));
  PromptsApi api(http_, apiBaseUrl_);
  auto fetch = api.getByName(name);
  const std::optional<Prompt> prompt = co_await std::move(fetch);
  co_return std::optional<Prompt>(prompt);
}

// Only an absent address falls back to the configuration; one that is set but empty is returned as
// it is.
QString SessionAIServiceAccess::apiBaseUrl() const { return apiBaseUrl_ ? *apiBaseUrl_ : Config::apiBaseUrl(); }

ContainerAIServiceAccess::ContainerAIServiceAccess(ProviderContainer& container) : container_(&container) {}

namespace {

// The pointer clears itself when the container is destroyed, so this check belongs right before
// each use; the returned reference does not keep the container alive.
ProviderContainer& requireContainer(const QPointer<ProviderContainer>& container) {
  if (!container) throw StateError(QStringLiteral("The session's holders are gone"));
  return *container;
}

}  // namespace

QCoro::Task<std::optional<QString>> ContainerAIServiceAccess::getAccessToken(bool forceRefresh) {
  AuthController& session = requireContainer(container_).notifier(authControllerProvider);
  auto fetch = session.getAccessToken(forceRefresh);
  const QString token = co_await std::move(fetch);
  // The result always holds a value here, possibly an empty string, so callers have to test for
  // emptiness as well as for none.
  co_return std::optional<QString>(token);
}

std::optional<QString> ContainerAIServiceAccess::currentUserId() {
  // A destroyed container reads as nobody signed in, whereas the token and prompt calls throw.
  if (!container_) return std::nullopt;
  const auto user = container_->notifier(authControllerProvider).currentUser();
  if (!user) return std::nullopt;
  return user->id;
}

QCoro::Task<std::optional<Prompt>> ContainerAIServiceAccess::getPrompt(QString name) {
  ProviderContainer& container = requireContainer(container_);
  // The container is not touched after this wait, so it may disappear during the prompt fetch; the
  // shared pointer keeps the client alive until the end.
  const std::shared_ptr<HttpClientWrapper> http = co_await container.future(httpClientProvider);
  if (!http) throw StateError(QStringLiteral("No REST client to fetch prompts with"));
  PromptsApi api(http);
  auto fetch = api.getByName(name);
  const std::optional<Prompt> prompt = co_await std::move(fetch);
  co_return std::optional<Prompt>(prompt);
}

QString ContainerAIServiceAccess::apiBaseUrl() const { return Config::apiBaseUrl(); }

std::shared_ptr<AIServiceAccess> sessionAIServiceAccess() {
  return std::make_shared<ContainerAIServiceAccess>(globalProviderContainer());
}

}  // namespace brenk
