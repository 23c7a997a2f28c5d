/*
 * Loads the signed-in user's earlier prompts through PromptHistory::getUserHistory. The provider
 * watches the session, returns early without a user, then waits for the HTTP client and the reply.
 * A failure is held until the try block ends, logged, and turned into an empty list, so watchers
 * get no error state from it.
 */
#include "kestrova/services/providers/prompt_history_provider.h"

#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/user.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"

using namespace brenk;

namespace kestrova {

const FutureProvider<QList<PromptHistory>> promptHistoryProvider(
    QStringLiteral("promptHistoryProvider"), [](Ref& ref) -> QCoro::Task<QList<PromptHistory>> {
      const AsyncValue<std::shared_ptr<User>> session = ref.watch(authControllerProvider);
      const std::shared_ptr<User>* current = session.valueOrNull();
      const std::shared_ptr<User> user = current ? *current : nullptr;
      if (!user) co_return QList<PromptHistory>();
      std::exception_ptr failure;
      QList<PromptHistory> history;
      try {
        const std::shared_ptr<HttpClientWrapper> http = co_await ref.readFuture(httpClientProvider);
        // Only a reference to the client is passed, so the shared pointer above has to stay in
        // scope until the wait below ends.
        QCoro::Task<QList<PromptHistory>> loading = PromptHistory::getUserHistory(*http, user->id);
        history = co_await std::move(loading);
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) {
        logError(QStringLiteral("Failed to load prompt history: ") + errorText(failure));
        co_return QList<PromptHistory>();
      }
      co_return QList<PromptHistory>(history);
    });

}  // namespace kestrova
