/*
 * Fetches the parsed form of an e-mail file and reads it into a MsgPreview, with defaults for
 * whatever the service leaves out.
 */
#include "kestrova/services/api/msg_preview_api.h"

using namespace brenk;

namespace kestrova {

MsgAttachment MsgAttachment::fromJson(const Json& json) {
  MsgAttachment a;
  a.name = json::optionalString(json, "name").value_or(QString());
  a.contentType = json::optionalString(json, "contentType").value_or(QString());
  // An unknown size and an empty attachment both read as 0.
  a.size = json::optionalInt(json, "size").value_or(0);
  return a;
}

MsgPreview MsgPreview::fromJson(const Json& json) {
  json::requireObject(json, "message preview");
  MsgPreview p;
  p.subject = json::optionalString(json, "subject").value_or(QString());
  p.from = json::optionalString(json, "from").value_or(QString());
  p.to = json::optionalString(json, "to").value_or(QString());
  p.cc = json::optionalString(json, "cc").value_or(QString());
  p.date = json::optionalString(json, "date").value_or(QString());
  p.body = json::optionalString(json, "body").value_or(QString());
  // A missing format falls back to plain text, so isMarkdown is true only when the service says
  // exactly "markdown".
  p.bodyFormat = json::optionalString(json, "bodyFormat").value_or(QStringLiteral("text"));
  const Json* attachments = json::find(json, "attachments");
  // Anything but a list leaves p.attachments empty, so the rest of the message can still be shown.
  if (attachments && attachments->is_array()) {
    p.attachments = reply::objectsOf<MsgAttachment>(attachments, &MsgAttachment::fromJson, "attachments");
  }
  return p;
}

QCoro::Task<MsgPreview> MsgPreviewApi::getPreview(QString assessmentId, QString fileId) const {
  const QString address =
      url({"assessments", PathId(assessmentId, "assessment id"), "files", PathId(fileId, "file id"), "msg-preview"});
  const HttpResponse response = co_await get(address, QStringLiteral("getMsgPreview"));
  co_return reply::record(response, &MsgPreview::fromJson, "message preview");
}

}  // namespace kestrova
