#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <QPointer>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/models/prompt.h"
#include "brenk_common/providers/provider_container.h"


namespace brenk {

// What the language-model services need of their caller: the signed-in session's access token
// and user, and the prompts the service stores.
class AIServiceAccess {
 public:
  virtual ~AIServiceAccess() = default;
  // The session's access token; `forceRefresh` asks for a new one. The session's own failures
  // (a signed-out user) pass on.
  virtual QCoro::Task<std::optional<QString>> getAccessToken(bool forceRefresh) = 0;
  // The signed-in user's id, read anew on every call; none when nobody is signed in.
  virtual std::optional<QString> currentUserId() = 0;
  // The stored prompt of that name; the REST client's failures pass on.
  virtual QCoro::Task<std::optional<Prompt>> getPrompt(QString name) = 0;
  // The API base address the gateway lives under.
  virtual QString apiBaseUrl() const = 0;
};

// The access of a signed-in session: tokens from its token source, the user from a function, the
// prompts through the shared REST client.
class SessionAIServiceAccess : public AIServiceAccess {
 public:
  SessionAIServiceAccess(std::shared_ptr<TokenSource> tokens, std::function<std::optional<QString>()> currentUserId,
                         std::shared_ptr<HttpClientWrapper> http, std::optional<QString> apiBaseUrl = std::nullopt);

  QCoro::Task<std::optional<QString>> getAccessToken(bool forceRefresh) override;
  std::optional<QString> currentUserId() override;
  QCoro::Task<std::optional<Prompt>> getPrompt(QString name) override;
  QString apiBaseUrl() const override;

 private:
  std::shared_ptr<TokenSource> tokens_;
  std::function<std::optional<QString>()> currentUserId_;
  std::shared_ptr<HttpClientWrapper> http_;
  std::optional<QString> apiBaseUrl_;
};

// The access of the program's session: tokens and the current user from the session holder
// (`authControllerProvider`), prompts through the shared REST client (`httpClientProvider`) of
// `container`. A container that is gone raises StateError.
class ContainerAIServiceAccess : public AIServiceAccess {
 public:
  explicit ContainerAIServiceAccess(ProviderContainer& container);

  QCoro::Task<std::optional<QString>> getAccessToken(bool forceRefresh) override;
  std::optional<QString> currentUserId() override;
  QCoro::Task<std::optional<Prompt>> getPrompt(QString name) override;
  QString apiBaseUrl() const override;

 private:
  QPointer<ProviderContainer> container_;
};

// The program's own session (the global container of the run) as the language-model services'
// access. StateError before start-up made the container.
std::shared_ptr<AIServiceAccess> sessionAIServiceAccess();

}  // namespace brenk
