/*
 * Posts one comment to an issue and returns the stored message. It first awaits the shared client
 * from the container, then builds the address and body, and parses the reply into a shared
 * Message. The local `http` pointer keeps the client alive until the request ends, and the texts
 * are the coroutine's own copies.
 */
#include "kestrova/services/api/ticket_comments_api.h"

#include "brenk_common/utils/json.h"
#include "kestrova/services/providers/service_calls.h"

namespace kestrova {

QCoro::Task<std::shared_ptr<brenk::Message>> postTicketComment(brenk::ProviderContainer& container, QString ticketId,
                                                               QString content, QString sender) {
  QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> obtain = readSharedClient(container);
  const std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(obtain);
  const ServiceCalls calls(http);
  const brenk::PathId issue(ticketId, "issue id");
  const QString address = calls.url({"pm", "issues", issue, "comments"});
  brenk::Json body = brenk::Json::object();
  body["content"] = content.toStdString();
  body["sender"] = sender.toStdString();
  const brenk::HttpResponse response = co_await calls.post(address, body, QStringLiteral("createTicketComment"));
  co_return std::make_shared<brenk::Message>(
      brenk::reply::record(response, &brenk::Message::fromJson, "ticket comment"));
}

}  // namespace kestrova
