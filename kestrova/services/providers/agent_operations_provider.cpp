/*
 * Starts an assessment run in an agent chat and keeps the error text of a failed start as state. A
 * start clears that state, checks for a signed-in user, awaits the agent service from its provider
 * and calls it, then returns the session id or records and rethrows the failure. The controller
 * may be destroyed while a call is suspended, so afterwards it touches its state only behind a
 * QPointer.
 */
#include "kestrova/services/providers/agent_operations_provider.h"

#include <QPointer>
#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"

using namespace brenk;

namespace kestrova {

AgentOperationState AgentOperationState::copyWith(std::optional<QString> newError) const {
  // Begins with an empty state because error is the only field; a field added later must be copied
  // here to survive.
  AgentOperationState copy;
  copy.error = std::move(newError);
  return copy;
}

QCoro::Task<std::shared_ptr<AgentService>> AgentOperationsController::getAgentService() const {
  ProviderContainer* holders = container_;
  QCoro::Task<std::shared_ptr<AgentService>> service = holders->future(agentServiceProvider);
  co_return co_await std::move(service);
}

// The arguments are taken by value so that the coroutine owns them across its suspensions.
QCoro::Task<QString> AgentOperationsController::runAssessmentInChat(QString assessmentId, std::optional<QString> category,
                                                                   std::optional<QString> customPrompt) {
  QPointer<AgentOperationsController> self(this);
  ProviderContainer* holders = container_;
  setState(AgentOperationState{});
  std::exception_ptr failure;
  QString sessionId;
  try {
    // Takes the session as it stands without waiting: one that has no value yet counts as nobody
    // signed in.
    const AsyncValue<std::shared_ptr<User>> session = holders->read(authControllerProvider);
    const std::shared_ptr<User>* user = session.valueOrNull();
    if (!user || !*user) throw Error(QStringLiteral("User not authenticated"));
    QCoro::Task<std::shared_ptr<AgentService>> gettingService = getAgentService();
    const std::shared_ptr<AgentService> service = co_await std::move(gettingService);
    QCoro::Task<QString> run = service->runAssessmentInChat(assessmentId, category, customPrompt);
    sessionId = co_await std::move(run);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Set before the rethrow, so a caller that catches the failure finds its text already in the
    // state.
    if (self) setState(AgentOperationState{errorText(failure)});
    std::rethrow_exception(failure);
  }
  // Clears once more, since an overlapping start may have failed and left its error while this one
  // was suspended.
  if (self) setState(state().copyWith());
  co_return QString(sessionId);
}

const FutureProvider<std::shared_ptr<AgentService>> agentServiceProvider(
    QStringLiteral("agentServiceProvider"), [](Ref& ref) -> QCoro::Task<std::shared_ptr<AgentService>> {
      // A failure to get the client surfaces through this future, and so reaches the catch in
      // runAssessmentInChat.
      const std::shared_ptr<HttpClientWrapper> http = co_await ref.watchFuture(httpClientControllerProvider);
      co_return std::make_shared<AgentService>(http);
    });

const StateControllerProvider<AgentOperationsController> agentOperationsProvider(
    QStringLiteral("agentOperationsProvider"),
    [](Ref& ref) {
      // Its operations read the session through the container, so it joins the user's holders
      // itself: the next user starts without the previous user's error.
      ref.markUserScoped();
      return std::make_unique<AgentOperationsController>(ref.container());
    },
    Lifetime::KeepAlive);

}  // namespace kestrova
