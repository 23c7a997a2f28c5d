#include "kestrova/services/api/go_api_service.h"

using namespace brenk;

namespace kestrova {

QCoro::Task<QList<Address>> GoApiService::addressSearch(QString query) const {
  const QString endpoint = url({"addresses", "search"}, ApiQuery().add(QStringLiteral("q"), query));
  const auto start = std::chrono::steady_clock::now();
  logInfo(QStringLiteral("Starting address search"),
          Json{{"query", query.toStdString()}, {"endpoint", endpoint.toStdString()}});
  auto http = this->http();
  QList<Address> addresses = co_await instrumentedCall<QList<Address>>(
      endpoint, QStringLiteral("GET"),
      [http, endpoint]() { return http->get(endpoint, QStringLiteral("addressSearch")); },
      [](const HttpResponse& response) {
        const Json object = reply::object(response, "address search");
        // Every entry must read as an address: a broken one fails the search.
        return json::readList<Address>(object, "addresses", &Address::fromJson);
      });
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  logInfo(QStringLiteral("Address search completed successfully"),
          Json{{"query", query.toStdString()},
               {"resultCount", std::to_string(addresses.size())},
               {"duration", std::to_string(elapsed)}});
  co_return addresses;
}

}  // namespace kestrova
