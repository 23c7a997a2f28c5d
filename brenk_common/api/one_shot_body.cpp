/*
 * Serves a request body once from a list of segments, and builds multipart forms on top of it.
 * Blocks and devices are appended first, then finish() opens the body and readData() walks through
 * segments_ with current_ and offset_. total_ grows as segments are added and consumed_ as they
 * are read, so their difference is what is still to be read. MultipartBody writes part heads,
 * contents and the closing boundary into such a body, which take() hands over.
 */
#include "brenk_common/api/one_shot_body.h"

#include <QRandomGenerator>
#include <cstring>

namespace brenk {

OneShotBody::OneShotBody(QObject* parent) : QIODevice(parent) {}

OneShotBody::OneShotBody(QByteArray bytes, QObject* parent) : QIODevice(parent) {
  append(std::move(bytes));
  finish();
}

void OneShotBody::append(QByteArray bytes) {
  if (bytes.isEmpty()) return;
  Segment segment;
  segment.size = bytes.size();
  segment.bytes = std::move(bytes);
  total_ += segment.size;
  segments_.push_back(std::move(segment));
}

void OneShotBody::append(std::unique_ptr<QIODevice> device) {
  if (!device) return;
  if (!device->isOpen()) device->open(QIODevice::ReadOnly);
  if (device->isSequential()) {
    append(device->readAll());
    return;
  }
  Segment segment;
  // Counted from the device's current position: a 100-byte file already read up to 40 adds 60
  // bytes.
  segment.size = device->size() - device->pos();
  if (segment.size <= 0) return;
  device->setParent(this);
  segment.device = device.release();
  total_ += segment.size;
  segments_.push_back(std::move(segment));
}

void OneShotBody::finish() {
  if (!isOpen()) open(QIODevice::ReadOnly);
}

// QIODevice may have pulled bytes through readData() into its own buffer, so consumed_ alone would
// report the end while some are still unread.
bool OneShotBody::atEnd() const { return consumed_ >= total_ && QIODevice::bytesAvailable() == 0; }

qint64 OneShotBody::bytesAvailable() const { return (total_ - consumed_) + QIODevice::bytesAvailable(); }

// With segments of 5 and 3 bytes and a maxSize of 6, the first round copies 5 and moves to the
// next segment, the second copies 1 and leaves offset_ at 1; the result is 6.
qint64 OneShotBody::readData(char* data, qint64 maxSize) {
  qint64 done = 0;
  while (done < maxSize && current_ < segments_.size()) {
    Segment& segment = segments_[current_];
    const qint64 wanted = std::min(maxSize - done, segment.size - offset_);
    qint64 got = 0;
    if (segment.device) {
      got = segment.device->read(data + done, wanted);
      // Bytes copied earlier in this call are reported first, since returning -1 would lose them.
      if (got < 0) return done > 0 ? done : -1;
      if (got == 0) {
        // The file got shorter while it was sent: the announced length can no longer be kept.
        setErrorString(QStringLiteral("The upload's source ended early"));
        return done > 0 ? done : -1;
      }
    } else {
      std::memcpy(data + done, segment.bytes.constData() + offset_, static_cast<size_t>(wanted));
      got = wanted;
    }
    done += got;
    offset_ += got;
    consumed_ += got;
    if (offset_ >= segment.size) {
      if (segment.device) segment.device->close();
      segment.bytes.clear();
      ++current_;
      offset_ = 0;
    }
  }
  return done;
}

// ---- MultipartBody

namespace {

// Names from outside (file and field names) must not break out of their header line.
QByteArray quotedHeaderValue(const QString& value) {
  QByteArray out = value.toUtf8();
  // Backslashes are doubled before quotes are escaped; the other way round, the backslashes added
  // for the quotes would be doubled too. `a"b` becomes `a\"b`.
  out.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', ' ').replace('\n', ' ');
  return '"' + out + '"';
}

QByteArray headerLine(const QString& value) {
  QByteArray out = value.toUtf8();
  out.replace('\r', ' ').replace('\n', ' ');
  return out;
}

}  // namespace

MultipartBody::MultipartBody() : body_(std::make_unique<OneShotBody>()) {
  QByteArray random(12, Qt::Uninitialized);
  for (auto& c : random) c = static_cast<char>(QRandomGenerator::global()->generate());
  boundary_ = "boundary_.oOo._" + random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray MultipartBody::partHead(const QString& name, const QString* fileName, const QString* contentType) const {
  QByteArray head = "--" + boundary_ + "\r\nContent-Disposition: form-data; name=" + quotedHeaderValue(name);
  if (fileName) head += "; filename=" + quotedHeaderValue(*fileName);
  head += "\r\n";
  if (contentType) head += "Content-Type: " + headerLine(*contentType) + "\r\n";
  return head + "\r\n";
}

void MultipartBody::addField(const QString& name, const QString& value) {
  body_->append(partHead(name, nullptr, nullptr) + value.toUtf8() + "\r\n");
}

void MultipartBody::addFile(const QString& fieldName, const QString& fileName, const QString& contentType,
                            QByteArray bytes) {
  body_->append(partHead(fieldName, &fileName, &contentType) + bytes + "\r\n");
}

void MultipartBody::addFile(const QString& fieldName, const QString& fileName, const QString& contentType,
                            std::unique_ptr<QIODevice> device) {
  // Separate segments let a sized device be read while sending instead of being joined in memory.
  // A null device adds nothing, which leaves a part with empty content.
  body_->append(partHead(fieldName, &fileName, &contentType));
  body_->append(std::move(device));
  body_->append(QByteArray("\r\n"));
}

QByteArray MultipartBody::contentType() const { return "multipart/form-data; boundary=" + boundary_; }

std::unique_ptr<OneShotBody> MultipartBody::take() {
  // The closing boundary must go in before finish() opens the body. Afterwards body_ is null, so a
  // form can be taken once and takes no more parts.
  body_->append("--" + boundary_ + "--\r\n");
  body_->finish();
  return std::move(body_);
}

}  // namespace brenk
