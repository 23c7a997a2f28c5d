#include "brenk_common/api/reply_body.h"

#include <algorithm>
#include <utility>

namespace brenk {

namespace {
// An announced length past this is not taken on trust.
constexpr qint64 kMostReserved = qint64(256) << 20;
}  // namespace

ReplyBody::ReplyBody(QNetworkReply* reply) : reply_(reply) {
  if (reply) connection_ = QObject::connect(reply, &QIODevice::readyRead, reply, [this] { readAvailable(); });
}

ReplyBody::~ReplyBody() { QObject::disconnect(connection_); }

void ReplyBody::readAvailable() {
  if (!reply_) return;
  const qint64 available = reply_->bytesAvailable();
  if (available <= 0) return;
  const qsizetype at = received_.size();
  if (at == 0) {
    // Room for the whole announced body at once: growing it as it comes would copy what has
    // arrived over and over, the last time nearly all of it in one turn.
    bool valid = false;
    const qint64 announced = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&valid);
    if (valid && announced > available && announced <= kMostReserved) received_.reserve(announced);
  }
  received_.resize(at + available);
  const qint64 read = reply_->read(received_.data() + at, available);
  received_.resize(at + std::max<qint64>(read, 0));
}

QByteArray ReplyBody::take() {
  readAvailable();
  return std::exchange(received_, {});
}

}  // namespace brenk
