#include "kestrova/services/providers/ticket_project_provider.h"

#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/providers/http_client_provider.h"

namespace kestrova {

const brenk::FutureProvider<bool> ticketProjectFoundProvider(
    QStringLiteral("ticketProjectFoundProvider"), [](brenk::Ref& ref) -> QCoro::Task<bool> {
      // The shared client as it is now; a new client (sign-in, sign-out) recomputes this holder.
      const auto shared = ref.watch(brenk::httpClientProvider);
      if (!shared.valueOrNull() || shared.hasError() || shared.isLoading()) {
        throw brenk::StateError(QStringLiteral("No signed-in client for the ticket check"));
      }
      const std::shared_ptr<brenk::HttpClientWrapper> client = *shared.valueOrNull();
      const brenk::HttpResponse response =
          co_await client->get(brenk::Config::apiBaseUrl() + QStringLiteral("/go-api/tickets"), QStringLiteral("checkTicketProject"));
      const std::optional<brenk::Json> body = response.json();
      if (!body || !body->is_object()) throw brenk::FormatError(QStringLiteral("Empty ticket project answer"));
      const auto found = body->find("projectFound");
      co_return found != body->end() && found->is_boolean() && found->get<bool>();
    });

}  // namespace kestrova
