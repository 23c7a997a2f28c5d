#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>
#include <vector>

namespace brenk {

// A request body that can be read only once. Qt's network access sends a request again on its
// own when the connection closes before the answer; with a body that cannot be rewound it gives
// up instead (ContentReSendError), so a write reaches the service at most once per attempt.
// The body is a sequence of byte blocks and sized devices read in turn.
class OneShotBody : public QIODevice {
 public:
  explicit OneShotBody(QObject* parent = nullptr);
  explicit OneShotBody(QByteArray bytes, QObject* parent = nullptr);

  void append(QByteArray bytes);
  // Takes the device over; a sequential device (of unknown size) is read at once.
  void append(std::unique_ptr<QIODevice> device);
  // Opens the body for reading; nothing may be appended after.
  void finish();

  bool isSequential() const override { return true; }
  bool reset() override { return false; }
  bool atEnd() const override;
  qint64 size() const override { return total_; }
  qint64 bytesAvailable() const override;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  struct Segment {
    QByteArray bytes;
    QIODevice* device = nullptr;  // owned (child of this body)
    qint64 size = 0;
  };
  std::vector<Segment> segments_;
  std::size_t current_ = 0;
  qint64 offset_ = 0;  // within the current segment
  qint64 total_ = 0;
  qint64 consumed_ = 0;
};

// A multipart/form-data body built on a OneShotBody.
class MultipartBody {
 public:
  MultipartBody();
  void addField(const QString& name, const QString& value);
  void addFile(const QString& fieldName, const QString& fileName, const QString& contentType, QByteArray bytes);
  void addFile(const QString& fieldName, const QString& fileName, const QString& contentType,
               std::unique_ptr<QIODevice> device);
  // The Content-Type header with the boundary.
  QByteArray contentType() const;
  // Closes the form and hands the body over.
  std::unique_ptr<OneShotBody> take();

 private:
  QByteArray partHead(const QString& name, const QString* fileName, const QString* contentType) const;
  QByteArray boundary_;
  std::unique_ptr<OneShotBody> body_;
};

}  // namespace brenk
