#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "brenk_common/api/api_client.h"
#include "brenk_common/models/message.h"

namespace vorta {

// The comment thread of an issue. The list must be a JSON array and a created comment an object.
class IssueCommentApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  QCoro::Task<QList<brenk::Message>> list(QString issueId) const;
  // {"content", "sender"}: the sender is the display name the caller chose.
  QCoro::Task<brenk::Message> add(QString issueId, QString content, QString sender) const;
  // The reply is not read.
  QCoro::Task<> remove(QString issueId, QString commentId) const;
};

}  // namespace vorta
