#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/record_base.h"

namespace brenk {

namespace detail {
struct S3BinaryState;
}

// The service's record of one object kept in S3: where it lies (bucket, key) and what it is.
// The bytes loaded through getBinary belong to this record object: a copy of the record starts
// without them.
class S3Object : public BaseModel {
 public:
  using BaseModel::BaseModel;

  QString bucket;
  QString key;
  std::optional<QString> url;
  std::optional<QString> contentType;
  std::optional<QString> fileHash;  // lower-case hex SHA-256 of the content
  std::optional<qint64> size;       // bytes
  std::optional<qint64> totalPages;
  std::optional<QString> sourceFileId;
  std::optional<qint64> pageIndex;

  // A missing map, "id" or "key", or an empty bucket raise ArgumentError; a value of another
  // JSON kind raises TypeError. An absent or null "bucket" gives the build's bucket.
  static S3Object fromJson(const Json& json);
  // "id", "bucket", "key" always, then the set fields, then the timestamps.
  Json toJson() const override;
  FieldMap toMap() const override;
  // "bucket" and "key" change only with a non-null value; the other keys whenever present.
  void updateFromJson(const Json& map) override;

  // POST "/go-api/s3-objects" with the body; the created record.
  static QCoro::Task<S3Object> create(Json body);
  // GET "/go-api/s3-objects/by-hash/" + digest, one attempt; none when the service answers 404.
  static QCoro::Task<std::optional<S3Object>> getByHash(QString fileHash);
  // PATCH "/go-api/s3-objects/" + id with the body, then applies the answer to this record
  // (an optional value the answer lacks keeps its old value). Keep the record alive meanwhile.
  QCoro::Task<> updateMetadata(Json body);

  // The object's bytes: the copy kept on this record, else the disk cache, else a download of
  // the record's bucket and key (then kept and cached). Callers that ask while a load runs
  // share it; a failed or empty download keeps nothing, so the next call tries again. The
  // record may be destroyed while a load runs.
  QCoro::Task<QByteArray> getBinary();
  // Whether the bytes are kept on this record.
  bool hasBinary() const;

 private:
  // Copies and assignments of a record never carry the loaded bytes.
  class BinarySlot {
   public:
    BinarySlot() = default;
    BinarySlot(const BinarySlot&) {}
    BinarySlot& operator=(const BinarySlot&) { return *this; }
    std::shared_ptr<detail::S3BinaryState> state;
  };
  BinarySlot binary_;
};

}  // namespace brenk

Q_DECLARE_METATYPE(std::shared_ptr<brenk::S3Object>)
