#pragma once

#include <QList>

#include "brenk_common/api/api_client.h"

namespace kestrova {

// One attachment of an e-mail message.
struct MsgAttachment {
  QString name;
  QString contentType;
  qint64 size = 0;  // bytes

  static MsgAttachment fromJson(const brenk::Json& json);
};

// The headers, body and attachments of an e-mail message file, as the service read them.
struct MsgPreview {
  QString subject;
  QString from;
  QString to;
  QString cc;
  QString date;  // as the service formats it
  QString body;
  QString bodyFormat = QStringLiteral("text");
  QList<MsgAttachment> attachments;

  bool isMarkdown() const { return bodyFormat == QLatin1String("markdown"); }
  // Texts must be texts (absent or null: ""); "attachments" is read only when it is a list.
  static MsgPreview fromJson(const brenk::Json& json);
};

class MsgPreviewApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  QCoro::Task<MsgPreview> getPreview(QString assessmentId, QString fileId) const;
};

}  // namespace kestrova
