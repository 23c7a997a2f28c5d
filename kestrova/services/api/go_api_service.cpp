#include "kestrova/services/api/go_api_service.h"

using namespace brenk;

namespace kestrova {

QCoro::Task<QList<Address>> GoApiService::addressSearch(QString query) const {
  const QString endpoint = url({"addresses", "search"}, ApiQuery().add(QStringLiteral("q"), query));
  const auto start = std::chrono::steady_clock::now();
  logInfo(QStringLiteral("Starting address search"),
          Json{{"query", query.toStdString()}, {"endpoint", endpoint.toStdString()}});
  auto http = this->http();
  // The call's pieces are named locals: a closure built inside the awaited expression would be
  // destroyed twice by the compiler.
  std::function<QCoro::Task<HttpResponse>()> send = [http, endpoint]() {
    return http->get(endpoint, QStringLiteral("addressSearch"));
  };
  std::function<QList<Address>(const HttpResponse&)> read = [](const HttpResponse& response) {
    const Json object = reply::object(response, "address search");
    // Every entry must read as an address: a broken one fails the search.
    return json::readList<Address>(object, "addresses", &Address::fromJson);
  };
  QCoro::Task<QList<Address>> call =
      instrumentedCall<QList<Address>>(endpoint, QStringLiteral("GET"), std::move(send), std::move(read));
  const QList<Address> addresses = co_await std::move(call);
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  logInfo(QStringLiteral("Address search completed successfully"),
          Json{{"query", query.toStdString()},
               {"resultCount", std::to_string(addresses.size())},
               {"duration", std::to_string(elapsed)}});
  co_return QList<Address>(addresses);
}

}  // namespace kestrova
