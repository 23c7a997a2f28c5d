#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>

namespace brenk {

// Takes a reply's body as it arrives. A large body read in one piece when the reply finishes is
// copied, and its memory first touched, all in one turn of the UI thread; read as it comes, the
// same work is spread over the turns the download takes anyway. Stops reading when it goes.
class ReplyBody {
 public:
  explicit ReplyBody(QNetworkReply* reply);
  ~ReplyBody();
  ReplyBody(const ReplyBody&) = delete;
  ReplyBody& operator=(const ReplyBody&) = delete;

  // What has been read so far; the reply may hold more until take().
  const QByteArray& received() const { return received_; }
  // The whole body: what was read, with what the reply still holds.
  QByteArray take();

 private:
  void readAvailable();

  QPointer<QNetworkReply> reply_;
  QByteArray received_;
  QMetaObject::Connection connection_;
};

}  // namespace brenk
