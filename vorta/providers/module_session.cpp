/*
 * Both user lookups unwrap the same controller's state and differ only in read or watch; the
 * client is awaited from its own provider.
 */
#include "vorta/providers/module_session.h"

#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"

using namespace brenk;

namespace vorta {

namespace {
std::shared_ptr<User> userOf(const AsyncValue<std::shared_ptr<User>>& session) {
  // A session state that holds no value gives null, the same answer as a held null user.
  const std::shared_ptr<User>* user = session.valueOrNull();
  return user ? *user : nullptr;
}
}  // namespace

std::shared_ptr<User> signedInUser(Ref& ref) { return userOf(ref.read(authControllerProvider)); }

std::shared_ptr<User> watchedUser(Ref& ref) { return userOf(ref.watch(authControllerProvider)); }

QCoro::Task<std::shared_ptr<HttpClientWrapper>> sessionClient(Ref& ref) {
  const std::shared_ptr<HttpClientWrapper> client = co_await ref.readFuture(httpClientProvider);
  co_return std::shared_ptr<HttpClientWrapper>(client);
}

}  // namespace vorta
