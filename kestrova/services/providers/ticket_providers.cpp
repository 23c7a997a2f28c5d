/*
 * Loads the ticket list whole with a GET on "tickets" and then patches it locally from the replies
 * to create, update and attach. Those operations do their network calls first and touch the list
 * last, reading it again at that moment, so a load that finished meanwhile is not replaced by an
 * older copy. The notifier can be destroyed during an await, so they hold a QPointer to it and
 * test that before using it again. Lists hold shared pointers: copying a list copies no ticket,
 * and a change to a ticket shows in every list that holds it. Only updates queue up, per ticket
 * id, through updateTurns_.
 */
#include "kestrova/services/providers/ticket_providers.h"

#include <QPointer>
#include <QScopeGuard>
#include <exception>

#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/base_upload_service.h"
#include "brenk_common/utils/next_signal.h"
#include "kestrova/services/providers/service_calls.h"

using namespace brenk;

namespace kestrova {

namespace {

PathId ticketPath(const QString& id) { return PathId(id, "ticket id"); }

// The list reply: every entry of "tickets" read as a line item ("projectFound" is not ours).
TicketList readTickets(const HttpResponse& response) {
  const Json object = reply::object(response, "tickets");
  TicketList tickets;
  // Each item is moved into its own shared object, which later list copies point to. The service's
  // order is kept.
  for (LineItem& item : json::readList<LineItem>(object, "tickets", &LineItem::fromJson)) {
    tickets.push_back(std::make_shared<LineItem>(std::move(item)));
  }
  return tickets;
}

QCoro::Task<TicketList> listTickets(std::shared_ptr<HttpClientWrapper> http) {
  const ServiceCalls calls(http);
  const QString address = calls.url({"tickets"});
  const HttpResponse response = co_await calls.get(address, QStringLiteral("listTickets"));
  co_return readTickets(response);
}

// The text after the last "." of the name, as written; empty without a ".".
QString extensionOf(const QString& fileName) {
  // "scan.tar.gz" gives "gz", and a name ending in "." gives an empty text. The case is left alone
  // here.
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : fileName.mid(dot + 1);
}

}  // namespace

QCoro::Task<TicketList> TicketNotifier::build(Ref& ref) {
  ref.markUserScoped();
  const std::shared_ptr<HttpClientWrapper> http = co_await ref.readFuture(httpClientProvider);
  QCoro::Task<TicketList> loading = listTickets(http);
  const TicketList tickets = co_await std::move(loading);
  co_return TicketList(tickets);
}

// The same request as in `build`, for use outside a build: there is no Ref here, so the client
// comes from the container, which is taken before the first await.
QCoro::Task<TicketList> TicketNotifier::fetch() {
  ProviderContainer& holders = container();
  QCoro::Task<std::shared_ptr<HttpClientWrapper>> obtain = readSharedClient(holders);
  const std::shared_ptr<HttpClientWrapper> http = co_await std::move(obtain);
  QCoro::Task<TicketList> loading = listTickets(http);
  const TicketList tickets = co_await std::move(loading);
  co_return TicketList(tickets);
}

QCoro::Task<> TicketNotifier::refresh() {
  return reloadWith([this] { return fetch(); });
}

TicketList TicketNotifier::currentList() const {
  // A state without a value (nothing loaded yet, for instance) counts as an empty list.
  const TicketList* shown = state().valueOrNull();
  return shown ? *shown : TicketList();
}

// Swaps the pointer of every entry with this id and keeps the positions; without a match the list
// is published unchanged. `ticket` must not be null, while null entries in the list are skipped.
void TicketNotifier::replaceInList(const std::shared_ptr<LineItem>& ticket) {
  TicketList tickets = currentList();
  for (std::shared_ptr<LineItem>& entry : tickets) {
    if (entry && entry->id == ticket->id) entry = ticket;
  }
  setState(AsyncValue<TicketList>::data(std::move(tickets)));
}

QCoro::Task<std::shared_ptr<AssessmentFile>> TicketNotifier::createAttachment(QString ticketId,
                                                                              brenk::PickedFile file) {
  // Taken before the first await. Nothing below an await uses a member, so the task can finish
  // after the notifier is gone.
  ProviderContainer& holders = container();
  const QString contentType = BaseUploadService::getContentType(extensionOf(file.name));
  // The content goes to its content-addressed object; the record names that object.
  QCoro::Task<QString> upload = BaseUploadService::uploadFileBytesToS3(file);
  // The upload must come first because the record needs the key it returns. If the post below then
  // fails, the uploaded object stays without a record.
  const QString storedKey = co_await std::move(upload);
  Json body = Json::object();
  body["name"] = file.name.toStdString();
  body["bucket"] = Config::bucket().toStdString();
  body["key"] = storedKey.toStdString();
  body["contentType"] = contentType.toStdString();
  body["size"] = file.size;
  QCoro::Task<std::shared_ptr<HttpClientWrapper>> obtain = readSharedClient(holders);
  const std::shared_ptr<HttpClientWrapper> http = co_await std::move(obtain);
  const ServiceCalls calls(http);
  const PathId issue(ticketId, "issue id");
  const QString address = calls.url({"pm", "issues", issue, "attachments"});
  const HttpResponse response = co_await calls.post(address, body, QStringLiteral("createTicketAttachment"));
  co_return std::make_shared<AssessmentFile>(reply::record(response, &AssessmentFile::fromJson, "ticket attachment"));
}

QCoro::Task<std::shared_ptr<LineItem>> TicketNotifier::createTicket(std::optional<QString> description,
                                                                    QList<brenk::PickedFile> files, QString name,
                                                                    std::optional<Assessment> relatedAssessment) {
  // Tested before each file and before the list is changed, since the notifier may be destroyed
  // while a request is under way.
  QPointer<TicketNotifier> self(this);
  ProviderContainer& holders = container();
  Json body = Json::object();
  body["name"] = name.toStdString();
  body["lineItemType"] = "BUG";
  // Optional fields are left out of the body rather than sent empty; a related assessment with id
  // "a1" goes out as {"id": "a1"}.
  if (description && !description->isEmpty()) body["description"] = description->toStdString();
  if (relatedAssessment) body["relatedAssessment"] = Json{{"id", relatedAssessment->id.toStdString()}};
  QCoro::Task<std::shared_ptr<HttpClientWrapper>> obtain = readSharedClient(holders);
  const std::shared_ptr<HttpClientWrapper> http = co_await std::move(obtain);
  const ServiceCalls calls(http);
  const QString address = calls.url({"tickets"});
  const HttpResponse response = co_await calls.post(address, body, QStringLiteral("createTicket"));
  auto created = std::make_shared<LineItem>(reply::record(response, &LineItem::fromJson, "created ticket"));
  for (const brenk::PickedFile& file : files) {
    // createAttachment is a member call, so it needs a living notifier. The ticket already exists
    // on the service at this point, hence an error rather than a silent stop.
    if (!self) throw StateError(QStringLiteral("The ticket list was closed while attaching files"));
    QCoro::Task<std::shared_ptr<AssessmentFile>> linking = self->createAttachment(created->id, file);
    std::shared_ptr<AssessmentFile> attachment = co_await std::move(linking);
    // `created` is not in the list yet, so the list first shows the ticket with its attachments
    // complete.
    created->attachments.push_back(std::move(attachment));
  }
  if (self) {
    TicketList tickets = self->currentList();
    // A load that finished meanwhile may list the new ticket already: it is shown once.
    bool listed = false;
    for (std::shared_ptr<LineItem>& entry : tickets) {
      if (entry && entry->id == created->id) {
        entry = created;
        listed = true;
      }
    }
    if (!listed) tickets.push_back(created);
    self->setState(AsyncValue<TicketList>::data(std::move(tickets)));
  }
  co_return std::shared_ptr<LineItem>(created);
}

QCoro::Task<> TicketNotifier::updateTicket(std::shared_ptr<LineItem> ticket, Json changes) {
  if (!ticket) throw ArgumentError(QStringLiteral("ticket must not be null"));
  QPointer<TicketNotifier> self(this);
  ProviderContainer& holders = container();
  const PathId id = ticketPath(ticket->id);
  // Waits for the update of this ticket asked for before, if it is still under way; this
  // update's turn ends (from the event loop) however it ends. The turn goes by a queued call, not
  // deleteLater: a deferred delete waits for the event loop it was posted from to be returned to,
  // so an update asked for inside a nested loop (a modal dialog, a blocking wait) would wait for
  // the turn before it until that loop ended.
  QPointer<QObject> previous = updateTurns_.value(ticket->id);
  // As a child of the notifier, the turn is also destroyed with it, which wakes an update waiting
  // on it.
  auto* turn = new QObject(this);
  // Registered before the first await, so that the next call for this ticket finds it. With
  // updates A, B and C asked for in a row, B waits for A's turn and C for B's, because each insert
  // replaces the entry before it.
  updateTurns_.insert(ticket->id, turn);
  const QPointer<QObject> ownTurn(turn);
  // Runs on return and on a throw alike, so a failed update does not block the ones behind it. If
  // the notifier is destroyed before the queued call runs, Qt drops the call and the turn goes as
  // its child.
  const auto endTurn = qScopeGuard([self, ownTurn] {
    if (self && ownTurn) QMetaObject::invokeMethod(self.data(), [ownTurn] { delete ownTurn.data(); }, Qt::QueuedConnection);
  });
  // `previous` is null when there was no earlier update or its turn has ended; the request then
  // goes out without a wait.
  if (previous) co_await NextSignal(previous.data(), &QObject::destroyed);
  if (!self) throw StateError(QStringLiteral("The ticket list was closed before the update was sent"));
  QCoro::Task<std::shared_ptr<HttpClientWrapper>> obtain = readSharedClient(holders);
  const std::shared_ptr<HttpClientWrapper> http = co_await std::move(obtain);
  const ServiceCalls calls(http);
  const QString address = calls.url({"tickets", id});
  Json body = Json::object();
  body["set"] = changes;
  const HttpResponse response = co_await calls.put(address, body, QStringLiteral("updateTicket"));
  auto updated = std::make_shared<LineItem>(reply::record(response, &LineItem::fromJson, "updated ticket"));
  const Json written = updated->toJson();
  // The caller's object is brought up to date even when the notifier is gone. The list gets
  // `updated`, a separate object with the same content.
  ticket->updateFromJson(written);
  if (self) self->replaceInList(updated);
}

QCoro::Task<> TicketNotifier::addAttachment(std::shared_ptr<LineItem> ticket, brenk::PickedFile file) {
  if (!ticket) throw ArgumentError(QStringLiteral("ticket must not be null"));
  QPointer<TicketNotifier> self(this);
  QCoro::Task<std::shared_ptr<AssessmentFile>> linking = createAttachment(ticket->id, file);
  std::shared_ptr<AssessmentFile> attachment = co_await std::move(linking);
  // Read after the upload, so attachments added to this ticket in the meantime are kept.
  QList<std::shared_ptr<AssessmentFile>> attachments = ticket->attachments;
  attachments.push_back(std::move(attachment));
  ticket->attachments = std::move(attachments);
  // Here the list entry becomes the caller's own object, unlike in updateTicket.
  if (self) self->replaceInList(ticket);
}

const ControllerProvider<TicketNotifier> ticketProvider(
    QStringLiteral("ticketProvider"), [] { return std::make_unique<TicketNotifier>(); }, Lifetime::KeepAlive);

const SettableProvider<int> ticketListPaneWidthProvider(
    QStringLiteral("ticketListPaneWidthProvider"), [](Ref&) { return 380; }, Lifetime::KeepAlive);

}  // namespace kestrova
