/*
 * Loads an issue's comments and adds or deletes single ones. Each change goes to the service
 * first, and only after it succeeds is a copy of the shown list altered and set as the new state.
 * The notifier may be destroyed during a request, so a QPointer is checked before its state is
 * touched.
 */
#include "vorta/providers/comment_providers.h"

#include <QPointer>

#include "brenk_common/error/errors.h"
#include "vorta/providers/module_session.h"
#include "vorta/services/issue_comment_api.h"

using namespace brenk;

namespace vorta {

QCoro::Task<CommentList> CommentNotifier::build(Ref& ref) {
  const QString issueId = issueId_;
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref);
  const IssueCommentApi api(http);
  const QList<Message> comments = co_await api.list(issueId);
  CommentList out;
  for (const Message& comment : comments) out.push_back(std::make_shared<Message>(comment));
  co_return CommentList(out);
}

CommentList CommentNotifier::currentList() const {
  // There is no value to point to while nothing is loaded; an empty list then stands in.
  const CommentList* shown = state().valueOrNull();
  return shown ? *shown : CommentList();
}

QCoro::Task<std::shared_ptr<Message>> CommentNotifier::addComment(QString content, QString sender) {
  const QString issueId = issueId_;
  QPointer<CommentNotifier> self(this);
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref());
  const IssueCommentApi api(http);
  // The listed comment is built from the service's reply, not from the arguments. A failure throws
  // before the list is touched.
  auto added = std::make_shared<Message>(co_await api.add(issueId, content, sender));
  if (self) {
    CommentList comments = self->currentList();
    comments.push_back(added);
    self->setState(AsyncValue<CommentList>::data(std::move(comments)));
  }
  // Returned even if the notifier is gone, since the comment was stored; it is the same object as
  // the one in the list.
  co_return std::shared_ptr<Message>(added);
}

QCoro::Task<> CommentNotifier::deleteComment(std::shared_ptr<Message> message) {
  if (!message) throw ArgumentError(QStringLiteral("message must not be null"));
  const QString issueId = issueId_;
  const QString commentId = message->id;
  QPointer<CommentNotifier> self(this);
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref());
  const IssueCommentApi api(http);
  co_await api.remove(issueId, commentId);
  if (!self) co_return;
  // Taken after the request, so comments added while it was pending are not lost.
  CommentList comments = self->currentList();
  comments.removeIf([&](const std::shared_ptr<Message>& entry) { return entry && entry->id == commentId; });
  self->setState(AsyncValue<CommentList>::data(std::move(comments)));
}

const ControllerProviderFamily<CommentNotifier, QString> commentProvider(
    QStringLiteral("commentProvider"), [](const QString& issueId) { return std::make_unique<CommentNotifier>(issueId); },
    Lifetime::KeepAlive);

}  // namespace vorta
