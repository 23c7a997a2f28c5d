/*
 * Lists, registers and deletes the attachment records of one issue. The address is built before
 * the request is awaited, so an empty id is refused before anything is sent. Listing and
 * registering hand the response to the shared reply helpers, which turn it into records or fail;
 * deleting awaits the call and yields nothing. Registering sends a description of a stored file,
 * not its bytes.
 */
#include "vorta/services/issue_attachment_api.h"

using namespace brenk;

namespace vorta {

QCoro::Task<QList<AssessmentFile>> IssueAttachmentApi::list(QString issueId) const {
  const QString address = url({"pm", "issues", PathId(issueId, "issue id"), "attachments"});
  const HttpResponse response = co_await get(address, QStringLiteral("listIssueAttachments"));
  co_return reply::strictList<AssessmentFile>(response, &AssessmentFile::fromJson, "attachments");
}

// The parameters are taken by value because the coroutine frame then owns them, whatever the
// caller's arguments do while the request is pending.
QCoro::Task<AssessmentFile> IssueAttachmentApi::add(QString issueId, UploadedFileData file) const {
  const QString address = url({"pm", "issues", PathId(issueId, "issue id"), "attachments"});
  Json body = Json::object();
  body["name"] = file.name.toStdString();
  body["bucket"] = file.bucket.toStdString();
  body["key"] = file.key.toStdString();
  body["contentType"] = file.contentType.toStdString();
  body["size"] = file.size;
  const HttpResponse response = co_await post(address, std::move(body), QStringLiteral("addIssueAttachment"));
  co_return reply::record(response, &AssessmentFile::fromJson, "registered attachment");
}

QCoro::Task<> IssueAttachmentApi::remove(QString issueId, QString fileId) const {
  const QString address =
      url({"pm", "issues", PathId(issueId, "issue id"), "attachments", PathId(fileId, "attachment id")});
  co_await del(address, QStringLiteral("deleteIssueAttachment"));
}

}  // namespace vorta
