/*
 * Lists, creates, reads and updates issues, and builds the "set"/"remove" body of an update. Some
 * requests address an issue beneath its project, others by its own id alone, which suits callers
 * that do not know the project. The update methods send their body unchanged, so a caller wanting
 * the "set"/"remove" form builds it first.
 */
#include "vorta/services/issue_api.h"

#include "vorta/services/request_parts.h"

using namespace brenk;

namespace vorta {

// "set" is there in each case, "remove" only when given. A null `set` with `remove` ["x"] gives
// {"set": {}, "remove": ["x"]}.
Json issueUpdateBody(Json set, const std::optional<Json>& remove) {
  Json body = Json::object();
  body["set"] = set.is_null() ? Json::object() : std::move(set);
  // Tests whether a value was given, not its content: an empty array is still sent.
  if (remove) body["remove"] = *remove;
  return body;
}

QCoro::Task<QList<LineItem>> IssueApi::listProjectIssues(QString projectId) const {
  const QString address = url({"pm", "projects", projectPathId(projectId), "issues"});
  const HttpResponse response = co_await get(address, QStringLiteral("listProjectIssues"));
  co_return reply::strictList<LineItem>(response, &LineItem::fromJson, "issues");
}

QCoro::Task<LineItem> IssueApi::createProjectIssue(QString projectId, Json body) const {
  const QString address = url({"pm", "projects", projectPathId(projectId), "issues"});
  const HttpResponse response = co_await post(address, std::move(body), QStringLiteral("createIssue"));
  co_return reply::record(response, &LineItem::fromJson, "created issue");
}

QCoro::Task<LineItem> IssueApi::updateProjectIssue(QString projectId, QString issueId, Json body) const {
  const QString address = url({"pm", "projects", projectPathId(projectId), "issues", issuePathId(issueId)});
  const HttpResponse response = co_await put(address, std::move(body), QStringLiteral("updateIssue"));
  co_return reply::record(response, &LineItem::fromJson, "updated issue");
}

QCoro::Task<LineItem> IssueApi::getIssue(QString issueId) const {
  const QString address = url({"pm", "issues", issuePathId(issueId)});
  const HttpResponse response = co_await get(address, QStringLiteral("getIssue"));
  co_return reply::record(response, &LineItem::fromJson, "issue");
}

// Same method and reply as updateProjectIssue, but without a project id in the address.
QCoro::Task<LineItem> IssueApi::updateIssue(QString issueId, Json body) const {
  const QString address = url({"pm", "issues", issuePathId(issueId)});
  const HttpResponse response = co_await put(address, std::move(body), QStringLiteral("updateIssueById"));
  co_return reply::record(response, &LineItem::fromJson, "updated issue");
}

}  // namespace vorta
