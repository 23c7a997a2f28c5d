#include "brenk_common/api/reply_holder.h"

#include <QMetaObject>

namespace brenk {

QNetworkReply* ReplyHolder::release() {
  QNetworkReply* reply = reply_.data();
  reply_.clear();
  return reply;
}

void ReplyHolder::reset() {
  if (QNetworkReply* reply = release()) {
    // A holder may go from inside one of the reply's own signals (a caller that drops a stream
    // as its head arrives). Aborting there tears the reply down under the toolkit code that is
    // still emitting, so the abort and the delete run on the next turn (dropped with the reply if
    // its manager deletes it first).
    QMetaObject::invokeMethod(
        reply,
        [reply] {
          if (reply->isRunning()) reply->abort();
          reply->deleteLater();
        },
        Qt::QueuedConnection);
  }
}

}  // namespace brenk
