/*
 * Asks the service once whether ticket support is available and keeps the yes/no answer. The
 * request needs the HTTP client, so the check first waits for that provider.
 */
#include "kestrova/services/providers/ticket_project_provider.h"

#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/providers/service_calls.h"

namespace kestrova {

const brenk::FutureProvider<bool> ticketProjectFoundProvider(
    QStringLiteral("ticketProjectFoundProvider"),
    [](brenk::Ref& ref) -> QCoro::Task<bool> {
      // Read, not watched: the session's reset starts the check over for another user.
      const std::shared_ptr<brenk::HttpClientWrapper> client = co_await ref.readFuture(brenk::httpClientProvider);
      const ServiceCalls calls(client);
      const QString address = calls.url({"tickets"});
      const brenk::HttpResponse response = co_await calls.get(address, QStringLiteral("checkTicketProject"));
      const std::optional<brenk::Json> body = brenk::reply::decode(response);
      // A reply that yields no JSON object, such as an array, counts as "no" instead of failing
      // the provider.
      if (!body || !body->is_object()) co_return false;
      const brenk::Json* found = brenk::json::find(*body, "projectFound");
      // The type is tested before the value is taken, so "true" as a string or the number 1 gives
      // false.
      co_return found && found->is_boolean() && found->get<bool>();
    },
    brenk::Lifetime::KeepAlive);

}  // namespace kestrova
