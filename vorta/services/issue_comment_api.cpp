/*
 * Reads, extends and prunes the comment thread of one issue. The three methods build an address
 * under the issue, await one request and, where a reply matters, parse it strictly into messages.
 * They share no state of their own, so they need no order of calls.
 */
#include "vorta/services/issue_comment_api.h"

using namespace brenk;

namespace vorta {

QCoro::Task<QList<Message>> IssueCommentApi::list(QString issueId) const {
  const QString address = url({"pm", "issues", PathId(issueId, "issue id"), "comments"});
  const HttpResponse response = co_await get(address, QStringLiteral("listIssueComments"));
  co_return reply::strictList<Message>(response, &Message::fromJson, "comments");
}

QCoro::Task<Message> IssueCommentApi::add(QString issueId, QString content, QString sender) const {
  const QString address = url({"pm", "issues", PathId(issueId, "issue id"), "comments"});
  Json body = Json::object();
  body["content"] = content.toStdString();
  body["sender"] = sender.toStdString();
  const HttpResponse response = co_await post(address, std::move(body), QStringLiteral("addIssueComment"));
  co_return reply::record(response, &Message::fromJson, "created comment");
}

// Both ids pass through PathId, so an empty comment id is refused and cannot shorten the address
// to that of the whole thread.
QCoro::Task<> IssueCommentApi::remove(QString issueId, QString commentId) const {
  const QString address =
      url({"pm", "issues", PathId(issueId, "issue id"), "comments", PathId(commentId, "comment id")});
  co_await del(address, QStringLiteral("deleteIssueComment"));
}

}  // namespace vorta
